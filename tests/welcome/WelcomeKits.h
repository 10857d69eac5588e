#pragma once

#include "SandboxKits.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Kits of the home page tests: the demo kit's description under another identity and name, with project
// templates of the given names (each makes a workspace), or made incompatible with this IDE.
namespace WelcomeKits {

inline bool writeFile(const QString& in_cPath, const QByteArray& in_cText)
{
    QDir().mkpath(QFileInfo(in_cPath).path());
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(in_cText) == in_cText.size();
}

inline bool writeKit(const QString& in_cFolder, const QString& in_cUuid, const QString& in_cName,
                     const QStringList& in_cTemplates, bool in_bCompatible = true)
{
    if (!SandboxKits::writeKit(in_cFolder, in_cUuid, in_cName))
        return false;
    const QString cDescription = in_cFolder + QStringLiteral("/sdk.xml");
    QFile cFile(cDescription);
    if (!cFile.open(QIODevice::ReadOnly))
        return false;
    QString cText = QString::fromUtf8(cFile.readAll());
    cFile.close();
    // The demo kit's own template folder gives way to the fixture's.
    cText.remove(QRegularExpression(QStringLiteral("<templates>.*?</templates>"),
                                    QRegularExpression::DotMatchesEverythingOption));
    cText.replace(QStringLiteral("<plugins>"),
                  QStringLiteral("<plugins><templates><path>templates</path></templates>"));
    if (!in_bCompatible)
        cText.replace(QStringLiteral("{34E71291-920E-4fe0-8871-5F119C8D0E40}"),
                      QStringLiteral("{99999999-0000-4000-8000-000000000001}"));
    if (!writeFile(cDescription, cText.toUtf8()))
        return false;
    for (const QString& cName : in_cTemplates) {
        const QByteArray cTemplate = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><name>" + cName.toUtf8()
                                     + "</name><description>A template</description><fields/>"
                                       "<content><item src=\"w.x2w\" type=\"text\">w.x2w</item></content></root>\n";
        if (!writeFile(in_cFolder + QStringLiteral("/templates/") + cName + QStringLiteral("/template.xml"), cTemplate))
            return false;
    }
    return SandboxKits::run(QStringLiteral(KITSTAMP_PROGRAM), {cDescription});
}

} // namespace WelcomeKits
