/*
 * Gives the memory editor a document without a file behind it: saving and reloading return false
 * and leave the error string untouched, and isModified() stays false even while the memory pane
 * holds edits.
 */
#include "vrn/editors/memory/MemoryDocument.h"

#include "vrn/editors/memory/MemoryView.h"

namespace Morvanth::Vrn::Editors {

MemoryDocument::MemoryDocument(QObject* in_pParent) : TextEditor::TextDocument(in_pParent)
{
    // A starting path; MemoryView::updateTitle() replaces it.
    setFilePath(Utils::FileName::fromString(tr("?/internal/memory")));
    setMimeType(QLatin1String(MemoryView::mimeType));
    setTemporary(true);
    setId(Core::Id(MemoryView::id));
}

bool MemoryDocument::save(QString*, const QString&, bool)
{
    return false;
}

bool MemoryDocument::isFileReadOnly() const
{
    return false;
}

bool MemoryDocument::shouldAutoSave() const
{
    return false;
}

bool MemoryDocument::isModified() const
{
    return false;
}

bool MemoryDocument::isSaveAsAllowed() const
{
    return false;
}

bool MemoryDocument::reload(QString*, ReloadFlag, ChangeType)
{
    return false;
}

} // namespace Morvanth::Vrn::Editors
