/*
 * Builds wizard factories from the template folders of the given kits and keeps them until the
 * next rebuild. An update drops the old set, resolves each kit's template location, loads one
 * factory per subfolder and makes clashing names distinct. The getters then pass out plain
 * pointers from that set, which go stale with the next successful update or with destruction.
 */
#include "vrn/plugin/ProjectWizards.h"

#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/wizards/ProjectWizardFactory.h"

#include "coreplugin/MessageManager.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

namespace Morvanth::Vrn::Plugin {

namespace {

const char g_cTemplatesUri[] = "kit://plugins/templates/path";

// Free functions have no tr() of their own, so the context is fixed here; translations are found
// only under exactly this name.
QString tr(const char* in_pText)
{
    return QCoreApplication::translate("Morvanth::Vrn::Plugin::Plugin", in_pText);
}

} // namespace

ProjectWizards::~ProjectWizards()
{
    clear();
}

// The host deletes those it took; the others were never handed over.
void ProjectWizards::clear()
{
    // The host goes first: the guarded pointers to factories it deletes turn null, and the loop's
    // delete then does nothing for them.
    Core::IWizardFactory::clearWizardFactories();
    for (const QPointer<Factory>& pFactory : qAsConst(m_cFactories))
        delete pFactory.data();
    m_cFactories.clear();
}

bool ProjectWizards::update(const Config::Configurations::KitList& in_cKits, const std::string& in_cActiveKitId)
{
    // False means nothing was touched: the old factories stay, since a running wizard may still
    // depend on one of them.
    if (Core::IWizardFactory::isWizardRunning())
        return false;
    clear();
    QMap<QString, Factory*> cByKey;
    for (const Config::Configurations::Kit* pKit : in_cKits) {
        for (const auto& cPair : pKit->plugins) {
            if (cPair.first != g_cTemplatesUri)
                continue;
            const QString cFolder = templateFolder(*pKit, QString::fromUtf8(cPair.second.c_str()));
            if (cFolder.isEmpty())
                continue;
            const QStringList cNames = QDir(cFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
            for (const QString& cName : cNames) {
                auto* pFactory = new Factory;
                // Factories that create a workspace are kept from every kit, those that don't only
                // from the active one.
                if (!pFactory->load(*pKit, tr("%1/%2").arg(cFolder, cName))
                    || (!pFactory->createsWorkspace() && pFactory->kitId() != in_cActiveKitId)) {
                    delete pFactory;
                    continue;
                }
                QString cKey = tr("%1/%2/%3").arg(pFactory->kitName()).arg(pFactory->kitRevision()).arg(pFactory->displayName());
                // With folders a and b both giving "K/1/Blink", the first becomes "Blink (a)"
                // under "K/1/Blink (a)" and the second "Blink (b)". The plain key stays with a
                // null value, so a third folder c still sees the clash but renames only itself.
                if (cByKey.contains(cKey)) {
                    if (Factory* pOld = cByKey.value(cKey)) {
                        renameAfterFolder(pOld, pOld->folderName());
                        cByKey.insert(tr("%1 (%2)").arg(cKey, pOld->folderName()), pOld);
                        cByKey.insert(cKey, nullptr);
                    }
                    renameAfterFolder(pFactory, cName);
                    cKey = tr("%1 (%2)").arg(cKey, cName);
                }
                // Still taken (the same folder name under two kits of one name and revision): a running number.
                const QString cBase = cKey;
                // If "K/1/Blink (b)" is taken too, the key becomes "K/1/Blink (b) 2" and the
                // display name "Blink (b) (2)".
                for (int n = 2; cByKey.contains(cKey); ++n) {
                    cKey = tr("%1 %2").arg(cBase).arg(n);
                    if (!cByKey.contains(cKey))
                        renameAfterFolder(pFactory, QString::number(n));
                }
                cByKey.insert(cKey, pFactory);
            }
        }
    }
    // The map iterates in key order, so the list is sorted although the folders were read
    // unsorted. Null values only mark clashing keys.
    for (Factory* pFactory : qAsConst(cByKey)) {
        if (pFactory)
            m_cFactories.append(pFactory);
    }
    return true;
}

QList<Core::IWizardFactory*> ProjectWizards::factories() const
{
    QList<Core::IWizardFactory*> cFactories;
    for (const QPointer<Factory>& pFactory : m_cFactories) {
        if (pFactory)
            cFactories.append(pFactory.data());
    }
    return cFactories;
}

QList<Projects::Wizards::ProjectWizardFactory*> ProjectWizards::projectWizards(const std::string& in_cKitId) const
{
    QList<Factory*> cFactories;
    for (const QPointer<Factory>& pFactory : m_cFactories) {
        if (pFactory && pFactory->kitId() == in_cKitId)
            cFactories.append(pFactory.data());
    }
    return cFactories;
}

// "./t" and a "t" not found as it stands both give "<kit path>/t". A missing location with ":/" in
// it, such as a drive path or an unresolved alias, yields an empty string, and the caller skips
// it.
QString ProjectWizards::templateFolder(const Config::Configurations::Kit& in_cKit, const QString& in_cLocation)
{
    const QString cLocation = expandAliases(in_cLocation);
    const QString cKitFolder = QString::fromUtf8(in_cKit.path);
    if (cLocation.startsWith(QLatin1String("./")))
        return cKitFolder + cLocation.mid(1);
    if (QFile::exists(cLocation))
        return cLocation;
    if (!cLocation.contains(QLatin1String(":/")))
        return tr("%1/%2").arg(cKitFolder, cLocation);
    // Each expanded location is reported once in this object's lifetime, as clear() leaves the
    // list alone.
    if (!m_cReported.contains(cLocation)) {
        m_cReported.append(cLocation);
        Core::MessageManager::write(tr("WARNING: Template location '%1' doesn't exist.  Before mapping, defined as: %2")
                                        .arg(cLocation, in_cLocation),
                                    Core::MessageManager::Flash);
    }
    return QString();
}

QString ProjectWizards::expandAliases(const QString& in_cLocation)
{
    if (!in_cLocation.contains(QLatin1String("://")))
        return in_cLocation;
    QString cLocation = Projects::WorkspaceManager::instance()->resolveAliases(in_cLocation);
    if (!cLocation.contains(QLatin1String("://")))
        return cLocation;
    ProjectExplorer::Project* pCurrent = ProjectExplorer::ProjectTree::currentProject();
    // The start-up project counts only when there is no current one; a current project of another
    // type ends in null, and the location keeps its alias.
    auto* pProject = qobject_cast<Projects::Project*>(pCurrent ? pCurrent : ProjectExplorer::SessionManager::startupProject());
    return pProject && pProject->projectFile() ? pProject->projectFile()->resolveAliases(cLocation) : cLocation;
}

void ProjectWizards::renameAfterFolder(Factory* in_pFactory, const QString& in_cSuffix)
{
    in_pFactory->setId(Core::Id::fromString(tr("%1/%2").arg(in_pFactory->id().toString(), in_cSuffix)));
    in_pFactory->setDisplayName(tr("%1 (%2)").arg(in_pFactory->displayName(), in_cSuffix));
}

} // namespace Morvanth::Vrn::Plugin
