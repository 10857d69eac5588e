/*
 * Shows a window of disassembled lines around an address of one core, as an editor with a region
 * chooser, an instruction set chooser and a slider of its own. setup must run first, as it stores
 * the debug manager and core name that the rest depends on. setLocation leads to an address:
 * fetchWindow reads lines that are not yet held, and refreshContent turns them into text, regions
 * and marks. Cursor and scroll movements go through ensureLine to extendWindow, which reads
 * further lines near an edge. All of this shares m_cDisassemblerLines, and connectEditorSignals
 * silences the handlers while the code itself changes the widgets.
 */
#include "vrn/editors/disassembler/DisassemblerView.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/ILocatorFilter.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "extensionsystem/PluginManager.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorSettings.h"
#include "texteditor/TextMark.h"
#include "utils/QtcAssert.h"
#include "vrn/debugger/AddressDialog.h"
#include "vrn/debugger/DebugActions.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerWidget.h"
#include "vrn/editors/disassembler/DisassemblyReader.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <cmath>

namespace Morvanth::Vrn::Editors {

namespace {

using Morvanth::Debugger::CoreServices;
using Vrn::Debugger::DebugActions;

const char* const s_pMarkCategory = "Zelk.Debugger.Mark.Location";
const int s_nWindow = 500;
const int s_nHalfWindow = 250;
int s_nViews = 0; // views set up since start-up
// The commands of the context menu, in its order.
const char* const s_aMenuCommands[] = {"QtCreator.Copy",
                                       "Debugger.Disassembler.Locate",
                                       "Debugger.Disassembler.Source",
                                       "Debugger.Disassembler.SetPC",
                                       "Debugger.Disassembler.RunTo",
                                       "Debugger.Disassembler.GotoTo",
                                       "Debugger.Disassembler.Break.Data"};

// Gives null for a command that is not registered, so callers skip it instead of failing.
QAction* commandAction(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(Core::Id(in_pId));
    return pCommand ? pCommand->action() : nullptr;
}

void enableCommand(const char* in_pId, bool in_bEnabled)
{
    if (QAction* pAction = commandAction(in_pId))
        pAction->setEnabled(in_bEnabled);
}

} // namespace

// Builds the fixed frame only; the scroll bar, choosers and menu come with createWidgets, once
// setup knows the core.
DisassemblerView::DisassemblerView() : m_pDocument(new TextEditor::TextDocument(this))
{
    m_pDocument->setMimeType(QLatin1String(mimeType));
    m_pContainer = new QWidget;
    auto* pLayout = new QVBoxLayout(m_pContainer);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pToolBar = new QWidget(m_pContainer);
    auto* pToolBar = new QHBoxLayout(m_pToolBar);
    pToolBar->setContentsMargins(0, 0, 0, 0);
    // The tool bar has to stay item 0 and the text row item 1 of this layout: createWidgets finds
    // the text row by that index to put the slider beside the text.
    pLayout->addWidget(m_pToolBar);
    auto* pText = new QHBoxLayout;
    pLayout->addLayout(pText, 1);
    m_pTextWidget = new DisassemblerWidget(m_pDocument, m_pContainer);
    pText->addWidget(m_pTextWidget, 1);
    setWidget(m_pContainer);
}

// The marks are taken off the document and freed first, while both the document and the text
// widget still exist; deleting the container then takes its child widgets along.
DisassemblerView::~DisassemblerView()
{
    clearBreakpointMarks();
    removeMark(m_pLocationMark);
    delete m_pContainer;
}

Core::IDocument* DisassemblerView::document() const
{
    return m_pDocument;
}

void DisassemblerView::gotoLine(int in_nLine, int in_nColumn, bool in_bCenterLine)
{
    m_pTextWidget->gotoLine(in_nLine, in_nColumn, in_bCenterLine);
}

int DisassemblerView::currentLine() const
{
    return m_pTextWidget->currentLine();
}

QWidget* DisassemblerView::toolBar()
{
    return m_pToolBar;
}

// The editor's widget is a container, so the text edit is searched among its children. The filter
// sits on the viewport because a scroll area receives its mouse events there.
void DisassemblerView::setWidget(QWidget* in_pWidget)
{
    Core::IEditor::setWidget(in_pWidget);
    auto* pText = qobject_cast<QPlainTextEdit*>(in_pWidget);
    if (!pText && in_pWidget)
        pText = in_pWidget->findChild<QPlainTextEdit*>();
    if (pText)
        pText->viewport()->installEventFilter(this);
}

// A double click on a message offers the symbol file that makes the core readable.
bool DisassemblerView::eventFilter(QObject* in_pWatched, QEvent* in_pEvent)
{
    // A disabled text widget is the sign that showMessage's text is on display, so double clicks
    // on real disassembly go the normal way.
    if (in_pEvent->type() != QEvent::MouseButtonDblClick || in_pWatched != m_pTextWidget->viewport()
        || m_pTextWidget->isEnabled() || !services())
        return Core::IEditor::eventFilter(in_pWatched, in_pEvent);
    services()->addSymbolFile(m_cCoreName, std::string());
    return true;
}

CoreServices* DisassemblerView::services() const
{
    return m_pDebugManager ? m_pDebugManager->services() : nullptr;
}

bool DisassemblerView::isCurrent() const
{
    return Core::EditorManager::currentEditor() == this;
}

// A core whose session ends (stop, detach, lost device, reload) is no longer active while it is taken down:
// its library table and symbol handles are about to be freed and must not be used any more.
bool DisassemblerView::coreAttached() const
{
    // The tests run from cheap to specific and stop at the first that fails. getCoreDebug gets
    // null for both outputs, as only its result counts here.
    CoreServices* pServices = services();
    return pServices && !m_cCoreName.empty() && pServices->isDeviceConnected() && pServices->isCoreActive(m_cCoreName)
           && pServices->getCoreDebug(m_cCoreName, nullptr, nullptr);
}

// The order matters: the manager and core name are stored before createWidgets, which already
// reads instruction sets, and the widgets exist before refreshContent, which shows a message
// instead of code when the region chooser is missing.
void DisassemblerView::setup(Vrn::Debugger::DebugManager* in_pManager, const std::string& in_cCore)
{
    m_pDebugManager = in_pManager;
    m_cCoreName = in_cCore;
    m_pDocument->setId(Core::Id(id));
    // The running number keeps two views of one core apart, for example (#1) and (#2) behind the
    // same core name.
    m_pDocument->setUniqueDisplayName(
        QStringLiteral("ASM:/%1 (#%2)").arg(QString::fromStdString(in_cCore)).arg(++s_nViews));
    createWidgets();
    blockTextEditorActions(true);
    if (m_pDebugManager)
        m_pDebugManager->setActionEnabled(DebugActions::BreakData, isCurrent());
    refreshContent();
    updateTitle();
    // The signals belong to the concrete engine, not to the services interface, hence the cast. It
    // gives null when there are no services, and the connections are then left out.
    if (auto* pEngine = dynamic_cast<Morvanth::Debugger::DebugEngine*>(services())) {
        connect(pEngine, QOverload<QString, int>::of(&Morvanth::Debugger::DebugEngine::coreState), this,
                &DisassemblerView::onCoreState);
        connect(pEngine, &Morvanth::Debugger::DebugEngine::deviceDisconnected, this,
                &DisassemblerView::onDeviceDisconnected);
    }
    connect(Core::EditorManager::instance(), &Core::EditorManager::editorAboutToClose, this,
            &DisassemblerView::onEditorAboutToClose);
    connect(Core::EditorManager::instance(), &Core::EditorManager::currentEditorChanged, this,
            &DisassemblerView::onCurrentEditorChanged);
    if (TextEditor::TextEditorSettings* pSettings = TextEditor::TextEditorSettings::instance())
        connect(pSettings, &TextEditor::TextEditorSettings::displaySettingsChanged, this,
                &DisassemblerView::onDisplaySettingsChanged);
    if (Morvanth::Debugger::SymbolManager* pSymbols = services() ? services()->symbolManager() : nullptr)
        connect(pSymbols, &Morvanth::Debugger::SymbolManager::symbolsChanged, this, &DisassemblerView::onSymbolsChanged);
    // The commands are shared by the views, so a trigger reaches each view that is set up; every
    // handler in this table therefore begins by checking that its view is the current one.
    const std::pair<const char*, void (DisassemblerView::*)()> aCommands[] = {
        {"QtCreator.Copy", &DisassemblerView::onCopy},
        {"Debugger.Disassembler.Locate", &DisassemblerView::onShowLocation},
        {"Debugger.Disassembler.Source", &DisassemblerView::onShowSource},
        {"Debugger.Disassembler.SetPC", &DisassemblerView::onSetPC},
        {"Debugger.Disassembler.RunTo", &DisassemblerView::onRunTo},
        {"Debugger.Disassembler.GotoTo", &DisassemblerView::onGoTo},
        {"Debugger.Disassembler.Break.Data", &DisassemblerView::onBreakData}};
    for (const auto& cCommand : aCommands)
        if (QAction* pAction = commandAction(cCommand.first))
            connect(pAction, &QAction::triggered, this, cCommand.second);
}

// Builds the tool bar and slider on the first call. Later calls, which come when display settings
// change, find the scroll bar and renew just what depends on the settings: its page step and the
// context menu.
void DisassemblerView::createWidgets()
{
    if (m_pScrollBar) {
        m_pScrollBar->setPageStep(rowCount());
        createContextMenu();
        return;
    }
    // The text widget's own bar is hidden but stays in use: scrollValue and setScrollValue read
    // and move it, and its range tells onScrollMoved where the window ends.
    m_pTextWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pTextRow = qobject_cast<QHBoxLayout*>(m_pContainer->layout()->itemAt(1)->layout());
    m_pScrollBar = new QScrollBar(Qt::Vertical, m_pContainer);
    pTextRow->addWidget(m_pScrollBar);
    // The slider shows a displacement, not a place in memory: with 40 rows it runs from -40 to 40
    // and rests at 0, so that it can be pulled either way however much code lies beyond the lines
    // read.
    m_pScrollBar->setRange(-rowCount(), rowCount());
    m_pScrollBar->setValue(0);
    m_pScrollBar->setPageStep(rowCount());
    connect(m_pScrollBar, &QScrollBar::sliderPressed, this, &DisassemblerView::onSliderPressed);
    connect(m_pScrollBar, &QScrollBar::sliderReleased, this, &DisassemblerView::onSliderReleased);
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, &DisassemblerView::onSliderValueChanged);
    auto* pToolBar = qobject_cast<QHBoxLayout*>(toolBar() ? toolBar()->layout() : nullptr);
    QTC_ASSERT(pToolBar, showMessage(tr("Content Unavailable.")); return);
    // Widgets already in the bar are hidden, not removed, and keep their place in the layout.
    for (int n = 0; n < pToolBar->count(); ++n)
        if (QWidget* pOld = pToolBar->itemAt(n)->widget())
            pOld->hide();
    // A region's label carries its symbol file's path: the chooser shows its start and offers the whole label
    // in its list, so that the editor does not widen the window and squeeze the docks beside it.
    m_pMappedRegions = new QComboBox(m_pContainer);
    m_pMappedRegions->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pMappedRegions->setMinimumContentsLength(24);
    m_pMappedRegions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pMappedRegions->view()->setTextElideMode(Qt::ElideNone);
    pToolBar->addWidget(m_pMappedRegions);
    // This has to follow the creation of the region chooser, whose index signal is among those
    // connected.
    connectEditorSignals(true);
    m_pInstructionSets = new QComboBox(m_pContainer);
    m_pInstructionSets->setMinimumWidth(100);
    // The activated signal comes with a user's choice alone, so the index changes made by
    // updateInstructionSets do not start another read of the lines.
    connect(m_pInstructionSets, QOverload<int>::of(&QComboBox::activated), this,
            &DisassemblerView::onSelectInstructionSet);
    pToolBar->addWidget(m_pInstructionSets);
    pToolBar->addWidget(new QLabel(tr(" Mixed Mode: "), m_pContainer));
    m_pMixedMode = new QCheckBox(m_pContainer);
    // The state is set before the signal is connected, so taking over the stored mode does not
    // reload the lines.
    m_pMixedMode->setChecked(m_bMixedMode);
    m_pMixedMode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_pMixedMode, &QCheckBox::stateChanged, this, &DisassemblerView::onMixedModeChanged);
    pToolBar->addWidget(m_pMixedMode);
    updateInstructionSets();
    reloadAtCursor();
    // Names the first set in the Auto entry for now; showAddress replaces it with the set of the
    // line it goes to.
    updateAutoLabel(0);
    createContextMenu();
}

