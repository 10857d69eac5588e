/*
 * Makes the input for template tests: a kit record with a given root, files below a folder, and
 * the XML text of a template. The functions share no state; text from templateText can be handed
 * to write as a file's contents.
 */
#pragma once

#include "vrn/wizards/ProjectWizardFactory.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstring>

// A kit record and template folders written into a temporary folder.
namespace TemplateFixture {

inline Morvanth::Config::Configurations::Kit kit(const QString& in_cRoot)
{
    Morvanth::Config::Configurations::Kit cKit{};
    // The record starts zeroed and the last byte is left out of the copy, so a path that is too
    // long is cut but still ends with a null byte.
    std::strncpy(cKit.path, in_cRoot.toUtf8().constData(), sizeof(cKit.path) - 1);
    std::strcpy(cKit.info.uri, "kitres://{demo}");
    std::strcpy(cKit.info.name, "Demo");
    std::strcpy(cKit.info.build_text, "1.2.3");
    cKit.info.build = 7;
    return cKit;
}

// Writes the files (path relative to the folder, contents) below the folder.
inline void write(const QString& in_cFolder, const QList<QPair<QString, QByteArray>>& in_cFiles)
{
    for (const auto& cFile : in_cFiles) {
        const QString cPath = in_cFolder + QLatin1Char('/') + cFile.first;
        QDir().mkpath(QFileInfo(cPath).path());
        TestSupport::writeBytes(cPath, cFile.second);
    }
}

inline QByteArray templateText(const QByteArray& in_cFields, const QByteArray& in_cContent,
                               const QByteArray& in_cDescription = "A template", const QByteArray& in_cExtra = QByteArray())
{
    // The parts are inserted without escaping, so callers pass well-formed XML.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><name>Tpl</name><description>" + in_cDescription
           + "</description>" + in_cExtra + "<fields>" + in_cFields + "</fields><content>" + in_cContent
           + "</content></root>\n";
}

} // namespace TemplateFixture
