#pragma once

#include "utils/PersistentSettings.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

namespace Core {
class Id;
}

namespace ProjectExplorer {

class Kit;

// The IDE's kits, kept in "profiles.json" in the configuration folder and restored at start (after the
// tool chains), which kitsLoaded announces. Created by the project explorer plug-in; used on the GUI thread.
class KitManager : public QObject
{
    Q_OBJECT

public:
    static KitManager* instance();

    // In the order they were registered.
    static QList<Kit*> kits();
    static Kit* kit(Core::Id in_cId);
    static Kit* defaultKit();
    static void setDefaultKit(Kit* in_pKit);
    // Takes the kit; false for none, an invalid one or one whose id is taken.
    static bool registerKit(std::unique_ptr<Kit>&& in_pKit);
    // Removes and deletes the kit.
    static void deregisterKit(Kit* in_pKit);
    static bool isLoaded();
    static void notifyAboutUpdate(Kit* in_pKit);

    void restoreKits();
    void saveKits() const;

signals:
    void kitAdded(ProjectExplorer::Kit* in_pKit);
    void kitRemoved(ProjectExplorer::Kit* in_pKit);
    void kitUpdated(ProjectExplorer::Kit* in_pKit);
    void defaultkitChanged();
    void kitsChanged();
    void kitsLoaded();

private:
    friend class ProjectExplorerPlugin;

    KitManager();
    ~KitManager() override;

    static QString fileName();

    std::vector<std::unique_ptr<Kit>> m_cKits;
    Kit* m_pDefaultKit = nullptr;
    bool m_bLoaded = false;
    // What the last save wrote or found, so that saving the same again converts nothing.
    mutable Utils::PersistentSettings::Saved m_cSaved;
};

} // namespace ProjectExplorer
