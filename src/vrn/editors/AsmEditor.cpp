/*
 * Sets up the contexts of an assembler editor and finds the help for the command on the cursor's
 * line. contextHelp() hands the document and cursor position to the static commandHelpId(), and an
 * empty id sends the request on to the base editor.
 */
#include "vrn/editors/AsmEditor.h"

#include "texteditor/TextEditorWidget.h"
#include "vrn/editors/AsmEditorFactory.h"

#include <QTextDocument>

namespace Morvanth::Vrn::Editors {

AsmEditor::AsmEditor()
{
    Core::Context cContext{Core::Id(AsmEditorFactory::editorId)};
    cContext.add(Core::Id(AsmEditorFactory::contextId));
    cContext.add(Core::Id("Text Editor"));
    setContext(cContext);
    setDuplicateSupported(true);
}

QString AsmEditor::commandHelpId(const QTextDocument* in_pText, int in_nPosition)
{
    // QTextDocument::characterAt() gives the paragraph separator at a line's end, not '\n'.
    const QChar cParagraph(0x2029);
    int nLineStart = 0;
    // A "(" before the cursor means it stands among the arguments. The character at the position
    // itself is not tested, so a cursor right before the "(" still gets the command.
    for (int i = in_nPosition - 1; i >= 0; --i) {
        const QChar c = in_pText->characterAt(i);
        if (c == QLatin1Char('('))
            return QString();
        if (c == cParagraph) {
            nLineStart = i + 1;
            break;
        }
    }
    int i = nLineStart;
    // The separator counts as a space too and would carry the scan into the next line.
    while (in_pText->characterAt(i).isSpace() && in_pText->characterAt(i) != cParagraph)
        ++i;
    const int nWord = i++;
    while (in_pText->characterAt(i).isLetterOrNumber() || in_pText->characterAt(i) == QLatin1Char('_'))
        ++i;
    const QString cWord = [&] {
        QString cText;
        for (int k = nWord; k < i; ++k)
            cText.append(in_pText->characterAt(k));
        return cText;
    }();
    while (in_pText->characterAt(i).isSpace() && in_pText->characterAt(i) != cParagraph)
        ++i;
    if (in_pText->characterAt(i) != QLatin1Char('('))
        return QString();
    // "  Load_Reg (r1)" with the cursor at 4 has its word from 2 to 10 and gives
    // "command/load_reg".
    return QStringLiteral("command/") + cWord.toLower();
}

void AsmEditor::contextHelp(const HelpCallback& in_cCallback) const
{
    TextEditor::TextEditorWidget* pWidget = editorWidget();
    if (!pWidget || !in_cCallback)
        return;
    const QString cId = commandHelpId(pWidget->document(), pWidget->textCursor().position());
    if (!cId.isEmpty()) {
        in_cCallback(Core::HelpItem(cId));
        return;
    }
    // Not a kit command: the help of the word at the cursor.
    TextEditor::BaseTextEditor::contextHelp(in_cCallback);
}

} // namespace Morvanth::Vrn::Editors