QMenu* DisassemblerView::contextMenu() const
{
    return m_pContextMenu;
}

// A new menu replaces the one before, so each request still shows one menu.
void DisassemblerView::createContextMenu()
{
    delete m_pContextMenu;
    m_pContextMenu = new QMenu(m_pTextWidget);
    for (const char* pId : s_aMenuCommands)
        if (QAction* pAction = commandAction(pId))
            m_pContextMenu->addAction(pAction);
    connect(m_pContextMenu, &QMenu::aboutToHide, this, &DisassemblerView::onContextMenuHidden);
    m_pTextWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The text widget outlives the menu and this method runs again on each settings change.
    // Without the unique connection, one right click would call the handler several times. The
    // menu's own signal needs no such care, as the menu is new each time.
    connect(m_pTextWidget, &QWidget::customContextMenuRequested, this, &DisassemblerView::onShowContextMenu,
            Qt::UniqueConnection);
}

// These actions and the line filter are shared with other editors. Whoever blocks them must see to
// it that they are freed again, which onCurrentEditorChanged does when an editor of another kind
// takes over.
void DisassemblerView::blockTextEditorActions(bool in_bOn)
{
    if (Core::ActionContainer* pAdvanced = Core::ActionManager::actionContainer(Core::Constants::M_EDIT_ADVANCED))
        if (QMenu* pMenu = pAdvanced->menu())
            pMenu->setEnabled(!in_bOn);
    enableCommand(Core::Constants::GOTO, !in_bOn);
    enableCommand(Core::Constants::SELECT_ENCODING, !in_bOn);
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
        if (auto* pFilter = qobject_cast<Core::ILocatorFilter*>(pObject);
            pFilter && pFilter->id() == Core::Id(Core::Constants::LINE_FILTER))
            pFilter->setEnabled(!in_bOn);
}

// Turns the handlers for cursor, focus, scrolling and region choice on or off together. The state
// is a flag and not a counter: in nested use the first call with true connects again at once, even
// if an outer caller still wants silence. Code that calls showAddress, selectMapping or
// refreshContent must expect the signals to be on afterwards.
void DisassemblerView::connectEditorSignals(bool in_bOn)
{
    if (m_bConnected == in_bOn)
        return;
    QScrollBar* pOwn = m_pTextWidget->verticalScrollBar();
    if (in_bOn) {
        connect(m_pTextWidget, &QPlainTextEdit::cursorPositionChanged, this, &DisassemblerView::onCursorPositionChanged);
        connect(m_pTextWidget, &TextEditor::TextEditorWidget::focusIn, this, &DisassemblerView::onFocusIn);
        connect(pOwn, &QScrollBar::valueChanged, this, &DisassemblerView::onScrollMoved);
        connect(m_pMappedRegions, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &DisassemblerView::onMappedIndexChanged);
    } else {
        disconnect(m_pTextWidget, &QPlainTextEdit::cursorPositionChanged, this,
                   &DisassemblerView::onCursorPositionChanged);
        disconnect(m_pTextWidget, &TextEditor::TextEditorWidget::focusIn, this, &DisassemblerView::onFocusIn);
        disconnect(pOwn, &QScrollBar::valueChanged, this, &DisassemblerView::onScrollMoved);
        disconnect(m_pMappedRegions, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &DisassemblerView::onMappedIndexChanged);
    }
    m_bConnected = in_bOn;
}

