/*
 * Finds plug-in libraries, orders them so that dependencies come first, starts them and shuts them
 * down in reverse. The path leads from readPlugins through the refusal of duplicates and the
 * resolving of dependencies to m_cQueue, which loadPlugins walks forward to load and initialize,
 * then backward for the extensions and the delayed work. Reading, ordering and mapping can run
 * ahead on a worker thread in a second PluginManager, whose lists loadPlugins takes over. A
 * plug-in that fails keeps its error and is passed over, as are those that need it, while the
 * others go on.
 */
#include "extensionsystem/PluginManager.h"

#include <QDir>
#include <QEventLoop>
#include <QLibrary>
#include <QPluginLoader>
#include <QSet>
#include <QTimer>

#include <system_error>

namespace ExtensionSystem {

namespace {

const char g_cHostVersion[] = "4.9.2";

PluginManager* g_pInstance = nullptr;

QString describe(const PluginSpec* in_pSpec)
{
    return in_pSpec->isBuiltIn() ? QStringLiteral("the host") : in_pSpec->filePath();
}

} // namespace

PluginManager::PluginManager() = default;

PluginManager::~PluginManager() = default;

PluginManager* PluginManager::instance()
{
    if (!g_pInstance)
        g_pInstance = new PluginManager;
    return g_pInstance;
}

void PluginManager::addObject(QObject* in_pObject)
{
    PluginManager* pManager = instance();
    // A repeated registration is ignored, so objectAdded is emitted once for an object in the
    // list.
    if (!in_pObject || pManager->m_cObjects.contains(in_pObject))
        return;
    pManager->m_cObjects.append(in_pObject);
    emit pManager->objectAdded(in_pObject);
}

void PluginManager::removeObject(QObject* in_pObject)
{
    PluginManager* pManager = instance();
    if (!pManager->m_cObjects.contains(in_pObject))
        return;
    // Emitted before the removal, so receivers still find the object in allObjects.
    emit pManager->aboutToRemoveObject(in_pObject);
    pManager->m_cObjects.removeAll(in_pObject);
}

QVector<QObject*> PluginManager::allObjects()
{
    return instance()->m_cObjects;
}

PluginSpec* PluginManager::addBuiltIn(const QString& in_cName)
{
    auto* pSpec = new PluginSpec;
    pSpec->m_cName = in_cName;
    pSpec->m_cVersion = QLatin1String(g_cHostVersion);
    pSpec->m_cCompatVersion = pSpec->m_cVersion;
    pSpec->m_bBuiltIn = true;
    // Running from the start: a built-in is never queued, so neither loadPlugins nor shutdown
    // touches it, yet it can satisfy a dependency.
    pSpec->m_nState = PluginSpec::Running;
    instance()->m_cSpecs.append(pSpec);
    return pSpec;
}

void PluginManager::setPluginPaths(const QStringList& in_cPaths)
{
    instance()->m_cPluginPaths = in_cPaths;
}

QVector<PluginSpec*> PluginManager::plugins()
{
    return instance()->m_cSpecs;
}

void PluginManager::preloadPlugins()
{
    PluginManager* pManager = instance();
    if (pManager->m_pPreloaded)
        return;
    // The worker fills the lists of its own manager, so this one's aren't changed from two
    // threads. Built-ins and paths must be set before this point: they are copied here, and
    // takePreloaded later replaces m_cSpecs with the worker's list.
    auto* pPreloaded = new PluginManager;
    pPreloaded->m_cSpecs = pManager->m_cSpecs;
    pPreloaded->m_cPluginPaths = pManager->m_cPluginPaths;
    try {
        pManager->m_cPreload = std::thread([pPreloaded, pThread = pManager->thread()] {
            pPreloaded->readAndOrder();
            pPreloaded->mapLibraries();
            // A QObject can be moved only from the thread it lives in, so the worker hands over
            // its loaders before it ends.
            for (PluginSpec* pSpec : qAsConst(pPreloaded->m_cSpecs)) {
                if (pSpec->m_pLoader)
                    pSpec->m_pLoader->moveToThread(pThread);
            }
        });
    } catch (const std::system_error&) { // no thread: loadPlugins does it all
        delete pPreloaded;
        return;
    }
    // Set only once the thread runs, so takePreloaded never joins a thread that wasn't started.
    pManager->m_pPreloaded = pPreloaded;
}

// Waits for the preload and takes over its plug-ins and load order.
bool PluginManager::takePreloaded()
{
    if (!m_pPreloaded)
        return false;
    // The join must come before the lists are read, as no lock guards them. Deleting the second
    // manager afterwards leaves the specs alive, since its lists hold plain pointers.
    m_cPreload.join();
    m_cSpecs = m_pPreloaded->m_cSpecs;
    m_cQueue = m_pPreloaded->m_cQueue;
    delete m_pPreloaded;
    m_pPreloaded = nullptr;
    return true;
}

void PluginManager::loadPlugins()
{
    PluginManager* pManager = instance();
    if (!pManager->takePreloaded())
        pManager->readAndOrder();
    const QVector<PluginSpec*> cQueue = pManager->m_cQueue;
    for (PluginSpec* pSpec : cQueue) {
        if (pManager->checkDependencies(pSpec))
            pSpec->loadLibrary();
    }
    // A separate pass, so that loading has been tried for the whole queue before the first plug-in
    // is initialized. The dependencies are checked again because one may have failed since.
    for (PluginSpec* pSpec : cQueue) {
        if (pManager->checkDependencies(pSpec))
            pSpec->initializePlugin(QStringList());
    }
    for (auto it = cQueue.crbegin(); it != cQueue.crend(); ++it) {
        if ((*it)->state() == PluginSpec::Initialized)
            (*it)->initializeExtensions();
    }
    for (auto it = cQueue.crbegin(); it != cQueue.crend(); ++it) {
        if ((*it)->state() == PluginSpec::Running)
            pManager->m_cDelayedQueue.append(*it);
    }
    // Starts the delayed work from the event loop, after loadPlugins has returned.
    QTimer::singleShot(0, pManager, &PluginManager::nextDelayedInitialize);
}

void PluginManager::readAndOrder()
{
    readPlugins();
    // Comes before the next two steps because both pass over plug-ins with an error.
    refuseDuplicates();
    for (PluginSpec* pSpec : qAsConst(m_cSpecs)) {
        if (!pSpec->isBuiltIn() && !pSpec->hasError())
            pSpec->resolveDependencies(m_cSpecs);
    }
    for (PluginSpec* pSpec : qAsConst(m_cSpecs)) {
        QVector<PluginSpec*> cPath;
        enqueue(pSpec, cPath);
    }
}

// Maps the libraries in load order, as loadLibrary would, without making the plug-in objects.
void PluginManager::mapLibraries()
{
    for (PluginSpec* pSpec : qAsConst(m_cQueue)) {
        if (checkDependencies(pSpec))
            pSpec->mapLibrary();
    }
}

void PluginManager::nextDelayedInitialize()
{
    if (m_cDelayedQueue.isEmpty()) {
        emit initializationDone();
        return;
    }
    // The next turn is requested only after this call, so waiting events are handled between two
    // plug-ins. The turn that finds the queue empty ends the chain.
    m_cDelayedQueue.takeFirst()->delayedInitialize();
    QTimer::singleShot(0, this, &PluginManager::nextDelayedInitialize);
}

void PluginManager::readPlugins()
{
    for (const QString& cPath : qAsConst(m_cPluginPaths)) {
        const QFileInfoList cFiles = QDir(cPath).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& cFile : cFiles) {
            // Judges by the file name's suffix only; the content is first looked at by read.
            if (!QLibrary::isLibrary(cFile.fileName()))
                continue;
            auto* pSpec = new PluginSpec;
            pSpec->read(cFile.absoluteFilePath());
            m_cSpecs.append(pSpec);
        }
    }
}

