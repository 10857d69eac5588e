/*
 * Holds the comment markers of languages and toggles line comments in a text edit. A first pass
 * over the selected lines finds out whether all the non-blank ones start with the marker. A second
 * pass then either takes the marker out of those lines or puts it in front of every line, blank
 * ones included.
 */
#include "utils/CommentDefinition.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace Utils {

// Filled during static initialization, so static initializers in other source files can't count on
// these two.
CommentDefinition CommentDefinition::CppStyle(QStringLiteral("//"), QStringLiteral("/*"), QStringLiteral("*/"));
CommentDefinition CommentDefinition::HashStyle(QStringLiteral("#"));

CommentDefinition::CommentDefinition(const QString& in_cSingleLine, const QString& in_cMultiLineStart,
                                     const QString& in_cMultiLineEnd)
    : singleLine(in_cSingleLine), multiLineStart(in_cMultiLineStart), multiLineEnd(in_cMultiLineEnd)
{
}

namespace {

int firstNonBlank(const QString& in_cText)
{
    int i = 0;
    while (i < in_cText.size() && in_cText.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

void unCommentSelection(QPlainTextEdit* in_pEdit, const CommentDefinition& in_cDefinition)
{
    if (!in_pEdit || !in_cDefinition.hasSingleLineStyle())
        return;
    QTextCursor cCursor = in_pEdit->textCursor();
    QTextDocument* pText = in_pEdit->document();
    QTextBlock cFirst = pText->findBlock(cCursor.selectionStart());
    QTextBlock cLast = pText->findBlock(cCursor.selectionEnd());
    // A selection that ends at a line's start leaves that line alone.
    if (cCursor.hasSelection() && cLast != cFirst && cCursor.selectionEnd() == cLast.position())
        cLast = cLast.previous();
    const QString& cMarker = in_cDefinition.singleLine;
    bool bAllCommented = true;
    for (QTextBlock cBlock = cFirst; cBlock.isValid(); cBlock = cBlock.next()) {
        const QString cText = cBlock.text();
        const int nStart = firstNonBlank(cText);
        // Blank lines have no vote. When all the lines are blank the flag stays true, and the
        // second pass finds no marker to remove and changes nothing.
        if (nStart < cText.size() && !cText.midRef(nStart).startsWith(cMarker))
            bAllCommented = false;
        if (cBlock == cLast)
            break;
    }
    QTextCursor cEdit(pText);
    cEdit.beginEditBlock();
    for (QTextBlock cBlock = cFirst; cBlock.isValid(); cBlock = cBlock.next()) {
        const QString cText = cBlock.text();
        const int nStart = firstNonBlank(cText);
        if (bAllCommented && cText.midRef(nStart).startsWith(cMarker)) {
            // For "  //x" in a block at position 100, nStart is 2 and positions 102 to 104 go,
            // which leaves "  x".
            cEdit.setPosition(cBlock.position() + nStart);
            cEdit.setPosition(cBlock.position() + nStart + cMarker.size(), QTextCursor::KeepAnchor);
            cEdit.removeSelectedText();
        } else if (!bAllCommented) {
            // The marker goes before the indentation. A line already commented gets a second one,
            // so the next call, which takes one marker from each line, brings the mixed state
            // back.
            cEdit.setPosition(cBlock.position());
            cEdit.insertText(cMarker);
        }
        if (cBlock == cLast)
            break;
    }
    cEdit.endEditBlock();
}

} // namespace Utils
