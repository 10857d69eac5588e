#pragma once

#include "vrn/projects/Project.h"
#include "TestSupport.h"

#include "ProjectFileFixture.h"

#include "projectexplorer/ProjectExplorerPlugin.h"

#include <QSignalSpy>

// Project files of the plug-in's project type opened through the IDE, loaded.
namespace OpenedProjects {

using ZelkProject = Morvanth::Vrn::Projects::Project;

// Writes the project file, named after the file, and opens it; null when it did not open or load within five
// seconds.
inline ZelkProject* open(const QString& in_cPath, QByteArray in_cText)
{
    in_cText.replace("<project name=\"P\"", "<project name=\"" + QFileInfo(in_cPath).completeBaseName().toUtf8() + '"');
    if (!ProjectFileFixture::writeFile(in_cPath, in_cText))
        return nullptr;
    auto* pProject = qobject_cast<ZelkProject*>(
        ProjectExplorer::ProjectExplorerPlugin::openProject(in_cPath).project());
    if (!pProject)
        return nullptr;
    QSignalSpy cParsed(pProject, &ZelkProject::parsingFinished);
    if (pProject->isParsing() && !cParsed.wait(TestSupport::scaledTime(5000)))
        return nullptr;
    return pProject;
}

struct Configuration
{
    QByteArray kit;
    QByteArray name;
    QByteArray group = "kitres://{family}";
};

// A project file listing main.c, with the configurations (options "build|deploy", the first target, the extra
// elements), the first one the default, and the targets given.
inline QByteArray projectText(const QList<Configuration>& in_cConfigurations, const QList<QByteArray>& in_cTargets,
                              const QByteArray& in_cExtra = QByteArray())
{
    QByteArray cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"P\"><file path=\"main.c\"/>";
    cText += "<configurations defaultKit=\"" + in_cConfigurations.value(0).kit + "\" default=\""
             + in_cConfigurations.value(0).name + "\">";
    for (const Configuration& cConfiguration : in_cConfigurations)
        cText += "<configuration name=\"" + cConfiguration.name + "\" kit=\"" + cConfiguration.kit
                 + "\" options=\"build|deploy\"><devkitConfiguration>Debug</devkitConfiguration><devkitGroup>"
                 + cConfiguration.group + "</devkitGroup><target>" + in_cTargets.value(0) + "</target>" + in_cExtra
                 + "</configuration>";
    cText += "</configurations><targets>";
    for (const QByteArray& cTarget : in_cTargets)
        cText += "<target name=\"" + cTarget + "\"/>";
    return cText + "</targets></project>";
}

} // namespace OpenedProjects
