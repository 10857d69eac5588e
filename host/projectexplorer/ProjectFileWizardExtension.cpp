/*
 * Lets a file wizard put the files it has generated into a project. extensionPages() supplies the
 * page for choosing the project; processFiles() later finds that page among the wizard's extension
 * pages and passes the file paths to the project's root node. With no project chosen it succeeds
 * and adds nothing.
 */
#include "projectexplorer/ProjectFileWizardExtension.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectNode.h"
#include "projectexplorer/ProjectWizardPage.h"

#include "coreplugin/BaseFileWizard.h"
#include "coreplugin/IWizardFactory.h"

#include <QDir>

#include <algorithm>

namespace ProjectExplorer {

QList<QWizardPage*> ProjectFileWizardExtension::extensionPages(const Core::IWizardFactory* in_pFactory)
{
    if (!in_pFactory || in_pFactory->kind() != Core::IWizardFactory::FileWizard)
        return {};
    return {new ProjectWizardPage};
}

// Only a page the wizard showed counts.
bool ProjectFileWizardExtension::processFiles(const Core::BaseFileWizard* in_pWizard, const Core::GeneratedFiles& in_cFiles,
                                              QString* out_pErrorMessage)
{
    for (QWizardPage* pPage : in_pWizard->extensionPages()) {
        auto* pProjectPage = qobject_cast<ProjectWizardPage*>(pPage);
        const QList<int> cIds = in_pWizard->pageIds();
        // Compares pointers over the wizard's page ids, as an extension page can exist without
        // being one of the wizard's pages.
        const bool bShown = std::any_of(cIds.cbegin(), cIds.cend(), [&](int in_nId) { return in_pWizard->page(in_nId) == pPage; });
        Project* pProject = pProjectPage && bShown ? pProjectPage->chosenProject() : nullptr;
        if (!pProject)
            continue;
        QStringList cPaths;
        for (const Core::GeneratedFile& cFile : in_cFiles)
            cPaths << cFile.path();
        // Starts as the full list, so the message names every file when the project has no root
        // node and addFiles() is not called.
        QStringList cNotAdded = cPaths;
        if (!pProject->rootProjectNode() || !pProject->rootProjectNode()->addFiles(cPaths, &cNotAdded)) {
            if (out_pErrorMessage)
                *out_pErrorMessage = tr("Failed to add one or more files to project\n\"%1\" (%2).")
                                         .arg(QDir::toNativeSeparators(pProject->projectFilePath().toString()),
                                              cNotAdded.join(QLatin1String(", ")));
            return false;
        }
    }
    return true;
}

} // namespace ProjectExplorer
