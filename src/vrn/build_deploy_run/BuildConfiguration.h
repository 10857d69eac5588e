#pragma once

#include "vrn/projects/ProjectFile.h"

#include "debugger/engine/ELF.h"

#include "projectexplorer/BuildConfiguration.h"

#include <QStringList>

namespace Morvanth {
namespace Vrn {

class ToolChain;

// The host's build configuration of a project configuration: bound to the project file's record of its key
// (kit identity, "/", configuration name), it starts with the steps of the record's option bits and keeps the
// symbol files that the last build or deploy of the configuration produced.
class BuildConfiguration : public ProjectExplorer::BuildConfiguration
{
    Q_OBJECT

public:
    static const char* const kId;
    static const char* const kTemporaryName;

    BuildConfiguration(ProjectExplorer::Target* in_pTarget, Core::Id in_cId);

    void initialize(const ProjectExplorer::BuildInfo* in_pInfo) override;
    ProjectExplorer::NamedWidget* createConfigWidget() override;
    BuildType buildType() const override;
    QVariantMap toMap() const override;
    bool fromMap(const QVariantMap& in_cMap) override;

    // Empty when the target's kit has no plug-in tool chain.
    QString configurationKey() const;
    // As configurationKey; refills the list with the record's base configuration and its deprecated names
    // when the record (or the default configuration's) has a base.
    QString configurationKey(QStringList& out_cBaseConfigurations) const;
    // The name, or the name behind as many "@@@" as make it unique among the target's configurations and the
    // project file's records, when another configuration of the target shows the name.
    QString uniqueName(const QString& in_cName) const;
    const QString& configurationName() const { return m_cConfigurationName; }

    std::uint8_t configurationFlags() const;
    void setConfigurationFlags(int in_nBits);
    Projects::ProjectFile::Properties properties() const;
    Projects::ProjectFile::Property* findProperty(const QString& in_cName) const;
    bool setProperty(const QString& in_cName, const Projects::ProjectFile::Property& in_cProperty);
    bool removeProperty(const QString& in_cName);
    const QStringList& baseConfigurations() const { return m_cBaseConfigurations; }

    const Morvanth::Debugger::ELFlist& symbolFiles() const { return m_cSymbolFiles; }
    // Appends an existing file once per core.
    void addSymbolFile(const std::string& in_cCore, const std::string& in_cFile);
    void clearSymbolFiles() { m_cSymbolFiles.clear(); }

signals:
    void cloningConfiguration();

private slots:
    void onDisplayNameChanged();

private:
    Projects::ProjectFile* projectFile() const;
    const ToolChain* toolChain() const;
    QString keyOf(const QString& in_cName) const;
    // Empty without a tool chain.
    static QString keyOf(const ToolChain* in_pToolChain, const QString& in_cName);
    // As configurationKey(QStringList&), for the configuration of the name given.
    QString baseConfigurationsOf(const QString& in_cName, QStringList& out_cBaseConfigurations) const;
    // Refills the list for the record of the key (a key of the tool chain's kit) as baseConfigurationsOf does.
    static void findBaseConfigurations(const ToolChain* in_pToolChain, const Projects::ProjectFile* in_pFile,
                                       const QString& in_cKey, QStringList& out_cBaseConfigurations);
    // Build and clean steps for the option bits.
    void addInitialSteps(std::uint8_t in_nBits);

    Morvanth::Debugger::ELFlist m_cSymbolFiles;
    QString m_cConfigurationName;
    QStringList m_cBaseConfigurations;
    // While the host part initialises: a name change leaves its base configurations to the end of
    // initialize, which finds them again (for the name kept here, when the name changed since).
    bool m_bInitializing = false;
    bool m_bBasesDeferred = false;
    QString m_cDeferredName;
};

} // namespace Vrn
} // namespace Morvanth
