/*
 * Keeps the state, error text, address padding and icons that the breakpoint classes share, and
 * tells one watcher when an identifying field changes. Subclasses supply kind and resource type,
 * which isEqual() compares first, and call keyChanged() from their setters. State and error text
 * are linked: a new state discards the old text.
 */
#include "debugger/engine/Breakpoint.h"

#include "debugger/engine/BreakpointKeyWatcher.h"
#include "vrn/debugger/BreakpointIcons.h"

namespace Morvanth::Debugger {

Breakpoint::Breakpoint(const BreakpointIcons* in_pIcons)
    : m_pIcons(in_pIcons), m_nAddressPadding(0), m_nState(State::Pending)
{
}

// QObject cannot be copied, so the base starts fresh, without the parent or connections of the
// source.
Breakpoint::Breakpoint(const Breakpoint& in_cOther)
    : QObject(), m_pIcons(in_cOther.m_pIcons), m_nAddressPadding(in_cOther.m_nAddressPadding),
      m_nState(in_cOther.m_nState)
{
}

bool Breakpoint::isEqual(const Breakpoint* in_pOther) const
{
    return in_pOther && kind() == in_pOther->kind() && resourceType() == in_pOther->resourceType();
}

void Breakpoint::setKeyWatcher(BreakpointKeyWatcher* in_pWatcher)
{
    m_pKeyWatcher = in_pWatcher;
}

void Breakpoint::keyChanged()
{
    if (m_pKeyWatcher)
        m_pKeyWatcher->breakpointKeyChanged(this);
}

const QIcon& Breakpoint::stateIcon() const
{
    switch (m_nState) {
    case State::Enabled:
        return icon(0);
    case State::Disabled:
        return icon(3);
    case State::Pending:
        return icon(6);
    case State::Partial:
        return icon(8);
    case State::Insufficient:
        return icon(9);
    default:
        return icon(7);
    }
}

int Breakpoint::addressPadding() const
{
    return m_nAddressPadding;
}

bool Breakpoint::setEnabled(bool in_bEnable)
{
    // Enabling a breakpoint in Error changes nothing, since it is not Disabled; disabling it first
    // and then enabling it makes it Pending.
    if (in_bEnable == (m_nState != State::Disabled))
        return false;
    m_nState = in_bEnable ? State::Pending : State::Disabled;
    return true;
}

void Breakpoint::setErrorText(const std::string& in_cText)
{
    m_cErrorText = in_cText;
}

void Breakpoint::setAddressPadding(int in_nDigits)
{
    m_nAddressPadding = in_nDigits;
}

void Breakpoint::setState(int in_nState)
{
    m_nState = in_nState;
    // Error text belongs to one state, so setErrorText() has to follow setState(), not precede it.
    m_cErrorText.clear();
}

int Breakpoint::state() const
{
    return m_nState;
}

QString Breakpoint::stateText() const
{
    switch (m_nState) {
    case State::Pending:
        return QStringLiteral("Pending Breakpoint");
    case State::Insufficient:
        return QStringLiteral("Insufficient: no hardware slots available");
    case State::Enabled:
        return QStringLiteral("Enabled Breakpoint");
    case State::Disabled:
        return QStringLiteral("Disabled Breakpoint");
    case State::Error:
        return QStringLiteral("Error: ") + QString::fromLatin1(m_cErrorText.c_str());
    case State::Partial:
        return QStringLiteral("Partial Breakpoint: see underlying address breakpoints");
    default:
        return QString();
    }
}

QString Breakpoint::displayText() const
{
    return toString();
}

const QIcon& Breakpoint::icon(int in_nNumber) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const QIcon cNone;
    return m_pIcons ? (*m_pIcons)[in_nNumber] : cNone;
}

// Zero-padded on the left to the padding, as arg() pads; a negative padding goes through arg().
QString Breakpoint::hex(quint64 in_nValue) const
{
    if (m_nAddressPadding < 0)
        return QStringLiteral("%1").arg(in_nValue, m_nAddressPadding, 16, QLatin1Char('0'));
    // With padding 8, 0x1a becomes 0000001a; a value longer than the padding keeps its full
    // length, as 12345 does with padding 4.
    return QString::number(in_nValue, 16).rightJustified(m_nAddressPadding, QLatin1Char('0'));
}

} // namespace Morvanth::Debugger
