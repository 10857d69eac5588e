#pragma once

#include <QString>

namespace Morvanth::Vrn::Editors {

// The C expression that ends at the name a position touches: the name with the members, elements and
// parenthesised operands before it ("p->x", "(&s)->m", "a[i].y"). Operators, commas, unary operators and
// casts end it; a call's result or a number makes it no expression at all.
class PostfixExpression
{
public:
    struct Found
    {
        // The expression's first character and the end of its name; -1 when there is none.
        int start = -1;
        int end = -1;
        // A unary '&' stands before the expression.
        bool addressOf = false;
        // The scan needed text before the text's start.
        bool reachedTextStart = false;
    };

    static Found find(const QString& in_cText, int in_nPosition);

private:
    explicit PostfixExpression(const QString& in_cText) : m_cText(in_cText) {}

    int chainStart(int in_nStart);
    int operandStart(int in_nEnd);
    int nameStart(int in_nEnd) const;
    int groupOpen(int in_nClose);
    int blanksBefore(int in_nEnd);
    bool operandEndsAt(int in_nEnd) const;
    bool unaryAmpersandBefore(int in_nStart);

    const QString& m_cText;
    bool m_bReachedStart = false;
};

} // namespace Morvanth::Vrn::Editors
