/*
 * Builds the version line from an XML file and the compiled-in build number. versionText() finds
 * the file through versionFilePath() and passes it to versionTextFrom(), which appends the parts
 * from left to right. A file that fails to load still gives a complete text, so callers need no
 * error handling.
 */
#include "vrn/plugin/VersionText.h"

#include "common/Document.h"

#include <QCoreApplication>
#include <QDir>

namespace Morvanth::Vrn::Plugin {

namespace {

QString tr(const char* in_pText)
{
    return QCoreApplication::translate("VersionText", in_pText);
}

const tinyxml2::XMLElement* child(const tinyxml2::XMLElement* in_pElement, const char* in_pFirst,
                                  const char* in_pSecond)
{
    // A null element gives null, so a missing root or first-level element needs no check by the
    // caller.
    const tinyxml2::XMLElement* pFirst = in_pElement ? in_pElement->FirstChildElement(in_pFirst) : nullptr;
    return pFirst ? pFirst->FirstChildElement(in_pSecond) : nullptr;
}

QString text(const tinyxml2::XMLElement* in_pElement)
{
    // The element must not be null. One without text gives a null pointer here, which fromUtf8()
    // turns into an empty string.
    return QString::fromUtf8(in_pElement->GetText());
}

} // namespace

QString versionText()
{
    return versionTextFrom(versionFilePath());
}

QString versionTextFrom(const QString& in_cFile)
{
    QString cText = tr("64bit Version: ");
    XML::Document cDocument;
    if (cDocument.LoadFile(in_cFile.toUtf8().constData()) != tinyxml2::XML_SUCCESS) {
        cText += QStringLiteral("0.0.0");
    } else {
        const tinyxml2::XMLElement* pRoot = cDocument.FirstChildElement("root");
        if (const tinyxml2::XMLElement* pBuild = child(pRoot, "info", "build")) {
            cText += tr("%1").arg(text(pBuild));
            // The untranslated prefix has no '.', so this tests the product version alone: build
            // "2" with id "12" ends as "2.0.12.3477073".
            if (!cText.contains(QLatin1Char('.')))
                cText += tr(".0");
        }
        if (const tinyxml2::XMLElement* pId = child(pRoot, "id", "build"))
            cText += tr(".%1").arg(text(pId));
    }
    return cText + tr(".%1").arg(buildNumber);
}

QString versionFilePath()
{
    QDir cFolder(QCoreApplication::applicationDirPath());
    cFolder.cdUp();
    return cFolder.absoluteFilePath(QStringLiteral("ide.xml"));
}

} // namespace Morvanth::Vrn::Plugin
