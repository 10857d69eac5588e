/*
 * Builds the IDE's main window and ties its parts together: menus and actions, the splitter with
 * the modes above the output panes, the locator and the Edit mode. The constructor's order
 * matters, as later steps look up what earlier ones registered. Afterwards signals drive it:
 * editor changes refresh the file actions and the title, and closing asks, saves and then quits. A
 * window without a restored geometry is fitted to the screen once its frame is known.
 */
#include "coreplugin/internal/MainWindow.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/EditorManagerPlaceHolder.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/ILocatorFilter.h"
#include "coreplugin/IMode.h"
#include "coreplugin/IWizardFactory.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/OutputPanePlaceHolder.h"
#include "coreplugin/internal/MessageOutputPane.h"
#include "coreplugin/internal/ModeWidget.h"
#include "coreplugin/internal/OptionsDialog.h"
#include "coreplugin/internal/OutputPaneArea.h"

#include "extensionsystem/PluginManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QWindow>

#include <algorithm>

namespace Core {
namespace Internal {

namespace {

const char g_cGeometryKey[] = "MainWindow/Geometry";

} // namespace

MainWindow::MainWindow(QWidget* in_pParent)
    : QMainWindow(in_pParent), m_pModeWidget(new ModeWidget), m_pMessagePane(new MessageOutputPane(this))
{
    setWindowTitle(tr("Zelk IDE"));
    setWindowModified(false);
    // Set first, because code such as StatusBarManager asks ICore for the window and does nothing
    // without one.
    ICore::setMainWindow(this);
    ActionManager::instance()->setParent(this);
    // Menus come before actions: createActions() fetches the containers by id and adds to their
    // groups.
    createMenus();
    createActions();
    ExtensionSystem::PluginManager::addObject(m_pMessagePane);
    auto* pSplitter = new QSplitter(Qt::Vertical, this);
    pSplitter->addWidget(m_pModeWidget);
    auto* pPanes = new OutputPaneArea;
    pSplitter->addWidget(pPanes);
    OutputPanePlaceHolder::setDefaultPlace(pPanes, pSplitter);
    // The modes take three parts of extra height and the panes one, the same ratio as the starting
    // sizes of 600 and 200.
    pSplitter->setStretchFactor(0, 3);
    pSplitter->setStretchFactor(1, 1);
    pSplitter->setSizes({600, 200});
    setCentralWidget(pSplitter);
    statusBar();
    // The mode bar is handed over before createEditMode() makes and activates the first mode.
    ModeManager::instance()->setModeWidget(m_pModeWidget);
    createEditMode();
    // The first size is bounded by the screen: on a small one the window's right side and status bar
    // would lie outside it.
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const QSize cSize(1280, 800);
    // boundedTo() takes the smaller value of each side: with 1366 x 728 available, the window
    // starts at 1280 x 728.
    resize(pScreen ? cSize.boundedTo(pScreen->availableGeometry().size()) : cSize);
    // Kept for fitIntoScreen(), which leaves the window alone if its size has changed since. With
    // no stored geometry restoreGeometry() returns false, so m_bPlaced stays false and the fitting
    // takes place.
    m_cStartSize = size();
    // The size, place and maximized state of the last Exit.
    m_bPlaced = restoreGeometry(ICore::settings()->value(QLatin1String(g_cGeometryKey)).toByteArray());
}

MainWindow::~MainWindow()
{
    // Undoes the constructor's addObject(). The body runs before QObject deletes the window's
    // children, so the widgets still exist here.
    ExtensionSystem::PluginManager::removeObject(m_pMessagePane);
    // The mode was made without a parent, so the window has to delete it.
    delete m_pEditMode;
}

void MainWindow::createMenus()
{
    ActionContainer* pBar = ActionManager::createMenuBar(Constants::MENU_BAR);
    setMenuBar(pBar->menuBar());
    using namespace Constants;
    pBar->addMenu(createMenu(M_FILE, tr("&File"), {G_FILE_OPEN, G_FILE_PROJECT, G_FILE_SAVE, G_FILE_PRINT, G_FILE_OTHER}));
    ActionContainer* pEdit = createMenu(M_EDIT, tr("&Edit"), {G_EDIT_OTHER});
    pBar->addMenu(pEdit);
    ActionContainer* pAdvanced = createMenu(M_EDIT_ADVANCED, tr("&Advanced"), {});
    pEdit->addMenu(pAdvanced, G_EDIT_OTHER);
    // The submenu is offered only while it has an entry to show.
    QMenu* pAdvancedMenu = pAdvanced->menu();
    // Checked each time Edit opens, as entries can come, go or be hidden in between. An empty
    // submenu, or one with just separators and hidden actions, is left out. The submenu is the
    // context, so the connection ends with it.
    connect(pEdit->menu(), &QMenu::aboutToShow, pAdvancedMenu, [pAdvancedMenu] {
        const QList<QAction*> cActions = pAdvancedMenu->actions();
        pAdvancedMenu->menuAction()->setVisible(std::any_of(cActions.cbegin(), cActions.cend(), [](const QAction* in_pAction) {
            return in_pAction->isVisible() && !in_pAction->isSeparator();
        }));
    });
    pBar->addMenu(createMenu(M_BUILD, tr("&Build"), {G_BUILD_RUN}));
    pBar->addMenu(createMenu(M_DEBUG, tr("&Debug"), {G_DEBUG_GENERAL}));
    pBar->addMenu(createMenu(M_TOOLS, tr("&Tools"), {G_TOOLS_OPTIONS}));
    ActionContainer* pWindow = createMenu(M_WINDOW, tr("&Window"), {G_WINDOW_VIEWS, G_WINDOW_OTHER});
    pBar->addMenu(pWindow);
    pWindow->addMenu(createMenu(M_WINDOW_VIEWS, tr("&Views"), {}), G_WINDOW_VIEWS);
    pBar->addMenu(createMenu(M_HELP, tr("&Help"), {G_HELP_HELP, G_HELP_ABOUT}));
}

// Later addAction() and addMenu() calls name these groups, so a menu has to list a group here
// before anything is put into it. File, for example, lists G_FILE_SAVE, which addFileAction()
// uses.
ActionContainer* MainWindow::createMenu(const char* in_pId, const QString& in_cTitle, const QList<const char*>& in_cGroups)
{
    ActionContainer* pContainer = ActionManager::createMenu(in_pId);
    pContainer->menu()->setTitle(in_cTitle);
    for (const char* pGroup : in_cGroups)
        pContainer->appendGroup(pGroup);
    return pContainer;
}

void MainWindow::createActions()
{
    createFileActions();
    createEditActions();
    auto* pExit = new QAction(tr("E&xit"), this);
    // Exit goes through close(), so closeEvent() gets its chance to ask and to refuse.
    connect(pExit, &QAction::triggered, this, &QMainWindow::close);
    Command* pCommand = ActionManager::registerAction(pExit, Constants::EXIT);
    pCommand->setDefaultKeySequence(QKeySequence::Quit);
    ActionManager::actionContainer(Constants::M_FILE)->addAction(pCommand, Constants::G_FILE_OTHER);

    auto* pOptions = new QAction(tr("&Options..."), this);
    connect(pOptions, &QAction::triggered, this, &MainWindow::onOptions);
    pCommand = ActionManager::registerAction(pOptions, Constants::OPTIONS);
    ActionManager::actionContainer(Constants::M_TOOLS)->addAction(pCommand, Constants::G_TOOLS_OPTIONS);
    createHelpActions();
}

// Contents lists the registered help; F1 shows the help of the focused editor or view.
void MainWindow::createHelpActions()
{
    ActionContainer* pMenu = ActionManager::actionContainer(Constants::M_HELP);
    auto* pContents = new QAction(tr("Contents"), this);
    connect(pContents, &QAction::triggered, this, [] { HelpManager::showContents(); });
    pMenu->addAction(ActionManager::registerAction(pContents, "Help.Contents"), Constants::G_HELP_HELP);
    auto* pHelp = new QAction(tr("Context Help"), this);
    connect(pHelp, &QAction::triggered, this, [] { HelpManager::showContextHelp(); });
    Command* pCommand = ActionManager::registerAction(pHelp, "QtCreator.ContextHelp");
    pCommand->setDefaultKeySequence(QKeySequence::HelpContents);
    pMenu->addAction(pCommand, Constants::G_HELP_HELP);
}

void MainWindow::createFileActions()
{
    auto* pNew = new QAction(tr("&New File or Project..."), this);
    connect(pNew, &QAction::triggered, this, [] {
        ICore::showNewItemDialog(tr("New File or Project"), IWizardFactory::allWizardFactories());
    });
    Command* pNewCommand = ActionManager::registerAction(pNew, Constants::NEW);
    pNewCommand->setDefaultKeySequence(QKeySequence::New);
    ActionManager::actionContainer(Constants::M_FILE)->addAction(pNewCommand, Constants::G_FILE_OPEN);
    m_pSave = addFileAction(tr("&Save"), Constants::SAVE, QKeySequence::Save, [] { EditorManager::saveDocument(); });
    m_pSaveAs = addFileAction(tr("Save &As..."), Constants::SAVEAS, QKeySequence::SaveAs,
                              [] { EditorManager::saveDocumentAs(); });
    m_pSaveAll = addFileAction(tr("Save A&ll"), Constants::SAVEALL, QKeySequence(),
                               [] { EditorManager::saveAllDocuments(); });
    m_pClose = addFileAction(tr("&Close"), Constants::CLOSE, QKeySequence::Close, [] { EditorManager::closeEditor(); });
    EditorManager* pEditors = EditorManager::instance();
    // Connected after the four actions exist, because updateFileActions() uses their pointers
    // unchecked.
    connect(pEditors, &EditorManager::currentEditorChanged, this, &MainWindow::updateFileActions);
    connect(pEditors, &EditorManager::editorStateChanged, this, &MainWindow::updateFileActions);
    connect(pEditors, &EditorManager::editorsClosed, this, &MainWindow::updateFileActions);
    // Sets the starting state: with no current editor, Save, Save As and Close are disabled.
    updateFileActions();
}

// Registers a File menu action in the save group and returns it, so that updateFileActions() can
// change its text and state.
QAction* MainWindow::addFileAction(const QString& in_cText, const char* in_pId, const QKeySequence& in_cKeys,
                                   const std::function<void()>& in_cTrigger)
{
    auto* pAction = new QAction(in_cText, this);
    connect(pAction, &QAction::triggered, this, in_cTrigger);
    Command* pCommand = ActionManager::registerAction(pAction, in_pId);
    // Save All passes an empty sequence and so gets no default shortcut.
    if (!in_cKeys.isEmpty())
        pCommand->setDefaultKeySequence(in_cKeys);
    ActionManager::actionContainer(Constants::M_FILE)->addAction(pCommand, Constants::G_FILE_SAVE);
    return pAction;
}

// The title names the current editor's document, marked while it is modified.
void MainWindow::updateFileActions()
{
    IEditor* pEditor = EditorManager::currentEditor();
    IDocument* pDocument = pEditor ? pEditor->document() : nullptr;
    // An empty name stands for no editor, no document or a document without a name; all three get
    // the plain texts below.
    const QString cName = pDocument ? pDocument->displayName() : QString();
    m_pSave->setEnabled(pDocument && pDocument->isModified());
    m_pSave->setText(cName.isEmpty() ? tr("&Save") : tr("&Save \"%1\"").arg(cName));
    m_pSaveAs->setEnabled(pDocument && pDocument->isSaveAsAllowed());
    // Looks at all documents, so Save All can be enabled while Save is not.
    m_pSaveAll->setEnabled(!DocumentManager::modifiedDocuments().isEmpty());
    m_pClose->setEnabled(pEditor);
    m_pClose->setText(cName.isEmpty() ? tr("&Close") : tr("&Close \"%1\"").arg(cName));
    // Qt replaces [*] with a modified mark while the window is flagged as modified and with
    // nothing otherwise. The title is set before the flag because Qt expects the placeholder to be
    // there when the flag goes on.
    setWindowTitle(cName.isEmpty() ? tr("Zelk IDE") : tr("%1[*] - Zelk IDE").arg(cName));
    setWindowModified(pDocument && pDocument->isModified());
}

// The Edit mode shows the editor area, one tab per open editor; other modes may show it too.
void MainWindow::createEditMode()
{
    auto* pEditorArea = new QTabWidget;
    pEditorArea->setObjectName(QStringLiteral("EditorArea"));
    pEditorArea->setDocumentMode(true);
    EditorManager::setEditorArea(pEditorArea);
    auto* pPlace = new EditorManagerPlaceHolder(Constants::MODE_EDIT);
    pPlace->layout()->addWidget(pEditorArea);
    EditorManagerPlaceHolder::setDefaultPlace(pPlace);
    m_pEditMode = new IMode;
    m_pEditMode->setId(Constants::MODE_EDIT);
    m_pEditMode->setDisplayName(tr("Edit"));
    m_pEditMode->setPriority(90);
    m_pEditMode->setNavigationSideBar(true);
    m_pEditMode->setWidget(pPlace);
    // activateMode() finds a mode by its id and ignores an unknown one, so setId() has to come
    // before this.
    ModeManager::activateMode(Constants::MODE_EDIT);
}

void MainWindow::closeEvent(QCloseEvent* in_pEvent)
{
    // The listeners are asked first; if one refuses, no save question appears. A refusal at either
    // step keeps the window open with its editors untouched.
    if (!ICore::askPreCloseListeners() || !DocumentManager::saveAllModifiedDocuments()) {
        in_pEvent->ignore();
        return;
    }
    // Decided: the editors go now, so that nothing asks again while the IDE shuts down.
    emit ICore::instance()->windowAboutToClose();
    // Comes after windowAboutToClose, so its listeners still find the editors open.
    EditorManager::closeAllEditors(false);
    ICore::settings()->setValue(QLatin1String(g_cGeometryKey), saveGeometry());
    in_pEvent->accept();
    // Closing this window alone would not end the event loop while another top-level window is
    // open.
    QCoreApplication::quit();
}

// Expose events go to the native window, not to this widget, so a filter on windowHandle() is
// needed; the handle exists once the window is shown. A repeated show adds no second filter, since
// Qt moves one already installed.
void MainWindow::showEvent(QShowEvent* in_pEvent)
{
    QMainWindow::showEvent(in_pEvent);
    if (!m_bPlaced && windowHandle())
        windowHandle()->installEventFilter(this);
}

// Tries the fitting at each Expose until fitIntoScreen() sets m_bPlaced. The event is passed on in
// either case, so painting goes ahead.
bool MainWindow::eventFilter(QObject* in_pObject, QEvent* in_pEvent)
{
    if (in_pObject == windowHandle() && in_pEvent->type() == QEvent::Expose && !m_bPlaced && isVisible())
        fitIntoScreen();
    return QMainWindow::eventFilter(in_pObject, in_pEvent);
}

void MainWindow::fitIntoScreen()
{
    const QRect cFrame = frameGeometry();
    // Until the window system adds its frame, both rectangles are equal and the frame's size is
    // unknown. Returning with m_bPlaced still false keeps the filter for the next Expose. A
    // maximized or full-screen window may have no frame, so it is not waited for.
    if (cFrame == geometry() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return; // not framed yet
    // From here on the fitting is over, whether or not the window is moved, so later moves by the
    // user are not undone.
    m_bPlaced = true;
    windowHandle()->removeEventFilter(this);
    const QRect cScreen = screen()->availableGeometry();
    if (isMaximized() || isFullScreen() || cScreen.contains(cFrame) || size() != m_cStartSize)
        return;
    // resize() sets the size without the frame, so the frame's share is taken off first. With 1280
    // x 800 available and a frame adding 2 x 30, a 1280 x 800 window becomes 1278 x 770 and fills
    // the area exactly.
    resize(size().boundedTo(cScreen.size() - (cFrame.size() - size())));
    // move() places the frame's corner, so the title bar stays on the screen.
    move(cScreen.topLeft());
}

void MainWindow::onOptions()
{
    OptionsDialog cDialog(this);
    cDialog.exec();
}

// ---- edit commands and the locator

void MainWindow::createEditActions()
{
    ActionContainer* pEdit = ActionManager::actionContainer(Constants::M_EDIT);
    auto* pCopy = new QAction(tr("&Copy"), this);
    connect(pCopy, &QAction::triggered, this, [] {
        QWidget* pTarget = QApplication::focusWidget();
        // Any widget with a copy() slot will do, found by name through its meta object. If the
        // focused one has none, the current editor's widget is tried, and it is checked again
        // below because it may lack the slot too.
        if (!pTarget || pTarget->metaObject()->indexOfSlot("copy()") == -1)
            pTarget = EditorManager::currentEditor() ? EditorManager::currentEditor()->widget() : nullptr;
        if (pTarget && pTarget->metaObject()->indexOfSlot("copy()") != -1)
            QMetaObject::invokeMethod(pTarget, "copy");
    });
    Command* pCommand = ActionManager::registerAction(pCopy, Constants::COPY);
    pCommand->setDefaultKeySequence(QKeySequence::Copy);
    pEdit->addAction(pCommand, Constants::G_EDIT_OTHER);

    auto* pGoto = new QAction(tr("&Go to Line..."), this);
    connect(pGoto, &QAction::triggered, this, [this] {
        IEditor* pEditor = EditorManager::currentEditor();
        if (!pEditor)
            return;
        bool bOk = false;
        // Lines count from 1 here; qMax() lets an editor that reports 0 start the dialog at 1.
        const int nLine = QInputDialog::getInt(this, tr("Go to Line"), tr("Line:"), qMax(1, pEditor->currentLine()), 1,
                                               INT_MAX, 1, &bOk);
        // The dialog's loop may have closed the editor.
        if (!bOk || EditorManager::currentEditor() != pEditor)
            return;
        pEditor->gotoLine(nLine);
        // The keys go on to the editor, wherever they went before.
        if (QWidget* pWidget = pEditor->widget())
            pWidget->setFocus(Qt::ShortcutFocusReason);
    });
    pCommand = ActionManager::registerAction(pGoto, Constants::GOTO);
    pCommand->setDefaultKeySequence(QKeySequence(tr("Ctrl+L")));
    pEdit->addAction(pCommand, Constants::G_EDIT_OTHER);

    m_pLocator = new QLineEdit(this);
    m_pLocator->setObjectName(QStringLiteral("Locator"));
    m_pLocator->setPlaceholderText(tr("Type to locate (Ctrl+K)"));
    m_pLocator->setClearButtonEnabled(true);
    connect(m_pLocator, &QLineEdit::returnPressed, this, &MainWindow::onLocatorEntered);
    statusBar()->addWidget(m_pLocator);
    auto* pLocate = new QAction(tr("Locate..."), this);
    connect(pLocate, &QAction::triggered, m_pLocator, [this] {
        m_pLocator->setFocus();
        m_pLocator->selectAll();
    });
    pCommand = ActionManager::registerAction(pLocate, "QtCreator.Locate");
    pCommand->setDefaultKeySequence(QKeySequence(tr("Ctrl+K")));
    // The action is in no menu, and a shortcut works only for an action that belongs to a widget,
    // so the window takes it.
    addAction(pLocate);
}

void MainWindow::onLocatorEntered()
{
    QString cEntry;
    // filterFor() picks the filter from the typed text and fills cEntry, which accept() then gets.
    // The text is cleared only on success, so an entry that was not accepted stays for the user to
    // correct.
    ILocatorFilter* pFilter = ILocatorFilter::filterFor(m_pLocator->text(), &cEntry);
    if (pFilter && pFilter->accept(cEntry))
        m_pLocator->clear();
}

} // namespace Internal
} // namespace Core