// Both values are held to at least 1, so a font without height cannot cause a division by zero and
// a tiny viewport still counts as one row. A viewport of 600 pixels with lines of 17 gives 35
// rows.
int DisassemblerView::rowCount() const
{
    const int nLine = qMax(1, m_pTextWidget->fontMetrics().lineSpacing());
    return qMax(1, m_pTextWidget->viewport()->height() / nLine);
}

// A plain text edit scrolls by lines and not by pixels, so this value can be compared directly
// with line numbers and row counts.
int DisassemblerView::scrollValue() const
{
    return m_pTextWidget->verticalScrollBar()->value();
}

void DisassemblerView::setScrollValue(int in_nValue)
{
    m_pTextWidget->verticalScrollBar()->setValue(in_nValue);
}

// Replaces the text and disables the widget, which is how eventFilter and onShowContextMenu
// recognise a message. The lines held in m_cDisassemblerLines are not touched.
void DisassemblerView::showMessage(const QString& in_cText)
{
    m_pTextWidget->setPlainText(in_cText);
    m_pTextWidget->setEnabled(false);
    if (!in_cText.isEmpty()) {
        // The view is brought to the front first, because updateActions does nothing for a view
        // that is not current.
        Core::EditorManager::activateEditorForDocument(m_pDocument);
        updateActions(m_nCurrentLine - 1);
        blockTextEditorActions(true);
    }
}

// Writes the widgets anew from the lines already held; it reads no code itself. A protected core
// or missing services give a message, a core that is not attached keeps its old text, and
// otherwise regions, text and marks are rebuilt.
void DisassemblerView::refreshContent()
{
    QTC_ASSERT(m_pDebugManager, return);
    CoreServices* pServices = services();
    // Clearing the region chooser sets its index to -1, whose missing data reads as 0. With the
    // signals on, onMappedIndexChanged would take that for a region and jump to address 0.
    connectEditorSignals(false);
    if (!m_cCoreName.empty() && pServices && m_pMappedRegions) {
        m_pMappedRegions->clear();
        if (pServices->isCoreProtected(m_cCoreName)) {
            m_pDocument->setPreferredDisplayName(tr("Disassembler"));
            showMessage(tr("Content Protected\n- double-click to add a symbol file and disassemble this core"));
        } else {
            // The core is being taken down or not yet there: its mapping tables are not read, and
            // the signals must come back on before leaving.
            if (!coreAttached()) {
                connectEditorSignals(true);
                return;
            }
            fillRegions();
            m_pTextWidget->replaceText(shownText());
            m_pTextWidget->setEnabled(true);
        }
    } else {
        m_pDocument->setPreferredDisplayName(tr("Disassembler"));
        showMessage(tr("Content Unavailable.  To disassemble this core ensure:\n- its paused\n- a relevant symbol file "
                       "has been added\n\nDouble-click here to add a symbol file."));
    }
    // New text can put an address on another line, so each breakpoint mark is set again from its
    // address. An address outside the window loses its mark but keeps its entry, and the mark
    // returns once the window covers it.
    for (BreakpointMark& cEntry : m_cBreakpointMarks) {
        removeMark(cEntry.mark);
        const int nIndex = m_cDisassemblerLines.indexOf(cEntry.address, false);
        if (nIndex != -1)
            cEntry.mark = addMark(nIndex + 1, cEntry.icon, true, QString());
    }
    placeLocationMark(m_cLocation.address, locationIcon(), true);
    connectEditorSignals(true);
    // Comes after the signals are restored, as selectMapping switches them off and on for itself.
    selectMapping(m_cLocation.address);
}

// Lines that show the same text as those shown last, at the same address cut, give that text again.
QString DisassemblerView::shownText()
{
    const int nCut = DisassemblyReader(services(), m_cCoreName).addressCut();
    // The address cut is compared as well as the lines, since the same lines give a different text
    // at another cut.
    if (nCut != m_nShownCut || !m_cDisassemblerLines.sameText(m_cShownLines)) {
        m_cShownText = DisassemblyReader::textWithCut(m_cDisassemblerLines, nCut);
        m_cShownLines = m_cDisassemblerLines;
        m_nShownCut = nCut;
    }
    return m_cShownText;
}

// Row 0 is the Unmapped entry with -1 as its data, and it is added before anything can fail:
// selectMapping falls back on that row. A nonzero result from the device calls means failure and
// ends the filling there.
void DisassemblerView::fillRegions()
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    m_pMappedRegions->addItem(tr("Unmapped"), -1);
    if (!services()->getCoreDebug(m_cCoreName, &pApi, &pHandle))
        return;
    uint32_t nSpace = uint32_t(-1);
    Morvanth::Device::DeviceToFileMappings cMappings{0, nullptr};
    if (pApi->cd_get_program_address_space_index(pHandle, &nSpace)
        || pApi->cd_get_device_to_file_mappings(pHandle, nSpace, &cMappings))
        return;
    const int nDigits = services()->addressPadding(m_cCoreName, true);
    for (uint32_t n = 0; n < cMappings.count; ++n) {
        const Morvanth::Device::DeviceToFileMapping& cMapping = cMappings.entries[n];
        uint64_t nStart = 0;
        uint32_t nValueSpace = 0;
        // A mapping whose address cannot be resolved is still listed, as starting at 0.
        if (pApi->cd_get_logical_address_value(cMapping.address, 0, &nStart, &nValueSpace))
            nStart = 0;
        const quint64 nData = regionData(nStart, cMapping.size);
        QString cLabel = QStringLiteral("0x%1 to 0x%2")
                             .arg(nStart, nDigits, 16, QLatin1Char('0'))
                             .arg(quint32(nData), nDigits, 16, QLatin1Char('0'));
        Morvanth::Debugger::SymbolManager* pSymbols = services()->symbolManager();
        if (const auto* pFile = pSymbols ? pSymbols->symbolFileByHandle(cMapping.symbolHandle) : nullptr)
            cLabel += QStringLiteral(" (%1)").arg(QString::fromStdString(pFile->elfPath));
        m_pMappedRegions->addItem(cLabel, QVariant::fromValue<quint64>(nData));
    }
    // The table came from the device library and goes back to it. The loop has no early exit, so
    // this is reached whenever the mappings were obtained.
    pApi->cd_free_device_to_file_mappings(&cMappings);
}

// Packs a region into one number for the chooser: the start in the upper 32 bits, the last
// address, inclusive, in the lower. Start 0x1000 with size 0x200 ends at 0x11ff and gives
// 0x00001000000011ff. Because the end is inclusive, a region reaching up to 0xffffffff still fits.
quint64 DisassemblerView::regionData(quint64 in_nStart, quint32 in_nSize)
{
    const quint32 nEnd = quint32(quint32(in_nStart) + in_nSize - 1);
    return (quint64(quint32(in_nStart)) << 32) | nEnd;
}

