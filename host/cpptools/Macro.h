#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace CPlusPlus {

// A "#define": its name, its formal parameters when it is function-like, and its replacement text.
class Macro
{
public:
    QByteArray name() const { return m_cName; }
    QString nameToQString() const { return QString::fromUtf8(m_cName); }
    void setName(const QByteArray& in_cName) { m_cName = in_cName; }
    // The replacement text, trimmed, continuation lines joined with blanks.
    QByteArray definitionText() const { return m_cDefinition; }
    void setDefinitionText(const QByteArray& in_cText) { m_cDefinition = in_cText; }
    QVector<QByteArray> formals() const { return m_cFormals; }
    void addFormal(const QByteArray& in_cFormal) { m_cFormals.append(in_cFormal); }
    bool isFunctionLike() const { return m_bFunctionLike; }
    void setFunctionLike(bool in_bFunctionLike) { m_bFunctionLike = in_bFunctionLike; }
    // From 1.
    int line() const { return m_nLine; }
    void setLine(int in_nLine) { m_nLine = in_nLine; }

private:
    QByteArray m_cName;
    QByteArray m_cDefinition;
    QVector<QByteArray> m_cFormals;
    bool m_bFunctionLike = false;
    int m_nLine = 0;
};

} // namespace CPlusPlus
