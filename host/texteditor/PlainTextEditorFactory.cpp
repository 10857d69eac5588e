/*
 * Sets up the general text editor factory for plain text, entirely through calls to inherited
 * setters in the constructor.
 */
#include "texteditor/PlainTextEditorFactory.h"

#include "texteditor/BaseTextEditor.h"

namespace TextEditor {

PlainTextEditorFactory::PlainTextEditorFactory()
{
    setId("Core.PlainTextEditor");
    setDisplayName(tr("Plain Text Editor"));
    addMimeType(QStringLiteral("text/plain"));
    setMarksVisible(true);
    setUseGenericHighlighter(true);
    setCommentDefinition(Utils::CommentDefinition::CppStyle);
}

} // namespace TextEditor
