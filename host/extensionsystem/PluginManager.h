#pragma once

#include "extensionsystem/PluginSpec.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <thread>

namespace ExtensionSystem {

// The host's plug-in manager: a pool of objects through which plug-ins and the host find each other,
// and the loader that runs the plug-ins of the plug-in folders through their life cycle.
// Created on first use and never deleted; used on the GUI thread only.
class PluginManager : public QObject
{
    Q_OBJECT

public:
    static PluginManager* instance();

    // Adding an object that is already in the pool, or removing one that is not, does nothing.
    static void addObject(QObject* in_pObject);
    static void removeObject(QObject* in_pObject);
    static QVector<QObject*> allObjects();

    template <typename T>
    static T* getObject()
    {
        for (QObject* pObject : allObjects()) {
            if (T* pResult = qobject_cast<T*>(pObject))
                return pResult;
        }
        return nullptr;
    }

    // A module of the host itself that plug-ins may name as a dependency; it has the host's version.
    static PluginSpec* addBuiltIn(const QString& in_cName);
    // Folders whose libraries are loaded as plug-ins (sub-folders are not searched).
    static void setPluginPaths(const QStringList& in_cPaths);
    // Reads, orders and maps the libraries of the plug-in folders on a thread of its own, as loadPlugins
    // would, while the caller goes on; loadPlugins waits for it and takes over its plug-ins. Called after
    // the built-in modules and plug-in folders are set, which do not change afterwards.
    static void preloadPlugins();
    // Reads every plug-in of the plug-in folders, refuses those whose metadata or dependencies are
    // wrong, and runs initialize in dependency order, then extensionsInitialized in reverse order.
    // Called once.
    static void loadPlugins();
    // Runs aboutToShutdown in reverse order, waits for plug-ins that shut down asynchronously, then
    // deletes all plug-ins, dependents first. The libraries stay loaded until the process ends.
    static void shutdown();
    // Every plug-in known: built-in ones first, then those read from the plug-in folders.
    static QVector<PluginSpec*> plugins();

signals:
    void objectAdded(QObject* in_pObject);
    // After the last plug-in's delayedInitialize.
    void initializationDone();
    void aboutToRemoveObject(QObject* in_pObject);

private:
    PluginManager();
    ~PluginManager() override;

    void readAndOrder();
    void mapLibraries();
    bool takePreloaded();
    void readPlugins();
    void refuseDuplicates();
    bool enqueue(PluginSpec* in_pSpec, QVector<PluginSpec*>& in_cPath);
    bool checkDependencies(PluginSpec* in_pSpec);
    void nextDelayedInitialize();
    void waitForAsynchronousShutdown(const QVector<PluginSpec*>& in_cSpecs);

    QVector<QObject*> m_cObjects;
    QVector<PluginSpec*> m_cSpecs;
    QVector<PluginSpec*> m_cQueue; // plug-ins in load order, dependencies first
    QStringList m_cPluginPaths;
    QVector<PluginSpec*> m_cDelayedQueue;
    // The preload's own manager, owned by its thread until it is joined.
    PluginManager* m_pPreloaded = nullptr;
    std::thread m_cPreload;
};

} // namespace ExtensionSystem
