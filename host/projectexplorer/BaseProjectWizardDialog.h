#pragma once

#include "coreplugin/BaseFileWizard.h"
#include "coreplugin/WizardDialogParameters.h"

namespace Utils {
class ProjectIntroPage;
}

namespace ProjectExplorer {

// A project wizard whose first page asks for the project's name and folder (and, for a sub-project, the
// project it is added to). Accepted with "use as default location" checked, the folder becomes the host's
// projects folder.
class BaseProjectWizardDialog : public Core::BaseFileWizard
{
    Q_OBJECT

public:
    BaseProjectWizardDialog(const Core::BaseFileWizardFactory* in_pFactory, QWidget* in_pParent,
                            const Core::WizardDialogParameters& in_cParameters);

    // The first name "untitled", "untitled1", ... that names nothing in the folder.
    static QString uniqueProjectName(const QString& in_cPath);

    QString introDescription() const;
    void setIntroDescription(const QString& in_cDescription);
    QString projectName() const;
    void setProjectName(const QString& in_cName);
    QString path() const;
    void setPath(const QString& in_cPath);
    void setProjectList(const QStringList& in_cNames);
    void setProjectDirectories(const QStringList& in_cFolders);
    void setForceSubProject(bool in_bForce);
    void addExtensionPages(const QList<QWizardPage*>& in_cPages);

protected:
    Utils::ProjectIntroPage* introPage() const { return m_pIntroPage; }

private:
    void onAccepted();

    Utils::ProjectIntroPage* m_pIntroPage;
};

} // namespace ProjectExplorer