// Fills the chooser anew while keeping the user's choice where possible, and tells whether the
// count or the shown name changed. Symbol files waiting to be loaded are loaded first, which also
// reads the lines again.
bool DisassemblerView::updateInstructionSets()
{
    QTC_ASSERT(m_pDebugManager, return false);
    if (!m_pInstructionSets)
        return false;
    Morvanth::Debugger::SymbolManager* pSymbols = services() ? services()->symbolManager() : nullptr;
    if (pSymbols && coreAttached() && pSymbols->hasSymbolFiles(m_cCoreName, false)) {
        pSymbols->loadSymbolFiles(m_cCoreName);
        refetchAtLocation();
    }
    const bool bLoaded = pSymbols && pSymbols->hasSymbolFiles(m_cCoreName, true);
    const QString cOldText = m_pInstructionSets->currentText();
    const int nOldCount = m_pInstructionSets->count();
    QStringList cNames;
    // The placeholder entry carries no data; fetchDisassembler takes that as set 0.
    if (!DisassemblyReader(services(), m_cCoreName).instructionSetNames(cNames)) {
        m_pInstructionSets->clear();
        m_pInstructionSets->addItem(tr("[unavailable]"));
    } else {
        // Choices are carried over by item data, not by row: -1 stands for Auto and 0 upward for
        // the sets. With Auto in row 0 the sets sit one row lower, so set 1 is in row 2 with
        // symbols and in row 1 without.
        int nWanted = -1;
        bool bHadAuto = false;
        if (nOldCount) {
            // Validity is tested as well, because the placeholder entry has no data and must not
            // pass for an Auto entry or a set.
            bHadAuto = m_pInstructionSets->itemData(0).isValid() && m_pInstructionSets->itemData(0).toInt() == -1;
            const QVariant cData = m_pInstructionSets->currentData();
            nWanted = cData.isValid() ? cData.toInt() : -1;
        }
        m_pInstructionSets->clear();
        // Auto is offered only when symbols are loaded. When it newly appears it is chosen,
        // whatever was selected before; when it is gone, a former choice of Auto becomes set 0.
        if (bLoaded) {
            m_pInstructionSets->addItem(tr("Auto (unknown)"), -1);
            if (!bHadAuto)
                nWanted = -1;
        } else if (nWanted == -1) {
            nWanted = 0;
        }
        for (int n = 0; n < cNames.size(); ++n)
            m_pInstructionSets->addItem(cNames.at(n), n);
        // A set that no longer exists is not found and gives -1, which becomes the first row.
        m_pInstructionSets->setCurrentIndex(qMax(0, m_pInstructionSets->findData(nWanted)));
        m_pInstructionSets->setEnabled(cNames.size() != 1);
    }
    return m_pInstructionSets->count()
           && (m_pInstructionSets->count() != nOldCount || m_pInstructionSets->currentText() != cOldText);
}

// Puts the name of the set in use into the Auto entry, such as Auto(name). The set's own row is
// one below its number because Auto holds row 0, so set 0 is read from row 1; a number without a
// row leaves plain Auto, and -1 reads as unknown.
void DisassemblerView::updateAutoLabel(int in_nSet)
{
    Morvanth::Debugger::SymbolManager* pSymbols = services() ? services()->symbolManager() : nullptr;
    if (!m_pInstructionSets || !pSymbols)
        return;
    if (coreAttached() && pSymbols->hasSymbolFiles(m_cCoreName, false) && pSymbols->loadSymbolFiles(m_cCoreName))
        refetchAtLocation();
    // Without loaded symbols row 0 is a real set and not Auto, so its text must stay as it is.
    if (!m_pInstructionSets || !pSymbols->hasSymbolFiles(m_cCoreName, true))
        return;
    const QString cName = in_nSet == -1 ? tr("Unknown") : m_pInstructionSets->itemText(in_nSet + 1);
    m_pInstructionSets->setItemText(0, cName.isEmpty() ? tr("Auto") : tr("Auto(%1)").arg(cName));
}

// Symbol files just loaded decode the code anew: the lines are read again at the location. Within a reset the
// one who reset reads them.
void DisassemblerView::refetchAtLocation()
{
    // resetLines calls updateInstructionSets, which can lead back here. Only clearing the lines in
    // that case avoids reading them twice.
    if (m_bResetting) {
        m_cDisassemblerLines.clear();
        return;
    }
    resetLines();
    setLocation(m_cLocation, false);
}

// Shows in the chooser which region holds the address. Both ends of a region count as inside, the
// first match from row 1 wins, and no match gives row 0, Unmapped. For 0x1000 to 0x11ff, the
// address 0x1080 matches.
void DisassemblerView::selectMapping(quint64 in_nAddress)
{
    if (!m_pMappedRegions || !m_cDisassemblerLines.count())
        return;
    int nIndex = 0;
    for (int n = 1; n < m_pMappedRegions->count() && !nIndex; ++n) {
        const quint64 nData = m_pMappedRegions->itemData(n).toULongLong();
        if ((nData >> 32) <= in_nAddress && in_nAddress <= (nData & 0xffffffffu))
            nIndex = n;
    }
    // With the signal on, setting the index would run onMappedIndexChanged and move the view to
    // the region's start.
    connectEditorSignals(false);
    m_pMappedRegions->setCurrentIndex(nIndex);
    connectEditorSignals(true);
}

void DisassemblerView::updateActions()
{
    updateActions(m_nCurrentLine - 1);
}

// Takes an index from 0, while m_nCurrentLine counts from 1; hence the subtraction in the callers.
void DisassemblerView::updateActions(int in_nLine)
{
    QTC_ASSERT(m_pDebugManager, return);
    // The commands belong to the current editor: a view in the background leaves them alone.
    if (!isCurrent())
        return;
    CoreServices* pServices = services();
    bool bSource = false;
    quint64 nAddress = 0;
    if (coreAttached() && m_cDisassemblerLines.firstAddressFrom(in_nLine, &nAddress)) {
        // The address object belongs to the caller and is handed back as soon as the source lookup
        // is done.
        const void* pAddress = DisassemblyReader(pServices, m_cCoreName).createProgramAddress(nAddress);
        if (pAddress) {
            bSource = pServices->hasSourceFile(m_cCoreName, pAddress, true);
            pServices->freeAddress(m_cCoreName, &pAddress);
        }
    }
    // Setting the program counter, running to a line and locating need a core that is active and
    // halted.
    const bool bStopped = pServices && pServices->isCoreActive(m_cCoreName) && !pServices->isCoreRunning(m_cCoreName);
    enableCommand("QtCreator.Copy", true);
    const std::pair<DebugActions::Action, bool> aStates[] = {
        {DebugActions::SourceDisassembler, false}, {DebugActions::SourceVariable, false},
        {DebugActions::DisassemblerSource, bSource}, {DebugActions::DisassemblerBreakData, true},
        {DebugActions::DisassemblerSetPC, bStopped}, {DebugActions::DisassemblerRunTo, bStopped},
        {DebugActions::DisassemblerLocate, bStopped}};
    for (const auto& cState : aStates)
        m_pDebugManager->setActionEnabled(cState.first, cState.second);
}

// Reads lines with the chosen instruction set and mixed mode. A set of -1 is passed on as Auto,
// and a chooser that is missing or has no data gives set 0. With in_bKeepShown a failure's message
// is swallowed, so the text already on display stays.
bool DisassemblerView::fetchDisassembler(DisassemblerLines& io_cLines, quint64 in_nAddress, bool in_bBackward,
                                         uint in_nCount, bool in_bKeepShown)
{
    const QVariant cSet = m_pInstructionSets ? m_pInstructionSets->currentData() : QVariant();
    QString cMessage;
    const bool bResult = DisassemblyReader(services(), m_cCoreName)
                             .fetchDisassembler(io_cLines, in_nAddress, in_bBackward, in_nCount, m_bMixedMode,
                                                cSet.isValid() ? cSet.toInt() : 0, &cMessage);
    if (!cMessage.isEmpty() && !in_bKeepShown)
        showMessage(cMessage);
    return bResult;
}

// A window around the address: from 250 before it, or from 0 for a low address.
void DisassemblerView::fetchWindow(quint64 in_nAddress)
{
    // Address 4096 is read from 3846 with a count of 500, address 100 from 0 with 400. The low
    // case also keeps the unsigned subtraction from wrapping to a huge address.
    const bool bLow = in_nAddress <= quint64(s_nHalfWindow);
    fetchDisassembler(m_cDisassemblerLines, bLow ? 0 : in_nAddress - s_nHalfWindow, false,
                      bLow ? uint(s_nWindow - in_nAddress) : uint(s_nWindow));
}

