#pragma once

#include "vrn/wizards/ProjectWizardValues.h"
#include "vrn/wizards/TemplateGroup.h"
#include "vrn/wizards/TemplateMapping.h"
#include "vrn/wizards/TemplateSection.h"

#include "config/Configurations.h"

#include "coreplugin/BaseFileWizardFactory.h"

#include <QSet>

class QDir;

#include <functional>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace ProjectExplorer {
class Project;
}

namespace Morvanth::Vrn::Projects::Wizards {

// The new-project wizard of one template folder of a kit ("template.xml"): a workspace template makes a new
// workspace with its projects, an append template one project added to the open workspace.
class ProjectWizardFactory : public Core::BaseFileWizardFactory
{
    Q_OBJECT

public:
    ProjectWizardFactory();

    // False when the template cannot be read or lacks a required part.
    bool load(const Config::Configurations::Kit& in_cKit, const QString& in_cFolder);

    const std::string& kitId() const { return m_cKitId; }
    const QString& kitRoot() const { return m_cKitRoot; }
    const QString& kitName() const { return m_cKitName; }
    quint32 kitRevision() const { return m_nKitRevision; }
    const QString& path() const { return m_cPath; }
    QString folderName() const;
    const QString& dependent() const { return m_cDependent; }
    const std::vector<TemplateSection>& sections() const { return m_cSections; }
    const std::vector<TemplateMapping>& mappings() const { return m_cMappings; }
    const std::vector<TemplateGroup>& groups() const { return m_cGroups; }
    bool createsWorkspace() const;

    // A template or output reference as a path: start-up project properties and aliases expanded, "sdk://"
    // below the kit, "./" and relative paths below the base.
    QString resolvePath(const QString& in_cBase, const std::string& in_cPath, bool in_bMustExist) const;
    static bool conditionMet(const TemplateFields& in_cValues, const TemplateItem& in_cItem);
    static QString fieldValue(const TemplateFields& in_cValues, const QString& in_cName);
    static unsigned fieldIndex(const TemplateFields& in_cValues, const QString& in_cName);

    Core::BaseFileWizard* create(QWidget* in_pParent, const Core::WizardDialogParameters& in_cParameters) const override;
    Core::GeneratedFiles generateFiles(const QWizard* in_pWizard, QString* out_pErrorMessage) const override;
    bool postGenerateFiles(const QWizard* in_pWizard, const Core::GeneratedFiles& in_cFiles,
                           QString* out_pErrorMessage) const override;

    // Inserts the patch text at the anchor's first or last occurrence (an empty anchor: the start or the end),
    // before or after it; the content unchanged when the anchor does not occur.
    static std::string insertPatch(const std::string& in_cContent, const std::string& in_cPatch,
                                   const std::string& in_cAnchor, bool in_bFirst, bool in_bBefore);
    // Patches the file in one step (a temporary file renamed over it). False, with a warning and the file
    // unchanged, when it cannot be read or written or holds a NUL byte (not a text file).
    static bool patchFile(const QString& in_cTarget, const std::string& in_cPatch, const std::string& in_cAnchor,
                          bool in_bFirst, bool in_bBefore);
    // "folder~name": the first file of that name below the folder, in name order (several are reported); empty
    // when there is none. Other texts unchanged.
    QString findTemplateFile(const QString& in_cText, bool in_bWarn = true) const;
    // Depth first in name order; linked folders are not entered.
    static QStringList findFilesNamed(const QDir& in_cFolder, const QString& in_cName);
    // Applies the group's patch items that the values select; project patches add their target to the list.
    bool applyPatches(const QString& in_cOutput, const TemplateFields& in_cValues, const TemplateGroup& in_cGroup,
                      QStringList& io_cPatchedProjects) const;
    // The wait of the background copies before they copy (five seconds unless set).
    void setCopyWait(unsigned long in_nMs) { m_nCopyWaitMs = in_nMs; }

    // The files of the values: the first group's, the section groups', then the workspace file when one is made.
    Core::GeneratedFiles generate(const ProjectWizardValues& in_cValues, bool in_bAppend) const;
    void applyMappings(TemplateFields& io_cValues) const;

private:
    struct PostGeneration;