void PluginManager::refuseDuplicates()
{
    for (int i = 0; i < m_cSpecs.size(); ++i) {
        PluginSpec* pSpec = m_cSpecs[i];
        // The earlier entry wins. Built-ins stand before the files read, so they win over a
        // library of the same name; among libraries the order of the paths decides, then the file
        // name. Invalid entries neither block others nor are compared.
        for (int j = 0; j < i && pSpec->state() != PluginSpec::Invalid; ++j) {
            const PluginSpec* pEarlier = m_cSpecs[j];
            if (pEarlier->state() != PluginSpec::Invalid && pEarlier->name() == pSpec->name()) {
                pSpec->setError(QStringLiteral("Plug-in %1 in %2 is refused: %3 already provides %1.")
                                    .arg(pSpec->name(), pSpec->filePath(), describe(pEarlier)));
                break;
            }
        }
    }
}

// Appends the plug-in to the load queue after the plug-ins it depends on. A plug-in on a dependency
// cycle, or one that needs a plug-in that cannot be queued, gets an error and stays out.
bool PluginManager::enqueue(PluginSpec* in_pSpec, QVector<PluginSpec*>& in_cPath)
{
    if (in_pSpec->isBuiltIn() || m_cQueue.contains(in_pSpec))
        return true;
    if (in_pSpec->hasError())
        return false;
    // in_cPath holds the plug-ins being visited, from the root down. With A, B, C on it and C
    // depending on B, the start is 1: B and C get the error "B -> C -> B", and A fails only if it
    // needs B.
    const int nCycleStart = in_cPath.indexOf(in_pSpec);
    if (nCycleStart >= 0) {
        QStringList cNames;
        for (int i = nCycleStart; i < in_cPath.size(); ++i)
            cNames.append(in_cPath[i]->name());
        cNames.append(in_pSpec->name());
        for (int i = nCycleStart; i < in_cPath.size(); ++i)
            in_cPath[i]->setError(QStringLiteral("Plug-in %1 is part of a dependency cycle: %2.")
                                      .arg(in_cPath[i]->name(), cNames.join(QLatin1String(" -> "))));
        return false;
    }
    in_cPath.append(in_pSpec);
    for (const auto& cDependency : qAsConst(in_pSpec->m_cDependencySpecs)) {
        // enqueue stands first in the condition so that an optional dependency is queued ahead as
        // well; its failure alone doesn't stop this plug-in.
        if (!enqueue(cDependency.first, in_cPath) && cDependency.second) {
            in_pSpec->setError(QStringLiteral("Plug-in %1 is not loaded because %2, which it needs, failed.")
                                   .arg(in_pSpec->name(), cDependency.first->name()));
            break;
        }
    }
    // Without this, a finished dependency would stay on the path and be blamed for a cycle found
    // later.
    in_cPath.removeLast();
    // Also catches an error set by a deeper call that found this plug-in on a cycle, even through
    // an optional dependency.
    if (in_pSpec->hasError())
        return false;
    m_cQueue.append(in_pSpec);
    return true;
}