// Moves the view to a location. Frame -1 means a mere place to look at and leaves the remembered
// m_cLocation alone; any other frame replaces it, even for another core, in which case this view
// drops its location mark and stops there.
void DisassemblerView::setLocation(const Vrn::Debugger::CoreLocation& in_cLocation, bool in_bResetFirst)
{
    const bool bSame = in_cLocation.core == m_cCoreName;
    if (in_cLocation.frame != -1) {
        m_cLocation = in_cLocation;
        if (!bSame) {
            removeMark(m_pLocationMark);
            return;
        }
    } else if (!bSame) {
        return;
    }
    bool bMark = true;
    if (!m_cDisassemblerLines.bound(in_cLocation.address)) {
        if (in_bResetFirst)
            resetLines();
        fetchWindow(in_cLocation.address);
        refreshContent();
        // refreshContent has just set the mark at the remembered location, so after a fetch it is
        // set again only for a location that replaced it.
        bMark = in_cLocation.frame != -1;
    }
    // The mark stays at the remembered location even when the view moves elsewhere. Scrolling to
    // it is left to the current view.
    if (bMark)
        placeLocationMark(m_cLocation.address, locationIcon(), isCurrent());
    updateTitle();
    if (isCurrent())
        showAddress(in_cLocation.address, 0, -1);
    // Needed for a view in the background, which does not pass through showAddress.
    selectMapping(in_cLocation.address);
}

// Frame 0 gets its icon by the core's state, other frames by whether the location is a call site.
QIcon DisassemblerView::locationIcon() const
{
    if (!m_pDebugManager)
        return QIcon();
    if (m_cLocation.frame != 0)
        return m_pDebugManager->icon(m_cLocation.callSite ? 50 : 51);
    CoreServices* pServices = services();
    const bool bUnavailable = pServices && pServices->coreState(m_cLocation.core) == Morvanth::Debugger::Unavailable;
    return m_pDebugManager->icon(bUnavailable ? 47 : 46);
}

// Moves the location mark and, if asked, scrolls it into the middle part of the view. The old mark
// goes in any case; a new one is set only if the address is among the lines and the core is active
// and halted.
void DisassemblerView::placeLocationMark(quint64 in_nAddress, const QIcon& in_cIcon, bool in_bScroll)
{
    QTC_ASSERT(m_pDebugManager, return);
    CoreServices* pServices = services();
    const int nLine = m_cDisassemblerLines.indexOf(in_nAddress, false) + 1;
    removeMark(m_pLocationMark);
    if (nLine && pServices && pServices->isCoreActive(m_cCoreName) && !pServices->isCoreRunning(m_cCoreName)) {
        m_pLocationMark = addMark(nLine, in_cIcon, true, QString());
        // With partial tracking the variable views follow the halt location, using the words from
        // the cursor to the line's end; onCursorPositionChanged covers full tracking, with a
        // single word.
        if (pServices->trackVariablesPartially())
            selectWordsAtCursor(true);
    }
    if (!in_bScroll)
        return;
    const int nRows = rowCount();
    const int nTop = int(std::floor(0.2 * nRows));
    const int nBottom = int(std::floor(0.8 * nRows));
    const int nValue = scrollValue();
    if (nLine < nValue + nTop && nValue > 0)
        setScrollValue(nLine - nTop + 1);
    else if (nLine > nValue + nBottom && nValue + nBottom < m_cDisassemblerLines.count() - nTop)
        setScrollValue(nLine - nBottom);
}

// Puts the cursor on an address, moved up by in_nOffset lines, and brings the actions, the Auto
// label and the region into step with it. in_nRow is the distance wanted from the top of the view;
// -1 leaves the scrolling as it is.
void DisassemblerView::showAddress(quint64 in_nAddress, int in_nOffset, int in_nRow)
{
    if (!m_cDisassemblerLines.count())
        return;
    // Moving the cursor with the signals on would run ensureLine and could read more lines in the
    // middle of this move.
    connectEditorSignals(false);
    const int nIndex = m_cDisassemblerLines.indexOf(in_nAddress, false);
    int nLine = nIndex + 1;
    // An address not among the lines goes to the last line if it lies beyond them, to the first if
    // it lies before them, and gives 0 if it falls into a gap.
    if (nIndex == -1)
        nLine = m_cDisassemblerLines.lastAddress() < in_nAddress ? m_cDisassemblerLines.count()
                : in_nAddress < m_cDisassemblerLines.firstAddress() ? 1 : 0;
    nLine -= in_nOffset;
    m_pTextWidget->gotoLine(nLine, 0, false);
    m_nCurrentLine = nLine;
    updateActions(nLine - 1);
    if (in_nRow != -1 && nLine - in_nRow >= 0) {
        setScrollValue(nLine - in_nRow);
        // The slider measures its displacement from this base, so its next move starts from the
        // place just shown.
        m_nScrollBase = nLine - in_nRow;
    }
    updateAutoLabel(m_cDisassemblerLines.instructionSetFrom(nIndex != -1 ? nIndex : qMax(0, nLine - 1)));
    connectEditorSignals(true);
    selectMapping(in_nAddress);
}

// Empties the lines and brings the instruction sets up to date, but reads nothing: the caller must
// follow with a fetch or with setLocation, which finds the address missing and fetches. The flag
// stops updateInstructionSets from coming back in here.
void DisassemblerView::resetLines()
{
    if (m_bResetting)
        return;
    m_bResetting = true;
    m_cDisassemblerLines.clear();
    updateInstructionSets();
    m_bResetting = false;
}

// Reads the lines again with the present settings and stays at the cursor's address. That address
// has to be taken before the reset, which discards the lines it comes from; without one, the
// remembered location serves.
void DisassemblerView::reloadAtCursor()
{
    if (!m_cDisassemblerLines.count())
        return;
    quint64 nAddress = 0;
    const bool bFound = m_cDisassemblerLines.firstAddressFrom(currentLine() - 1, &nAddress);
    resetLines();
    if (bFound) {
        setLocation(Vrn::Debugger::CoreLocation(m_cCoreName, nAddress), false);
    } else {
        setLocation(m_cLocation, false);
    }
}

// A label goes before the address: with eight digits, core c0 and label main at 0x1f0 give ASM:/c0
// @main:000001f0.
void DisassemblerView::updateTitle()
{
    QTC_ASSERT(m_pDebugManager, return);
    CoreServices* pServices = services();
    const int nDigits = pServices ? pServices->addressPadding(m_cCoreName, true) : 0;
    const QString cAddress = QStringLiteral("%1").arg(m_cLocation.address, nDigits, 16, QLatin1Char('0'));
    const QString cCore = QString::fromStdString(m_cCoreName);
    if (!m_cLocation.label.isEmpty())
        m_pDocument->setPreferredDisplayName(QStringLiteral("ASM:/%1 @%2:%3").arg(cCore, m_cLocation.label, cAddress));
    else if (m_cCoreName.empty())
        m_pDocument->setPreferredDisplayName(QStringLiteral("ASM:Unavailable"));
    else
        m_pDocument->setPreferredDisplayName(QStringLiteral("ASM:/%1 @%2").arg(cCore, cAddress));
}

// Only the mark goes; m_cLocation is kept, so a later refreshContent sets the mark again if the
// core is halted then.
void DisassemblerView::clearLocationMark()
{
    removeMark(m_pLocationMark);
    updateTitle();
}

// Takes address breakpoints of this core and passes over others. The entry is stored even when the
// address is outside the window, so that refreshContent can set the mark when the lines come to
// include it.
void DisassemblerView::addBreakpointMark(Morvanth::Debugger::Breakpoint* in_pBreakpoint, const QIcon& in_cIcon)
{
    auto* pAddress = dynamic_cast<Morvanth::Debugger::AddressBreakpoint*>(in_pBreakpoint);
    if (!pAddress || pAddress->coreName() != m_cCoreName)
        return;
    const int nIndex = m_cDisassemblerLines.indexOf(pAddress->address(), false);
    BreakpointMark cEntry;
    cEntry.icon = in_cIcon;
    cEntry.breakpoint = in_pBreakpoint;
    cEntry.address = pAddress->address();
    cEntry.kind = pAddress->kind();
    cEntry.resourceType = pAddress->resourceType();
    if (nIndex != -1)
        cEntry.mark = addMark(nIndex + 1, in_cIcon, false, in_pBreakpoint->stateText());
    m_cBreakpointMarks.push_back(cEntry);
}

