#pragma once

#include "vrn/wizards/ProjectWizardValues.h"
#include "vrn/wizards/TemplateGroup.h"
#include "vrn/wizards/TemplateMapping.h"
#include "vrn/wizards/TemplateSection.h"

#include "config/Configurations.h"

#include "coreplugin/BaseFileWizardFactory.h"

#include <QSet>

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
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

    // The files of the values: the first group's, the section groups', then the workspace file when one is made.
    Core::GeneratedFiles generate(const ProjectWizardValues& in_cValues, bool in_bAppend) const;
    void applyMappings(TemplateFields& io_cValues) const;

private:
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

    QString m_cKitRoot;
    QString m_cPath;
    std::string m_cKitId;
    QString m_cKitName;
    quint32 m_nKitRevision = 0;
    QString m_cDependent;
    std::vector<TemplateSection> m_cSections;
    std::vector<TemplateMapping> m_cMappings;
    std::vector<TemplateGroup> m_cGroups;
};

} // namespace Morvanth::Vrn::Projects::Wizards
