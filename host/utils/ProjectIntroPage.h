#pragma once

#include <QWizardPage>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Utils {

// The first page of a project wizard: what the wizard does, the project's name and the folder it goes to,
// whether that folder becomes the default one, and (for a sub-project) the project it is added to.
class ProjectIntroPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ProjectIntroPage(QWidget* in_pParent = nullptr);

    QString description() const;
    void setDescription(const QString& in_cDescription);
    QString projectName() const;
    void setProjectName(const QString& in_cName);
    QString path() const;
    void setPath(const QString& in_cPath);
    bool useAsDefaultPath() const;
    void setUseAsDefaultPath(bool in_bUse);

    // A sub-project must be added to a project of the list; choosing one moves the path to its folder.
    bool forceSubProject() const;
    void setForceSubProject(bool in_bForce);
    void setProjectList(const QStringList& in_cNames);
    void setProjectDirectories(const QStringList& in_cFolders);
    int projectIndex() const;
    void setProjectIndex(int in_nIndex);

    bool isComplete() const override;
    // Why the page cannot be completed; empty when it can.
    QString errorText() const;
    // A further check of the wizard's own: (name, location) -> why they cannot be used, empty when they can.
    void setNameCheck(std::function<QString(const QString&, const QString&)> in_cCheck);

private:
    void onBrowse();
    void onProjectChanged(int in_nIndex);
    void onChanged();

    QLabel* m_pDescription;
    QLineEdit* m_pName;
    QLineEdit* m_pPath;
    QPushButton* m_pBrowse;
    QCheckBox* m_pDefault;
    QLabel* m_pProjectLabel;
    QComboBox* m_pProjects;
    QLabel* m_pError;
    QStringList m_cDirectories;
    std::function<QString(const QString&, const QString&)> m_cNameCheck;
    bool m_bForceSubProject = false;
};

} // namespace Utils
