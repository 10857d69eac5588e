#pragma once

#include "coreplugin/Context.h"
#include "coreplugin/Id.h"

#include "utils/FileName.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>

namespace Core {
class IDocument;
}

namespace ProjectExplorer {

class ContainerNode;
class Kit;
class Node;
class ProjectNode;
class Target;

// A project: its file and document, its node tree and its targets (one per kit, the first added active).
// Per-user settings (the targets and their configurations) are kept in the project file's name plus
// ".user".
class Project : public QObject
{
    Q_OBJECT

public:
    enum RestoreResult { Ok = 0, Error, UserAbort };
    enum FilesMode { SourceFiles = 0x1, GeneratedFiles = 0x2, AllFiles = SourceFiles | GeneratedFiles };

    Project(const QString& in_cMimeType, const Utils::FileName& in_cFileName);
    ~Project() override;

    Core::Id id() const;
    QString mimeType() const;
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    Core::IDocument* document() const;
    Utils::FileName projectFilePath() const;
    Utils::FileName projectDirectory() const;
    Core::Context projectLanguages() const;
    void setProjectLanguages(const Core::Context& in_cLanguages);

    ContainerNode* containerNode() const;
    ProjectNode* rootProjectNode() const;
    void setRootProjectNode(std::unique_ptr<ProjectNode>&& in_pRoot);
    // The files of the tree (the project file too) and the added files.
    QList<Utils::FileName> files(FilesMode in_nMode) const;
    bool isKnownFile(const Utils::FileName& in_cFile) const;
    // Files that belong to the project without being in its tree.
    virtual QList<Utils::FileName> addedFiles() const;

    QList<Target*> targets() const;
    Target* activeTarget() const;
    Target* target(Core::Id in_cKitId) const;
    Target* target(Kit* in_pKit) const;
    // A new target for the kit with the default configurations; null when the project cannot have one.
    std::unique_ptr<Target> createTarget(Kit* in_pKit);
    void addTarget(std::unique_ptr<Target>&& in_pTarget);
    // Deletes the target; false when it is not the project's.
    bool removeTarget(Target* in_pTarget);

    virtual bool needsConfiguration() const;
    virtual void projectLoaded();
    // Reads the per-user settings file and restores them with fromMap.
    RestoreResult restoreSettings(QString* out_pErrorMessage);
    void saveSettings();
    QString userSettingsFile() const;
    virtual QVariantMap toMap() const;

    // True while the project has changes not saved to its file; modifiedChanged tells a change of it.
    virtual bool isModified() const;

    bool isParsing() const;
    void emitParsingStarted();
    void emitParsingFinished(bool in_bSuccess);

signals:
    void displayNameChanged();
    void modifiedChanged();
    void fileListChanged();
    void activeTargetChanged(ProjectExplorer::Target* in_pTarget);
    void aboutToRemoveTarget(ProjectExplorer::Target* in_pTarget);
    void removedTarget(ProjectExplorer::Target* in_pTarget);
    void addedTarget(ProjectExplorer::Target* in_pTarget);
    void settingsLoaded();
    void aboutToSaveSettings();
    void parsingStarted();
    void parsingFinished(bool in_bSuccess);
    void projectLanguagesUpdated();

protected:
    virtual RestoreResult fromMap(const QVariantMap& in_cMap, QString* out_pErrorMessage);
    void setId(Core::Id in_cId);
    bool setupTarget(Target* in_pTarget);
    // False makes createTarget leave out the default deploy configurations (the project makes its own).
    virtual bool wantsDefaultDeployConfigurations() const;

private:
    friend class SessionManager;

    void setActiveTarget(Target* in_pTarget);

    Core::Id m_cId;
    QString m_cMimeType;
    QString m_cDisplayName;
    Core::IDocument* m_pDocument;
    Core::Context m_cLanguages;
    std::unique_ptr<ContainerNode> m_pContainer;
    std::vector<std::unique_ptr<Target>> m_cTargets;
    Target* m_pActiveTarget = nullptr;
    bool m_bParsing = false;
};

} // namespace ProjectExplorer
