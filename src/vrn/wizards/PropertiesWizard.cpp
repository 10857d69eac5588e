/*
 * Offers a wizard entry that makes a property definition file from a fixed XML example, leaving
 * its creation to NewFile. A run derives a path from the target project's document, then passes it
 * on with the MIME type and the example text. The wizard stores nothing between runs, so each run
 * follows the target project of that moment.
 */
#include "vrn/wizards/PropertiesWizard.h"

#include "vrn/projects/Project.h"
#include "vrn/wizards/NewFile.h"

#include "coreplugin/IDocument.h"
#include "utils/MimeDatabase.h"

#include <QFileInfo>

namespace Morvanth::Vrn::Editors {

namespace {

// Gives both the suffix of the proposed name and the type passed on for creation, so the two
// agree.
const char g_cMimeType[] = "text/x-zelk-props";

} // namespace

PropertiesWizard::PropertiesWizard()
{
    setDescription(tr("Creates a project properties file with additional settings specific to this project."));
    setDisplayName(tr("Project Properties File"));
    setId("Nork.Properties");
    setCategory(QStringLiteral("Nork.Properties"));
    setDisplayCategory(QStringLiteral("Properties"));
    setFlags(PlatformIndependent);
}

QByteArray PropertiesWizard::exampleText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<project>\n"
           "    <configurations>\n"
           "        <configuration>\n"
           "            <property name=\"TEST_PROP\">\n"
           "                <description>Enable test property.  This does nothing, it's just a wizard generated "
           "example.</description>\n"
           "                <default>ON</default>\n"
           "                <options>\n"
           "                    <option name=\"1\">ON</option>\n"
           "                </options>\n"
           "            </property>\n"
           "        </configuration>\n"
           "    </configurations>\n"
           "</project>\n";
}

QString PropertiesWizard::proposedName()
{
    Projects::Project* pProject = NewFile::targetProject();
    if (!pProject || !pProject->document())
        return QString();
    const QString cFile = pProject->document()->filePath().toString();
    // A dot counts only after the last slash: "/w/demo.x" is cut to "/w/demo.", while
    // "/w/a.b/demo" has its dot in a folder name and gets one appended. With neither character
    // found both are -1, which also appends.
    const int nDot = cFile.lastIndexOf(QLatin1Char('.'));
    const int nSlash = cFile.lastIndexOf(QLatin1Char('/'));
    const QString cStem = nDot > nSlash ? cFile.left(nDot + 1) : cFile + QLatin1Char('.');
    return cStem + Utils::mimeTypeForName(QLatin1String(g_cMimeType)).preferredSuffix();
}

void PropertiesWizard::runWizardImpl(const QString&, QWidget* in_pParent)
{
    NewFile::createAndOpen(QLatin1String(g_cMimeType), proposedName(), exampleText(), in_pParent);
}

} // namespace Morvanth::Vrn::Editors
