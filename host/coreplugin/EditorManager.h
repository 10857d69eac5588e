#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTabWidget;

namespace Core {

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
    static IEditor* currentEditor();
    static QList<IEditor*> visibleEditors();
    // Closes every editor; asks first about modified documents when told to. False when the user cancelled.
    static bool closeAllEditors(bool in_bAskAboutModifiedEditors = true);

signals:
    void editorOpened(Core::IEditor* in_pEditor);
    void currentEditorChanged(Core::IEditor* in_pEditor);
    void editorsClosed(const QList<Core::IEditor*>& in_cEditors);

private:
    friend class Internal::MainWindow;

    EditorManager();
    ~EditorManager() override;

    static void setEditorArea(QTabWidget* in_pArea);
    IEditor* findEditor(const QString& in_cFileName) const;
    void activate(IEditor* in_pEditor);
    void onCurrentTabChanged(int in_nIndex);

    QList<IEditor*> m_cEditors;
    IEditor* m_pCurrent = nullptr;
    QPointer<QTabWidget> m_pArea;
};

} // namespace Core
