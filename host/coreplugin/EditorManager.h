#pragma once

#include "coreplugin/Id.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QTabWidget;
class QWidget;

namespace Core {

class DocumentModel;
class IDocument;
class IEditor;

namespace Internal {
class MainWindow;
}

// Opens files in editors, one editor per file, shown as tabs of the Edit mode's editor area when there is
// a main window. Created on first use and never deleted; used on the GUI thread.
class EditorManager : public QObject
{
    Q_OBJECT

public:
    static EditorManager* instance();

    // Opens the file, or brings its editor to the front when it is open already. The editor comes from
    // the factory with the id, else the first factory for the file's MIME type, else the plain text
    // editor's factory ("text/plain"). Null, after telling the user, when the file cannot be opened.
    static IEditor* openEditor(const QString& in_cFileName, Id in_cEditorId = Id());
    enum OpenEditorFlag { NoFlags = 0, DoNotSwitchToEditMode = 1, DoNotMakeVisible = 4 };
    // As openEditor; with DoNotMakeVisible the editor is opened (or found) without being brought to the
    // front, made current or switching modes.
    static IEditor* openEditor(const QString& in_cFileName, Id in_cEditorId, int in_nFlags);
    // As openEditor, then the editor goes to the line (from 1) and column (from 0), the line centred.
    static IEditor* openEditorAt(const QString& in_cFileName, int in_nLine, int in_nColumn = 0,
                                 Id in_cEditorId = Id(), int in_nFlags = NoFlags);
    // Brings an open editor to the front and makes it the current one; with DoNotSwitchToEditMode the mode
    // stays as it is.
    static void activateEditor(IEditor* in_pEditor, int in_nFlags = NoFlags);
    // A new editor of the factory with the id, for contents that are no file, titled in_cTitle and shown
    // like a file's editor. Null when no factory has the id.
    static IEditor* openEditorWithContents(Id in_cEditorId, const QString& in_cTitle);
    static IEditor* currentEditor();
    static QList<IEditor*> visibleEditors();
    // Closes every editor; asks first about modified documents when told to. False when the user cancelled.
    static bool closeAllEditors(bool in_bAskAboutModifiedEditors = true);
    // Closes one editor (the current one when none is named), asking first when its document is modified.
    // False when the user cancelled or its document could not be saved.
    static bool closeEditor(IEditor* in_pEditor = nullptr, bool in_bAskAboutModifiedEditors = true);
    // Saves the editor's document (the current one when none is named); false when nothing was saved.
    static bool saveDocument(IEditor* in_pEditor = nullptr);
    // Asks for a new file name in a file dialog and saves the document there; false when cancelled or failed.
    static bool saveDocumentAs(IEditor* in_pEditor = nullptr);
    // Saves every modified document; false when one could not be saved.
    static bool saveAllDocuments();
    // The text of an editor's tab: the document's name, with '*' while it is modified.
    static QString tabText(const IEditor* in_pEditor);
    // The one editor area (a tab per open editor); null before the main window made it.
    static QWidget* editorArea();

    // Several editors on one document: a new editor on the editor's document (a split), shown and made
    // current; null when the editor cannot be duplicated. Closing one of them keeps the document open
    // without asking; the editor that holds the keyboard focus is the current one.
    static IEditor* duplicateEditor(IEditor* in_pEditor);
    // Contents that are no file: a non-empty unique id brings the open editor made with it to the front
    // instead of a new one; the contents go to a new editor's document.
    static IEditor* openEditorWithContents(Id in_cEditorId, const QString& in_cTitle, const QByteArray& in_cContents,
                                           const QString& in_cUniqueId, int in_nFlags = NoFlags);
    // Activates the document's first open editor; false when none shows it.
    static bool activateEditorForDocument(IDocument* in_pDocument, int in_nFlags = NoFlags);
    // Back and forward through the editors made current, the closed ones skipped.
    static bool goBackInNavigationHistory();
    static bool goForwardInNavigationHistory();
    static bool canGoForwardInNavigationHistory();
    // Forgets the places after the current one.
    static void cutForwardNavigationHistory();

signals:
    void editorOpened(Core::IEditor* in_pEditor);
    void currentEditorChanged(Core::IEditor* in_pEditor);
    void editorsClosed(const QList<Core::IEditor*>& in_cEditors);
    // The name or modified state of an open editor's document changed.
    void editorStateChanged(Core::IEditor* in_pEditor);
    // An editor is about to close: it and its document are still whole.
    void editorAboutToClose(Core::IEditor* in_pEditor);

private:
    friend class Internal::MainWindow;
    friend class DocumentModel;

    EditorManager();
    ~EditorManager() override;

    static void setEditorArea(QTabWidget* in_pArea);
    IEditor* findEditor(const QString& in_cFileName) const;
    void activate(IEditor* in_pEditor, bool in_bSwitchMode = true);
    bool modeShowsEditorArea() const;
    void addEditor(IEditor* in_pEditor);
    void addEditor(IEditor* in_pEditor, bool in_bActivate);
    void onCurrentTabChanged(int in_nIndex);
    void onTabCloseRequested(int in_nIndex);
    void onDocumentChanged(IEditor* in_pEditor);
    void removeEditor(IEditor* in_pEditor);

    QList<IEditor*> m_cEditors;
    IEditor* m_pCurrent = nullptr;
    QPointer<QTabWidget> m_pArea;

    void onFocusChanged(QWidget* in_pOld, QWidget* in_pNow);
    bool isLastEditorOfDocument(IEditor* in_pEditor) const;
    QHash<IEditor*, QMetaObject::Connection> m_cDocumentConnections;
    // Unique ids of editors made for contents, and the navigation history.
    bool stepInNavigationHistory(int in_nStep);
    void rememberInNavigationHistory(IEditor* in_pEditor);
    QHash<IEditor*, QString> m_cUniqueIds;
    QList<QPointer<IEditor>> m_cHistory;
    int m_nHistoryIndex = -1;
    bool m_bNavigating = false;
};

} // namespace Core
