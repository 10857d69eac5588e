/*
 * Registers the editor for HTF files with the stock text document, widget and editor classes; its
 * callbacks make these objects when a file is opened, and nothing beyond the id, name and MIME
 * type is configured.
 */
#include "vrn/editors/HtfEditorFactory.h"

#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"

namespace Morvanth::Vrn::Editors {

HtfEditorFactory::HtfEditorFactory(QObject* in_pParent) : TextEditor::TextEditorFactory(in_pParent)
{
    setId(editorId);
    setDisplayName(tr("Morvanth HTF Editor"));
    addMimeType(QLatin1String(mimeType));
    setDocumentCreator([] {
        auto* pDocument = new TextEditor::TextDocument;
        pDocument->setId(Core::Id());
        return pDocument;
    });
    setEditorWidgetCreator([] { return new TextEditor::TextEditorWidget(nullptr); });
    setEditorCreator([] { return new TextEditor::BaseTextEditor; });
}

} // namespace Morvanth::Vrn::Editors
