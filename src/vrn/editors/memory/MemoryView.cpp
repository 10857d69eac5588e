/*
 * Ties a memory pane to the debug engine's signals and to a document that carries its title. The
 * slots that get a core name compare it with m_cCoreName and ignore other cores. Pending edits are
 * applied before the pane changes its core or is deleted, except after the device is lost. The
 * title is built again from the pane's address whenever the core or the location changes.
 */
#include "vrn/editors/memory/MemoryView.h"

#include "coreplugin/EditorManager.h"
#include "debugger/core/MemoryWidget.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngine.h"
#include "vrn/editors/memory/MemoryDocument.h"
#include "widgets/MemoryBox.h"

namespace Morvanth::Vrn::Editors {

using Morvanth::Debugger::DebugEngine;

MemoryView::MemoryView(Morvanth::Debugger::CoreServices* in_pServices, QObject* in_pParent)
    : Core::IEditor(in_pParent), m_pServices(in_pServices),
      m_pWidget(new Morvanth::Debugger::MemoryWidget(in_pServices)), m_pDocument(new MemoryDocument(this))
{
    setContext(Core::Context(Core::Id(id), Core::Id(context)));
    setContextHelp(Core::HelpItem(QStringLiteral("CoreMemory")));
    setWidget(m_pWidget);
    auto* pEngine = dynamic_cast<DebugEngine*>(in_pServices);
    // Services that are not a DebugEngine, or null, give null here; the editor then works without
    // engine signals and follows just its own pane.
    if (pEngine) {
        connect(pEngine, QOverload<QString, int>::of(&DebugEngine::coreState), this, &MemoryView::onCoreState);
        connect(pEngine, &DebugEngine::setLocation, this, &MemoryView::onSetLocation);
        connect(pEngine, &DebugEngine::deviceDisconnected, this, &MemoryView::onDeviceDisconnected);
    }
    connect(m_pWidget, &Morvanth::Debugger::MemoryWidget::locationChanged, this, &MemoryView::onLocationChanged);
    if (pEngine) {
        connect(pEngine, &DebugEngine::snapshotAllData, this, &MemoryView::onSnapshotAllData);
        connect(pEngine, &DebugEngine::updateAllData, this, &MemoryView::onUpdateAllData);
    }
    updateTitle();
}

MemoryView::~MemoryView()
{
    // This runs before the pane is deleted, as the edits live in it. The document is a child of
    // the editor and goes later, with the QObject base.
    if (!m_bDeviceLost)
        m_pWidget->applyChanges();
    delete m_pWidget;
    m_pWidget = nullptr;
}

MemoryView* MemoryView::open(const std::string& in_cCore, quint64 in_nAddress, int in_nSpace)
{
    auto* pView = qobject_cast<MemoryView*>(
        Core::EditorManager::openEditorWithContents(Core::Id(id), tr("Memory: %1").arg(QString::fromStdString(in_cCore))));
    if (!pView)
        return nullptr;
    // The editor comes up without a core, so the core is set first and the address after it. A
    // negative space leaves the address alone.
    pView->setCoreName(in_cCore);
    if (in_nSpace >= 0)
        pView->setAddress(in_nAddress, uint(in_nSpace));
    return pView;
}

// Core "C0", space 2 and address "0x1000" give the path "?/internal/memory/@C0@2@0x1000" and the
// name "MEM:/C0:2@1000"; the name drops the address text up to its first "x". With space -1 both
// end after the core.
void MemoryView::titleFor(const QString& in_cCore, int in_nSpace, const QString& in_cAddressText, QString* out_pPath,
                          QString* out_pName)
{
    *out_pPath = QStringLiteral("%1@%2").arg(QStringLiteral("?/internal/memory/"), in_cCore);
    *out_pName = QStringLiteral("MEM:/%1").arg(in_cCore);
    if (in_nSpace == -1)
        return;
    const int nX = in_cAddressText.indexOf(QLatin1Char('x'));
    *out_pPath += QStringLiteral("@%1@%2").arg(in_nSpace).arg(in_cAddressText);
    *out_pName += QStringLiteral(":%1@%2").arg(in_nSpace).arg(nX == -1 ? in_cAddressText : in_cAddressText.mid(nX + 1));
}

Core::IDocument* MemoryView::document() const
{
    return m_pDocument;
}

void MemoryView::setCoreName(const std::string& in_cCore)
{
    // Must come before the new name is set, so that the edits go to the core they were made on.
    m_pWidget->applyChanges();
    m_pWidget->setCoreName(in_cCore);
    m_cCoreName = QString::fromStdString(in_cCore);
    updateTitle();
}

void MemoryView::setAddress(quint64 in_nAddress, uint in_nSpace)
{
    m_pWidget->setAddress(in_nAddress, int(in_nSpace));
}

void MemoryView::updateTitle()
{
    QString cPath;
    QString cName;
    titleFor(m_cCoreName, m_pWidget->addressSpaceIndex(), m_pWidget->addressText(), &cPath, &cName);
    m_pDocument->setFilePath(Utils::FileName::fromString(cPath));
    m_pDocument->setPreferredDisplayName(cName);
}

void MemoryView::onCoreState(QString in_cName, int in_nState)
{
    if (in_cName != m_cCoreName)
        return;
    m_pWidget->applyChanges();
    // The empty name goes to the pane alone. m_cCoreName keeps the core, so later states still
    // match above and can give the pane its core back. States in neither branch leave the pane's
    // core as it is.
    if (in_nState == Morvanth::Debugger::Unpowered || in_nState == Morvanth::Debugger::Suspended)
        m_pWidget->setCoreName(std::string());
    else if ((in_nState >= Morvanth::Debugger::Running && in_nState <= Morvanth::Debugger::Unavailable)
             || in_nState == Morvanth::Debugger::Exception)
        m_pWidget->setCoreName(m_cCoreName.toStdString());
}

// The device is gone: the pane's pending edits cannot be written any more.
void MemoryView::onDeviceDisconnected()
{
    QList<Morvanth::Widgets::MemoryBox::DataBlock> cPending;
    if (m_pServices && m_pWidget->memoryBox() && m_pWidget->memoryBox()->changedBlocks(cPending) && !cPending.isEmpty())
        m_pServices->reportSystemInfo(
            tr("The memory editor of %1 closed with the device; its unsaved edits were dropped.").arg(m_cCoreName).toStdString());
    // Set before closing, since the destructor would otherwise try to apply the edits just
    // reported as dropped.
    m_bDeviceLost = true;
    Core::EditorManager::closeEditor(this, false);
}

void MemoryView::onSetLocation(QString in_cCoreName, const void*, bool)
{
    if (in_cCoreName != m_cCoreName)
        return;
    // The new location is not used: the pane stays at its address and just reads its contents
    // anew.
    m_pWidget->snapshot();
    m_pWidget->refresh(true);
}

void MemoryView::onSnapshotAllData(QString in_cCoreName)
{
    if (in_cCoreName == m_cCoreName)
        m_pWidget->snapshot();
}

void MemoryView::onUpdateAllData(QObject* in_pSender, bool in_bHighPriority, bool)
{
    // Skips updates that this pane sent itself, and those of high priority. No core is named here,
    // so updates caused by other cores refresh the pane too.
    if (!in_bHighPriority && in_pSender != m_pWidget)
        m_pWidget->refresh(true);
}

void MemoryView::onLocationChanged()
{
    updateTitle();
}

} // namespace Morvanth::Vrn::Editors
