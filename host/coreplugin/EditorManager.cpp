#include "coreplugin/EditorManager.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/IEditorFactory.h"
#include "coreplugin/ModeManager.h"

#include "utils/MimeDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QTabWidget>

namespace Core {

namespace {

EditorManager* g_pInstance = nullptr;

const char g_cEditModeId[] = "Edit";

IEditorFactory* factoryFor(const QString& in_cFileName, Id in_cEditorId)
{
    for (IEditorFactory* pFactory : IEditorFactory::allEditorFactories()) {
        if (in_cEditorId.isValid() && pFactory->id() == in_cEditorId)
            return pFactory;
    }
    const QList<IEditorFactory*> cFactories = IEditorFactory::preferredEditorFactories(in_cFileName);
    if (!cFactories.isEmpty())
        return cFactories.first();
    for (IEditorFactory* pFactory : IEditorFactory::allEditorFactories()) {
        if (pFactory->mimeTypes().contains(QLatin1String("text/plain")))
            return pFactory;
    }
    return nullptr;
}

} // namespace

EditorManager::EditorManager()
{
    qRegisterMetaType<QList<Core::IEditor*>>();
}

EditorManager::~EditorManager() = default;

EditorManager* EditorManager::instance()
{
    if (!g_pInstance)
        g_pInstance = new EditorManager;
    return g_pInstance;
}

void EditorManager::setEditorArea(QTabWidget* in_pArea)
{
    EditorManager* pManager = instance();
    pManager->m_pArea = in_pArea;
    connect(in_pArea, &QTabWidget::currentChanged, pManager, &EditorManager::onCurrentTabChanged);
}

IEditor* EditorManager::findEditor(const QString& in_cFileName) const
{
    for (IEditor* pEditor : m_cEditors) {
        if (pEditor->document()->filePath().toString() == in_cFileName)
            return pEditor;
    }
    return nullptr;
}

IEditor* EditorManager::openEditor(const QString& in_cFileName, Id in_cEditorId)
{
    EditorManager* pManager = instance();
    const QString cFileName = QDir::cleanPath(QFileInfo(in_cFileName).absoluteFilePath());
    if (IEditor* pOpen = pManager->findEditor(cFileName)) {
        pManager->activate(pOpen);
        return pOpen;
    }
    IEditorFactory* pFactory = factoryFor(cFileName, in_cEditorId);
    IEditor* pEditor = pFactory ? pFactory->createEditor() : nullptr;
    QString cError;
    if (pEditor && pEditor->document()->open(&cError, cFileName, cFileName) != IDocument::Success) {
        delete pEditor;
        pEditor = nullptr;
    }
    if (!pEditor) {
        QMessageBox::critical(ICore::mainWindow(), tr("File Error"),
                              cError.isEmpty() ? tr("Could not open \"%1\": no editor can open it.")
                                                     .arg(QDir::toNativeSeparators(cFileName))
                                               : cError);
        return nullptr;
    }
    pEditor->document()->setMimeType(Utils::mimeTypeForFile(cFileName).name());
    DocumentManager::addDocument(pEditor->document());
    pManager->m_cEditors.append(pEditor);
    if (pManager->m_pArea && pEditor->widget())
        pManager->m_pArea->addTab(pEditor->widget(), pEditor->document()->displayName());
    emit pManager->editorOpened(pEditor);
    pManager->activate(pEditor);
    return pEditor;
}

void EditorManager::activate(IEditor* in_pEditor)
{
    if (m_pArea && in_pEditor->widget()) {
        m_pArea->setCurrentWidget(in_pEditor->widget());
        ModeManager::activateMode(g_cEditModeId);
    }
    if (m_pCurrent == in_pEditor)
        return;
    m_pCurrent = in_pEditor;
    emit currentEditorChanged(in_pEditor);
}

void EditorManager::onCurrentTabChanged(int in_nIndex)
{
    QWidget* pWidget = m_pArea ? m_pArea->widget(in_nIndex) : nullptr;
    for (IEditor* pEditor : qAsConst(m_cEditors)) {
        if (pEditor->widget() == pWidget && pEditor != m_pCurrent)
            activate(pEditor);
    }
}

IEditor* EditorManager::currentEditor()
{
    return instance()->m_pCurrent;
}

QList<IEditor*> EditorManager::visibleEditors()
{
    return instance()->m_cEditors;
}

bool EditorManager::closeAllEditors(bool in_bAskAboutModifiedEditors)
{
    EditorManager* pManager = instance();
    const QList<IEditor*> cEditors = pManager->m_cEditors;
    if (cEditors.isEmpty())
        return true;
    if (in_bAskAboutModifiedEditors) {
        QList<IDocument*> cDocuments;
        for (IEditor* pEditor : cEditors)
            cDocuments.append(pEditor->document());
        if (!DocumentManager::saveModifiedDocuments(cDocuments))
            return false;
    }
    pManager->m_cEditors.clear();
    pManager->m_pCurrent = nullptr;
    for (IEditor* pEditor : cEditors)
        DocumentManager::removeDocument(pEditor->document());
    emit pManager->currentEditorChanged(nullptr);
    emit pManager->editorsClosed(cEditors);
    qDeleteAll(cEditors);
    return true;
}

} // namespace Core
