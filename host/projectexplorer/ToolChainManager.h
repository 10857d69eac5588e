#pragma once

#include "utils/PersistentSettings.h"

#include <QList>
#include <QObject>

namespace ProjectExplorer {

class ToolChain;

// The IDE's tool chains. They are kept in "toolchains.json" in the configuration folder: at start each
// stored tool chain is re-created by the factory of its type, then the factories add what they detect.
// Created by the project explorer plug-in; used on the GUI thread.
class ToolChainManager : public QObject
{
    Q_OBJECT

public:
    static ToolChainManager* instance();

    static QList<ToolChain*> toolChains();
    static ToolChain* findToolChain(const QByteArray& in_cId);
    // Takes the tool chain; false (and the caller keeps it) for null or one registered already.
    static bool registerToolChain(ToolChain* in_pToolChain);
    // Removes and deletes the tool chain.
    static void deregisterToolChain(ToolChain* in_pToolChain);
    static bool isLoaded();
    // Changes whenever a tool chain is registered or deregistered, or a tool chain takes another id.
    static quint64 revision();

    void restoreToolChains();
    void saveToolChains() const;

signals:
    void toolChainAdded(ProjectExplorer::ToolChain* in_pToolChain);
    void toolChainRemoved(ProjectExplorer::ToolChain* in_pToolChain);
    void toolChainsLoaded();

private:
    friend class ProjectExplorerPlugin;
    friend class ToolChain;

    ToolChainManager();
    ~ToolChainManager() override;

    static QString fileName();
    static void changed();

    QList<ToolChain*> m_cToolChains;
    bool m_bLoaded = false;
    // What the last save wrote or found, so that saving the same again converts nothing.
    mutable Utils::PersistentSettings::Saved m_cSaved;
};

} // namespace ProjectExplorer