// Frees the marks alone; the breakpoints the entries point to are left untouched.
void DisassemblerView::clearBreakpointMarks()
{
    for (BreakpointMark& cEntry : m_cBreakpointMarks)
        removeMark(cEntry.mark);
    m_cBreakpointMarks.clear();
}

// Lines count from 1 here, while the indexes of the lines held count from 0. The caller keeps the
// pointer and gives the mark back through removeMark.
TextEditor::TextMark* DisassemblerView::addMark(int in_nLine, const QIcon& in_cIcon, bool in_bHigh,
                                                const QString& in_cToolTip)
{
    auto* pMark = new TextEditor::TextMark(QString(), in_nLine, Core::Id(s_pMarkCategory));
    pMark->setIcon(in_cIcon);
    pMark->setPriority(in_bHigh ? TextEditor::TextMark::HighPriority : TextEditor::TextMark::NormalPriority);
    pMark->setToolTip(in_cToolTip);
    m_pDocument->addMark(pMark);
    return pMark;
}

// The document lets go of the mark before it is deleted, so it never holds a dangling pointer. The
// caller's own pointer is set to null through the reference, which lets a second call pass without
// effect.
void DisassemblerView::removeMark(TextEditor::TextMark*& io_pMark)
{
    if (!io_pMark)
        return;
    m_pDocument->removeMark(io_pMark);
    delete io_pMark;
    io_pMark = nullptr;
}

// Sees to it that there are lines around in_nLine and extends the window near an edge. The result
// tells that an extension was wanted, not that it succeeded; onCursorPositionChanged then restores
// its scroll position by address.
bool DisassemblerView::ensureLine(int in_nLine)
{
    if (m_cCoreName.empty())
        return false;
    const int nRows = rowCount();
    const bool bUpward = in_nLine < m_nCurrentLine;
    const int nIndex = in_nLine - 1;
    const int nGroup = m_cDisassemblerLines.groupStart(nIndex);
    if (nGroup == -1)
        return false;
    // The direction follows from the previous current line. With 500 lines and 40 rows, going up
    // asks for more below index 40 and going down above index 460, unless the first address is
    // already 0 or the last one the highest possible.
    const bool bWanted = bUpward ? nIndex < nRows && m_cDisassemblerLines.firstAddress() != 0
                                 : nIndex > m_cDisassemblerLines.count() - nRows
                                       && m_cDisassemblerLines.lastAddress() != ~quint64(0);
    // After a successful extension the cursor, label and actions are left to showAddress; in the
    // other cases they are updated here.
    if (!(bWanted && extendWindow(m_cDisassemblerLines.addressAfter(nGroup), bUpward, nRows))
        && m_cDisassemblerLines.count()) {
        m_nCurrentLine = in_nLine;
        updateAutoLabel(m_cDisassemblerLines.instructionSetFrom(nIndex));
        updateActions(nIndex);
    }
    quint64 nAddress = 0;
    m_cDisassemblerLines.firstAddressFrom(nGroup, &nAddress);
    selectMapping(nAddress);
    return bWanted;
}

// Moves the window on by keeping the lines next to in_nAddress and reading new ones beyond them,
// then puts the cursor back at its address and screen row. Returns false with the old lines in
// place when nothing can be kept or read.
bool DisassemblerView::extendWindow(quint64 in_nAddress, bool in_bBackward, int in_nRows)
{
    DisassemblerLines cKeep;
    quint64 nCursor = in_nAddress;
    int nOffset = 0;
    int nRow = 0;
    if (m_cDisassemblerLines.count()) {
        // Going forward, in_nAddress is the first address after the group, so the line is looked
        // up by the address just before it.
        const int nIndex = m_cDisassemblerLines.indexOf(in_bBackward ? in_nAddress : in_nAddress - 1, false);
        if (nIndex == -1)
            return false;
        quint64 nBase = in_nAddress;
        if (!in_bBackward)
            m_cDisassemblerLines.firstAddressFrom(nIndex, &nBase);
        // Going backward, the lines from the address to the end are kept. Going forward, about one
        // view of lines up to the address is kept and the older ones are dropped: index 470 with
        // 40 rows keeps from 431, or from the start of that line's group.
        const int nFrom = in_bBackward ? nIndex : nIndex - in_nRows + 1;
        const quint64 nEnd = nBase + m_cDisassemblerLines.lengthAt(nIndex);
        quint64 nLineAddress = 0;
        for (int j = m_cDisassemblerLines.groupStart(nFrom); j >= 0 && m_cDisassemblerLines.firstAddressFrom(j, &nLineAddress); ++j) {
            if (!in_bBackward && nLineAddress >= nEnd)
                break;
            cKeep.append(m_cDisassemblerLines.at(j));
        }
        if (!cKeep.count())
            return false;
        const int nCurrent = currentLine();
        nRow = nCurrent - scrollValue();
        const int nLine = nCurrent - 1;
        const int nGroup = nLine >= 0 ? m_cDisassemblerLines.groupStart(nLine) : -1;
        if (nGroup >= 0) {
            QTC_ASSERT(m_cDisassemblerLines.bound(in_nAddress), return false);
            QTC_ASSERT(m_cDisassemblerLines.firstAddressFrom(nGroup, &nCursor), return false);
            nOffset = nLine - 2 + (in_bBackward ? 0 : 1) - nGroup;
            QTC_ASSERT(m_cDisassemblerLines.bound(nCursor), return false);
        }
    }
    // A failed fetch leaves the window as it was, its lines still shown.
    const DisassemblerLines cOld = m_cDisassemblerLines;
    // Kept lines go in before the fetch when moving forward and after it when moving backward, so
    // that the lower addresses stay in front.
    m_cDisassemblerLines.clear();
    if (!in_bBackward)
        m_cDisassemblerLines.appendAll(cKeep);
    // A backward read from an address below 250 asks for 750 less that address, so 650 at address
    // 100; otherwise the count is 500.
    const uint nCount = in_bBackward && in_nAddress < quint64(s_nHalfWindow) ? uint(750 - in_nAddress) : uint(s_nWindow);
    if (!fetchDisassembler(m_cDisassemblerLines, in_nAddress, in_bBackward, nCount, cOld.count() > 0)) {
        m_cDisassemblerLines = cOld;
        return false;
    }
    if (in_bBackward)
        m_cDisassemblerLines.appendAll(cKeep);
    refreshContent();
    // Moving forward can drop the line the cursor was on. A line further down is then shown
    // instead: with 40 rows, the address after index 48, placed 8 rows from the top.
    if (!m_cDisassemblerLines.bound(nCursor) && !in_bBackward) {
        const int nRows = rowCount();
        nRow = int(std::floor(0.2 * nRows));
        nCursor = m_cDisassemblerLines.addressAfter(nRow + nRows);
        nOffset = 0;
    }
    if (m_cDisassemblerLines.bound(nCursor))
        showAddress(nCursor, nOffset, nRow);
    return true;
}

bool DisassemblerView::cursorAddress(quint64* out_pAddress) const
{
    return m_cDisassemblerLines.firstAddressFrom(currentLine() - 1, out_pAddress);
}

// While a menu choice is pending, commands act on the row that was clicked; otherwise they act on
// the cursor's line. False means that no address was found.
bool DisassemblerView::commandAddress(quint64* out_pAddress) const
{
    if (!m_bMenuRow)
        return cursorAddress(out_pAddress);
    *out_pAddress = m_nMenuAddress;
    return true;
}

// The command's line's last operand is proposed; an empty window proposes none.
void DisassemblerView::onBreakData()
{
    if (!isCurrent() || !m_pDebugManager || !m_pDebugManager->disassemblerAgent())
        return;
    // The clicked row is looked up again by address, as the lines may have moved since; if it is
    // gone, 0 is proposed.
    const int nLine = m_bMenuRow ? m_cDisassemblerLines.indexOf(m_nMenuAddress, false) : currentLine() - 1;
    const quint64 nAddress = nLine < 0 ? 0 : operandAddress(m_cDisassemblerLines.at(nLine).text);
    m_pDebugManager->disassemblerAgent()->addDataBreakpoint(nAddress);
}