bool PluginManager::checkDependencies(PluginSpec* in_pSpec)
{
    if (in_pSpec->hasError())
        return false;
    // Looking at direct dependencies is enough: the queue has them first, so a failure further
    // down has already reached them as an error.
    for (const PluginSpec* pDependency : in_pSpec->dependencySpecs(true)) {
        if (pDependency->hasError())
            return in_pSpec->setError(QStringLiteral("Plug-in %1 is not loaded because %2, which it needs, failed.")
                                          .arg(in_pSpec->name(), pDependency->name()));
    }
    return true;
}

void PluginManager::shutdown()
{
    PluginManager* pManager = instance();
    QVector<PluginSpec*> cReversed(pManager->m_cQueue.crbegin(), pManager->m_cQueue.crend());
    pManager->m_cQueue.clear();
    // The wait below runs an event loop, in which a pending timer could otherwise start delayed
    // work in a plug-in already told to stop.
    pManager->m_cDelayedQueue.clear();
    pManager->waitForAsynchronousShutdown(cReversed);
    // Begins only after the whole queue was told to stop and the asynchronous ones reported back,
    // so none is killed while another is still finishing.
    for (PluginSpec* pSpec : qAsConst(cReversed))
        pSpec->kill();
}

void PluginManager::waitForAsynchronousShutdown(const QVector<PluginSpec*>& in_cSpecs)
{
    QEventLoop cLoop;
    QSet<IPlugin*> cPending;
    QSet<IPlugin*> cFinished;
    // True when the finished set includes all pending ones, hence also when none is pending. A
    // report from a plug-in that isn't pending does no harm.
    auto allFinished = [&cPending, &cFinished] { return cFinished.contains(cPending); };
    for (PluginSpec* pSpec : in_cSpecs) {
        IPlugin* pPlugin = pSpec->plugin();
        if (!pPlugin)
            continue;
        // Connected before the call: a plug-in may report the end while it answers.
        connect(pPlugin, &IPlugin::asynchronousShutdownFinished, &cLoop, [&, pPlugin] {
            // The sets are captured by reference, which holds because the connection ends with
            // cLoop, the first local to be made and the last destroyed; no events are handled
            // between.
            cFinished.insert(pPlugin);
            if (allFinished())
                cLoop.quit();
        });
        if (pSpec->stop() == IPlugin::AsynchronousShutdown)
            cPending.insert(pPlugin);
    }
    // A quit before exec has no effect, so the loop must not be entered when all reports came
    // during the stop calls.
    if (!allFinished())
        cLoop.exec();
}

} // namespace ExtensionSystem
