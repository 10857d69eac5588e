#pragma once

#include "config/Configurations.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <string>

namespace Core {
class IWizardFactory;
}

namespace Morvanth::Vrn::Projects::Wizards {
class ProjectWizardFactory;
}

namespace Morvanth::Vrn::Plugin {

// The project wizards of the installed kits' template folders ("kit://plugins/templates/path"), in the order
// of their keys (kit name, revision and display name); wizards that would look the same get their folder's
// name. The host owns the factories once it took them; the list only refers to them.
class ProjectWizards
{
public:
    ProjectWizards() = default;
    // Takes the wizards back from the host and deletes those it never took.
    ~ProjectWizards();
    ProjectWizards(const ProjectWizards&) = delete;
    ProjectWizards& operator=(const ProjectWizards&) = delete;

    // Clears the host's wizards and loads the templates of the kits again; templates that append a project
    // only for the active kit. Does nothing (false) while a wizard runs.
    bool update(const Config::Configurations::KitList& in_cKits, const std::string& in_cActiveKitId);
    // The factories not deleted since.
    QList<Core::IWizardFactory*> factories() const;
    QList<Projects::Wizards::ProjectWizardFactory*> projectWizards(const std::string& in_cKitId) const;

private:
    using Factory = Projects::Wizards::ProjectWizardFactory;

    void clear();
    // Empty (reported once) when the location names no folder.
    QString templateFolder(const Config::Configurations::Kit& in_cKit, const QString& in_cLocation);
    static QString expandAliases(const QString& in_cLocation);
    static void renameAfterFolder(Factory* in_pFactory, const QString& in_cSuffix);

    QList<QPointer<Factory>> m_cFactories;
    QStringList m_cReported;
};

} // namespace Morvanth::Vrn::Plugin
