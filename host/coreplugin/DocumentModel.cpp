/*
 * Answers queries about open editors and their documents by walking the editor list of
 * EditorManager anew on each call. Nothing is cached here, so the returned lists are snapshots
 * that later opening or closing does not update.
 */
#include "coreplugin/DocumentModel.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"

#include <QDir>
#include <QFileInfo>

namespace Core {

QList<IEditor*> DocumentModel::editorsForFilePath(const QString& in_cFilePath)
{
    QList<IEditor*> cEditors;
    if (in_cFilePath.isEmpty())
        return cEditors;
    // The comparison below is on plain strings, so a relative path or one with ".." must first
    // take the absolute, cleaned form: "/src/a/../b.cpp" becomes "/src/b.cpp".
    const QString cPath = QDir::cleanPath(QFileInfo(in_cFilePath).absoluteFilePath());
    for (IEditor* pEditor : EditorManager::instance()->m_cEditors) {
        if (pEditor->document()->filePath().toString() == cPath)
            cEditors.append(pEditor);
    }
    return cEditors;
}

QList<IEditor*> DocumentModel::editorsForDocument(IDocument* in_pDocument)
{
    QList<IEditor*> cEditors;
    for (IEditor* pEditor : EditorManager::instance()->m_cEditors) {
        if (pEditor->document() == in_pDocument)
            cEditors.append(pEditor);
    }
    return cEditors;
}

QList<IDocument*> DocumentModel::openedDocuments()
{
    QList<IDocument*> cDocuments;
    for (IEditor* pEditor : EditorManager::instance()->m_cEditors) {
        if (!cDocuments.contains(pEditor->document()))
            cDocuments.append(pEditor->document());
    }
    return cDocuments;
}

} // namespace Core
