/*
 * Keeps at most one pass alive, in a function-local static, and lends its check to callers on the
 * GUI thread. check() starts the pass while the tool chain manager exists but has not loaded; the
 * constructor ties three signals to end(), and whichever fires first destroys the pass, which
 * closes the check.
 */
#include "vrn/toolchain/KitRecordPass.h"

#include "projectexplorer/ToolChainManager.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace Morvanth {
namespace Vrn {

namespace {

std::unique_ptr<KitRecordPass>& current()
{
    static std::unique_ptr<KitRecordPass> s_pPass;
    return s_pPass;
}

QAbstractEventDispatcher* guiDispatcher()
{
    const QCoreApplication* pApp = QCoreApplication::instance();
    return pApp && QThread::currentThread() == pApp->thread() ? QAbstractEventDispatcher::instance() : nullptr;
}

} // namespace

std::shared_ptr<const Config::KitRecordCache::Check> KitRecordPass::check()
{
    if (!guiDispatcher())
        return nullptr;
    if (!current() && ProjectExplorer::ToolChainManager::instance() && !ProjectExplorer::ToolChainManager::isLoaded())
        current().reset(new KitRecordPass);
    return current() ? current()->m_pCheck : nullptr;
}

void KitRecordPass::end()
{
    current().reset();
}

KitRecordPass::KitRecordPass()
    : m_pCheck(std::make_shared<Config::KitRecordCache::Check>(Config::KitRecordCache::shared()))
{
    // Not null here: check(), which creates the pass, has just tested the same call.
    QAbstractEventDispatcher* pDispatcher = guiDispatcher();
    m_cAwake = QObject::connect(pDispatcher, &QAbstractEventDispatcher::awake, &KitRecordPass::end);
    m_cBlocking = QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, &KitRecordPass::end);
    m_cRestored = QObject::connect(ProjectExplorer::ToolChainManager::instance(),
                                   &ProjectExplorer::ToolChainManager::toolChainsLoaded, &KitRecordPass::end);
}

KitRecordPass::~KitRecordPass()
{
    m_pCheck->close();
    // The connections lead to a static function and have no receiver object, so destroying the
    // pass would not break them; each pass would leave three behind.
    QObject::disconnect(m_cAwake);
    QObject::disconnect(m_cBlocking);
    QObject::disconnect(m_cRestored);
}

} // namespace Vrn
} // namespace Morvanth