    // An append template while projects are open: the new project joins the open workspace.
    bool appendMode() const;
    void readFields(const tinyxml2::XMLElement* in_pElement, std::size_t in_nSection);
    void readMappings(const tinyxml2::XMLElement* in_pElement);
    void readContent(const tinyxml2::XMLElement* in_pElement, std::size_t in_nGroup);
    TemplateItem readItem(const tinyxml2::XMLElement* in_pElement) const;
    QString expandProperties(const QString& in_cPath) const;
    bool isBelow(const QString& in_cPath, const QString& in_cFolder) const;

    // With in_pBlocks (the first group), the files' repeat blocks are expanded with its sections and the
    // markers left are reported.
    void generateGroup(const QString& in_cOutput, const TemplateGroup& in_cGroup, const TemplateFields& in_cValues,
                       Core::GeneratedFiles& io_cFiles, bool& io_bProjectGenerated,
                       const ProjectWizardValues* in_pBlocks = nullptr) const;
    // The target of the item, empty (with a warning) when it lies outside the output folder.
    QString targetOf(const QString& in_cOutput, const TemplateItem& in_cItem, const TemplateFields& in_cValues) const;
    // With in_pBlocks, also expands the repeat blocks (see generateGroup) before the text is set.
    void fillContents(Core::GeneratedFile& io_cFile, const QString& in_cSource, const TemplateFields& in_cValues,
                      const ProjectWizardValues* in_pBlocks, const TemplateFields& in_cMain) const;
    void expandBlocks(QByteArray& io_cText, const QString& in_cSource, const QString& in_cTarget,
                      const ProjectWizardValues& in_cValues, const TemplateFields& in_cMain) const;
    static TemplateFields instanceValues(const TemplateFields& in_cMain, const TemplateSection& in_cInstance,
                                         int in_nNumber);
    static void warnTooDeep(const QSet<QString>& in_cNames, const QString& in_cSource, const QString& in_cTarget);
    // The projects' modified documents saved, or left as the user chose; false when the user cancelled.
    static bool saveOpenProjects(QString* out_pErrorMessage);
    // The same for the open projects whose files the template's project patches change (and then reload).
    bool savePatchedProjects(const ProjectWizardValues& in_cValues, QString* out_pErrorMessage) const;
    // The files the project patches of an appended run change, resolved as the patches resolve them.
    QStringList patchedProjectFiles(const ProjectWizardValues& in_cValues) const;
    // Calls the function with each section's values and each group of it that has a patch to apply.
    void forPatchingGroups(const ProjectWizardValues& in_cValues, const TemplateFields& in_cMain,
                           const std::function<void(const TemplateFields&, const TemplateGroup&)>& in_cVisit) const;
    void reportItems(PostGeneration& io_cRun) const;
    void prepareCopies(PostGeneration& io_cRun) const;
    void writeReport(PostGeneration& io_cRun) const;
    void patchSections(PostGeneration& io_cRun, const ProjectWizardValues& in_cValues) const;
    // The open projects a new project can be a dependency of: the current (else the start-up) project first,
    // then the template's dependent when it is open, then the others in the session's order.
    QStringList projectChoices() const;
    void openResult(PostGeneration& io_cRun, const QString& in_cSelected) const;
    static void addAsDependency(ProjectExplorer::Project* in_pNew, const QString& in_cSelected);
    void openWithDevice(PostGeneration& io_cRun, const QString& in_cSelected) const;
    // The file a patch item changes; empty when it lies outside the places a template may change (warned of
    // unless in_bWarn is false).
    QString patchTarget(const QString& in_cOutput, const TemplateItem& in_cItem, const TemplateFields& in_cValues,
                        bool in_bWarn = true) const;
    // Below the output folder, the workspace root or an open project's folder.
    bool isPatchable(const QString& in_cPath, const QString& in_cOutput) const;

    QString m_cKitRoot;
    QString m_cPath;
    std::string m_cKitId;
    QString m_cKitName;
    quint32 m_nKitRevision = 0;
    QString m_cDependent;
    std::vector<TemplateSection> m_cSections;
    std::vector<TemplateMapping> m_cMappings;
    std::vector<TemplateGroup> m_cGroups;
    unsigned long m_nCopyWaitMs = 5000;
};

} // namespace Morvanth::Vrn::Projects::Wizards
