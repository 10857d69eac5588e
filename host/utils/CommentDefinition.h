#pragma once

#include <QString>

class QPlainTextEdit;

namespace Utils {

// How a language comments lines and blocks.
class CommentDefinition
{
public:
    static CommentDefinition CppStyle;
    static CommentDefinition HashStyle;

    CommentDefinition() = default;
    CommentDefinition(const QString& in_cSingleLine, const QString& in_cMultiLineStart = QString(),
                      const QString& in_cMultiLineEnd = QString());

    bool hasSingleLineStyle() const { return !singleLine.isEmpty(); }
    bool isValid() const { return hasSingleLineStyle(); }

    QString singleLine;
    QString multiLineStart;
    QString multiLineEnd;
};

// Comments out the lines of the selection (the cursor's line without one) with line comments; when every
// one of them is commented already, takes the comments out instead. One undo step.
void unCommentSelection(QPlainTextEdit* in_pEdit, const CommentDefinition& in_cDefinition);

} // namespace Utils