void DisassemblerView::onCopy()
{
    if (!isCurrent())
        return;
    QString cText = m_pTextWidget->textCursor().selectedText();
    // Qt separates the lines of a selection with U+2029, which other programs would not take for a
    // line break.
    cText.replace(QChar(0x2029), QLatin1Char('\n'));
    QApplication::clipboard()->setText(cText);
}

// Runs in each view, whichever editor comes to the front. The text editor actions stay blocked as
// long as the current editor is a disassembler view of any core; for another editor, or none, they
// are released.
void DisassemblerView::onCurrentEditorChanged(Core::IEditor* in_pEditor)
{
    if (in_pEditor == this)
        updateActions(m_nCurrentLine - 1);
    blockTextEditorActions(qobject_cast<DisassemblerView*>(in_pEditor) != nullptr);
    if (m_pDebugManager)
        m_pDebugManager->setActionEnabled(DebugActions::BreakData,
                                          qobject_cast<DisassemblerView*>(in_pEditor) != nullptr);
}

void DisassemblerView::onEditorAboutToClose(Core::IEditor* in_pEditor)
{
    if (in_pEditor != this)
        return;
    connectEditorSignals(false);
    m_pTextWidget->viewport()->removeEventFilter(this);
    // The closing view's tool bar and slider act no more; a slider held at an end stops scrolling.
    for (QObject* pWidget : {static_cast<QObject*>(m_pScrollBar), static_cast<QObject*>(m_pInstructionSets),
                             static_cast<QObject*>(m_pMixedMode)})
        if (pWidget)
            disconnect(pWidget, nullptr, this, nullptr);
    m_pScrollBar = nullptr;
    m_pInstructionSets = nullptr;
    m_pMixedMode = nullptr;
    m_bSliderPressed = false;
    // With m_pScrollBar now null, a change of settings would make createWidgets build a second set
    // of widgets in the closing view.
    if (TextEditor::TextEditorSettings* pSettings = TextEditor::TextEditorSettings::instance())
        disconnect(pSettings, &TextEditor::TextEditorSettings::displaySettingsChanged, this,
                   &DisassemblerView::onDisplaySettingsChanged);
    Core::EditorManager::cutForwardNavigationHistory();
}

void DisassemblerView::onDisplaySettingsChanged(const TextEditor::DisplaySettings&)
{
    // Another font or line height changes the number of rows, and so the slider's page step.
    createWidgets();
}

// The menu's commands act on the row under the pointer, their states set for it; the menu's own loop may
// change the lines meanwhile, so the row is kept as its address.
void DisassemblerView::onShowContextMenu(const QPoint& in_cWidgetPos)
{
    if (!m_pContextMenu)
        return;
    const int nRow = m_pTextWidget->cursorForPosition(in_cWidgetPos).blockNumber();
    // A message has no rows to act on, even though older lines may still be held behind it.
    m_bMenuRow = m_pTextWidget->isEnabled() && m_cDisassemblerLines.firstAddressFrom(nRow, &m_nMenuAddress);
    if (m_bMenuRow)
        updateActions(nRow);
    // popup returns at once, so the row lives on in members until onContextMenuHidden clears it.
    m_pContextMenu->popup(QCursor::pos());
}

// A command chosen in the menu runs right after the menu hides: the row is forgotten after that.
void DisassemblerView::onContextMenuHidden()
{
    QTimer::singleShot(0, this, [this] {
        // The menu may have been opened again before the timer fires; the stored row then belongs
        // to the new request and is kept.
        if (m_pContextMenu && m_pContextMenu->isVisible())
            return;
        m_bMenuRow = false;
        if (m_pDebugManager)
            updateActions(m_nCurrentLine - 1);
    });
}

void DisassemblerView::onSymbolsChanged(QString in_cCoreName, bool)
{
    // updateInstructionSets comes last because it changes the chooser, which must not happen for
    // another core or one being taken down. Symbol changes that leave the chooser looking the same
    // end here.
    if (in_cCoreName.toStdString() != m_cCoreName || !coreAttached() || !updateInstructionSets())
        return;
    m_pInstructionSets->setCurrentIndex(0);
    resetLines();
    setLocation(m_cLocation, false);
    reloadAtCursor();
}

// Reads more lines when the cursor nears an edge, keeps it within the view's margins, and then
// lets the variable views, actions and context help follow it.
void DisassemblerView::onCursorPositionChanged()
{
    if (!m_pDebugManager || !m_cDisassemblerLines.count())
        return;
    const int nValue = scrollValue();
    const int nLine = currentLine();
    quint64 nTop = 0;
    int nOffset = 0;
    // The top line is remembered by address and by its offset within its group, since an extension
    // gives the lines new numbers.
    if (m_cDisassemblerLines.firstAddressFrom(nValue, &nTop))
        nOffset = nValue - m_cDisassemblerLines.groupStart(nValue);
    if (ensureLine(nLine)) {
        connectEditorSignals(false);
        setScrollValue(m_cDisassemblerLines.indexOf(nTop, false) + 1 + nOffset);
    } else {
        connectEditorSignals(false);
        const int nRows = rowCount();
        const int nNow = scrollValue();
        if (nLine >= nNow + int(std::floor(0.8 * nRows)))
            setScrollValue(nLine - int(std::floor(0.8 * nRows)));
        if (nLine <= nNow + int(std::floor(0.2 * nRows)))
            setScrollValue(nLine - int(std::floor(0.2 * nRows)));
    }
    connectEditorSignals(true);
    CoreServices* pServices = services();
    const std::string& cCore = m_cLocation.core;
    if (pServices && pServices->isCoreActive(cCore) && !pServices->isCoreRunning(cCore)
        && pServices->trackVariablesFully()) {
        if (Morvanth::Debugger::VariableManager* pVariables = pServices->variableManager())
            pVariables->flushUpdate(QString::fromStdString(cCore));
        selectWordsAtCursor(false);
    }
    updateActions(m_nCurrentLine - 1);
    m_pDebugManager->setContextHelpAt(this, m_pTextWidget, m_pTextWidget->textCursor().position());
}

// The word at or before the cursor, with all the words after it on its line, are looked for in the variable
// views.
void DisassemblerView::selectWordsAtCursor(bool in_bAll)
{
    // For a line reading add r0, r1 with the cursor in r0, the request is r0|r1 with in_bAll set,
    // and r0 without it. Nothing is asked for at the very start of the text.
    QTC_ASSERT(m_pDebugManager, return);
    CoreServices* pServices = services();
    const QTextDocument* pText = m_pTextWidget->document();
    int nPosition = m_pTextWidget->textCursor().position();
    if (!pServices || nPosition == 0)
        return;
    const auto isWord = [pText](int in_nAt) { return pText->characterAt(in_nAt).isLetterOrNumber(); };
    // First goes back to the nearest letter or digit, then to the start of that word. From a
    // line's beginning this can pass into the line above.
    while (nPosition > 0 && !isWord(nPosition))
        --nPosition;
    while (nPosition > 0 && isWord(nPosition - 1))
        --nPosition;
    QStringList cWords;
    QString cWord;
    for (QChar c = pText->characterAt(nPosition); !c.isNull() && c != QChar::ParagraphSeparator;
         c = pText->characterAt(++nPosition)) {
        if (c.isLetterOrNumber()) {
            cWord += c;
            continue;
        }
        if (!cWord.isEmpty())
            cWords << cWord;
        cWord.clear();
        if (!in_bAll && !cWords.isEmpty())
            break;
    }
    // A word that ends with the line has no character after it to close it in the loop, so it is
    // added here.
    if (!cWord.isEmpty() && (in_bAll || cWords.isEmpty()))
        cWords << cWord;
    if (!cWords.isEmpty())
        pServices->requestSelectByName(m_cCoreName, cWords.join(QLatin1Char('|')).toStdString(), false);
}

void DisassemblerView::onFocusIn()
{
    // Waits for the next turn of the event loop, so that the block comes after whatever else
    // reacts to the focus change now.
    QTimer::singleShot(0, this, &DisassemblerView::onFocusInDelayed);
}

