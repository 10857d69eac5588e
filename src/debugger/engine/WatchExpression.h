#pragma once

#include <QString>
#include <QStringList>

namespace Morvanth::Debugger {

// A watch or tool-tip text as C writes it ("*p", "p->m", "s.m", "a[2]", "(*p).m", "(&s)->m" and their combinations)
// turned into the name the variable views give the same row: members joined with '.', a pointer's target
// as the member "*", array elements as "[n]" ("p.*.m", "s.a[2]"), an index that is an expression by its
// name ("a[i]", "a[s.n]"). The names the views store ("p.*.m", "<raw>" parts) read as they stand.
class WatchExpression
{
public:
    // The name, or an empty text when the text is no such expression.
    static QString toName(const QString& in_cText);

private:
    explicit WatchExpression(const QString& in_cText) : m_cText(in_cText) {}

    bool unary(QStringList& io_cParts);
    // The parts name the target of what they named: "*" appended, or an address taken back.
    static void target(QStringList& io_cParts);
    bool postfix(QStringList& io_cParts);
    bool primary(QStringList& io_cParts);
    // The parts as the views join them ("a", "[2]", "m": "a[2].m").
    static QString joined(const QStringList& in_cParts);
    // A name ("<...>" parts whole), or empty; the position moves past it.
    QString name();
    bool index(QString& out_cIndex);
    bool take(const QString& in_cToken);
    void skipBlanks();

    const QString m_cText;
    int m_nPosition = 0;
};

} // namespace Morvanth::Debugger