void DisassemblerView::onFocusInDelayed()
{
    blockTextEditorActions(true);
}

void DisassemblerView::onGoTo()
{
    quint64 nAddress = 0;
    if (!isCurrent() || !m_pDebugManager || !commandAddress(&nAddress))
        return;
    Vrn::Debugger::AddressDialog cDialog(Core::ICore::mainWindow());
    cDialog.setAddressWidth(services() ? services()->addressPadding(m_cCoreName, true) : 8);
    cDialog.setAddress(nAddress);
    // The dialog runs its own event loop, during which this view can be closed and deleted. The
    // core name is copied beforehand, and the guard is checked before any member is used again.
    const std::string cCore = m_cCoreName;
    QPointer<DisassemblerView> pGuard(this);
    if (cDialog.exec() != QDialog::Accepted || !pGuard)
        return;
    setLocation(Vrn::Debugger::CoreLocation(cCore, cDialog.address()), true);
}

void DisassemblerView::onMappedIndexChanged(int in_nIndex)
{
    const quint64 nData = m_pMappedRegions->itemData(in_nIndex).toULongLong();
    // The Unmapped row leads nowhere, so the chooser goes back to the region of the remembered
    // location.
    if (nData == ~quint64(0) || m_pMappedRegions->itemData(in_nIndex).toLongLong() == -1) {
        selectMapping(m_cLocation.address);
        return;
    }
    // The upper half of the data is the region's start: 0x00001000000011ff goes to 0x1000.
    setLocation(Vrn::Debugger::CoreLocation(m_cCoreName, nData >> 32), true);
}

void DisassemblerView::onRunTo()
{
    quint64 nAddress = 0;
    QTC_ASSERT(m_pDebugManager, return);
    if (!isCurrent() || !commandAddress(&nAddress))
        return;
    if (auto* pEngine = m_pDebugManager->debugEngine())
        pEngine->runToAddress(m_cCoreName, nAddress);
}

void DisassemblerView::onSetPC()
{
    quint64 nAddress = 0;
    if (!isCurrent() || !m_pDebugManager || !commandAddress(&nAddress))
        return;
    if (auto* pEngine = m_pDebugManager->debugEngine())
        pEngine->setProgramLocation(m_cCoreName, nAddress);
}

void DisassemblerView::onShowLocation()
{
    if (isCurrent() && services())
        services()->showLocation(m_cCoreName, false);
}

void DisassemblerView::onShowSource()
{
    quint64 nAddress = 0;
    if (!isCurrent() || !services() || !commandAddress(&nAddress))
        return;
    const void* pAddress = DisassemblyReader(services(), m_cCoreName).createProgramAddress(nAddress);
    if (!pAddress)
        return;
    services()->requestSourceFileByAddress(m_cCoreName, pAddress, true);
    // The request can run other code that ends the session, so the services are asked for again
    // before the address is given back.
    if (services())
        services()->freeAddress(m_cCoreName, &pAddress);
}

void DisassemblerView::onScrollMoved(int in_nValue)
{
    const QScrollBar* pOwn = m_pTextWidget->verticalScrollBar();
    const int nRows = rowCount();
    if (pOwn->minimum() + int(std::floor(0.2 * nRows)) >= in_nValue)
        ensureLine(pOwn->minimum() + int(std::floor(0.2 * nRows)));
    if (in_nValue >= pOwn->maximum() - int(std::floor(0.8 * nRows)))
        ensureLine(pOwn->maximum() - int(std::floor(0.8 * nRows)) + pOwn->pageStep());
}

// While the slider is held, its value is a displacement from the scroll position at the time of
// pressing.
void DisassemblerView::onSliderPressed()
{
    m_bSliderPressed = true;
    m_nScrollBase = scrollValue();
}

void DisassemblerView::onSliderReleased()
{
    m_bSliderPressed = false;
    if (!m_pScrollBar)
        return;
    // The displacement goes into the base and the slider springs back: base 100 and slider 15
    // leave base 115 and slider 0. The blocker keeps that return from scrolling the text back.
    m_nScrollBase += m_pScrollBar->value();
    const QSignalBlocker cBlock(m_pScrollBar);
    m_pScrollBar->setValue(0);
}

// Handles two kinds of movement. A wheel turn or arrow click is added to the base at once and the
// slider returns to 0; a held slider keeps its displacement, and at either end it starts the
// continuous scrolling of onTriggerScroll.
void DisassemblerView::onSliderValueChanged(int in_nValue)
{
    if (!m_pScrollBar)
        return;
    setScrollValue(m_nScrollBase + in_nValue);
    if (!m_bSliderPressed) {
        m_nScrollBase += in_nValue;
        const QSignalBlocker cBlock(m_pScrollBar);
        m_pScrollBar->setValue(0);
    } else if (in_nValue <= m_pScrollBar->minimum() || in_nValue >= m_pScrollBar->maximum()) {
        QTimer::singleShot(0, this, &DisassemblerView::onTriggerScroll);
    }
}

// Moves the base one line in the slider's direction and hands the same value on again. As long as
// the slider is held at its end, that call sets the next timer; letting go or pulling back ends
// the chain.
void DisassemblerView::onTriggerScroll()
{
    if (!m_bSliderPressed || !m_pScrollBar)
        return;
    m_nScrollBase += m_pScrollBar->value() <= 0 ? -1 : 1;
    onSliderValueChanged(m_pScrollBar->value());
}

void DisassemblerView::onCoreState(QString in_cName, int in_nState)
{
    if (!m_cCoreName.empty() && in_cName.toStdString() == m_cCoreName && in_nState == Morvanth::Debugger::Unpowered)
        showMessage(tr("Connection to this core has been lost\n - if you've started debugging it will reappear shortly"));
}

void DisassemblerView::onDeviceDisconnected()
{
    // Concerns the whole device, so there is no check for a core here, unlike in onCoreState.
    showMessage(tr("Connection to the device has been lost\n- check your transport, adapter and device"));
}

void DisassemblerView::onMixedModeChanged(int in_nItem)
{
    // The new mode has to be stored before the reload, whose fetch passes it on.
    m_bMixedMode = in_nItem != 0;
    reloadAtCursor();
}

// The chosen row is not needed as an argument, because fetchDisassembler reads it from the
// chooser. The address is taken from the start of the cursor's group before the reset discards the
// lines.
void DisassemblerView::onSelectInstructionSet(int)
{
    quint64 nAddress = 0;
    const int nLine = currentLine();
    const bool bFound = nLine >= 1
                        && m_cDisassemblerLines.firstAddressFrom(m_cDisassemblerLines.groupStart(nLine - 1), &nAddress);
    resetLines();
    setLocation(bFound ? Vrn::Debugger::CoreLocation(m_cCoreName, nAddress) : m_cLocation, false);
}

// Finds the last run of at least three hex digits or x characters by shortening the text from its
// end, so a closing bracket after the number does not matter. A run that starts the text is passed
// over, as it is no operand. The result is 0 if there is none or it cannot be read as a number.
quint64 DisassemblerView::operandAddress(const QString& in_cText)
{
    static const QRegularExpression s_cRun(QStringLiteral("[0-9a-fA-FxX]{3,}$"));
    for (int nEnd = in_cText.size(); nEnd > 0; --nEnd) {
        const QRegularExpressionMatch cMatch = s_cRun.match(in_cText.left(nEnd));
        if (!cMatch.hasMatch() || cMatch.capturedStart() == 0)
            continue;
        const QString cRun = cMatch.captured();
        bool bOk = false;
        // Decimal is tried first: 1000 gives 1000 and not 0x1000. A text such as 0x8000 or 80fc
        // fails as decimal and is read as hex, with or without the prefix.
        const quint64 nDecimal = cRun.toULongLong(&bOk, 10);
        if (bOk && nDecimal)
            return nDecimal;
        const quint64 nHex = cRun.toULongLong(&bOk, 16);
        return bOk ? nHex : 0;
    }
    return 0;
}

} // namespace Morvanth::Vrn::Editors
