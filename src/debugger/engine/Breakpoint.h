#pragma once

#include <QObject>
#include <QString>

#include <string>

class QIcon;

namespace Morvanth::Vrn::Debugger {
class BreakpointIcons;
}

namespace Morvanth::Debugger {

class BreakpointKeyWatcher;
using Vrn::Debugger::BreakpointIcons;

// What the user wants to stop or trace at, and how far that is met on the device. The icon set is
// shared and never owned.
class Breakpoint : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        enum : int { Pending = 0, Insufficient = 1, Enabled = 2, Disabled = 3, Error = 4, Partial = 5 };
    };
    struct ResourceType
    {
        enum : int { Program = 0, Data = 1, TraceStart = 2, TraceEnd = 3 };
    };
    struct Kind
    {
        enum : int { Address = 1, Source = 2, Data = 3 };
    };

    explicit Breakpoint(const BreakpointIcons* in_pIcons);
    // Copies icons, padding and state; the error text stays empty.
    Breakpoint(const Breakpoint& in_cOther);
    Breakpoint& operator=(const Breakpoint&) = delete;

    // Same kind and resource type; subclasses compare their own fields too.
    virtual bool isEqual(const Breakpoint* in_pOther) const;
    virtual int resourceType() const = 0;
    virtual QString toString() const = 0;
    // A new object of the same class, owned by the caller.
    virtual Breakpoint* clone() const = 0;
    virtual const QIcon& stateIcon() const;
    virtual int addressPadding() const;
    // true: only Disabled becomes Pending; false: anything but Disabled becomes Disabled. Whether it changed.
    virtual bool setEnabled(bool in_bEnable);
    virtual void setErrorText(const std::string& in_cText);
    virtual void setAddressPadding(int in_nDigits);
    // Also empties the error text.
    virtual void setState(int in_nState);
    virtual int state() const;
    virtual QString stateText() const;
    virtual QString displayText() const;
    virtual int kind() const = 0;
    virtual QString kindName() const = 0;

    // The one watcher told when a field that isEqual compares changes; null for none. A copy has none.
    void setKeyWatcher(BreakpointKeyWatcher* in_pWatcher);

protected:
    void keyChanged();
    // The icon of that debugger icon number; an empty icon without an icon set.
    const QIcon& icon(int in_nNumber) const;
    QString hex(quint64 in_nValue) const;

private:
    const BreakpointIcons* m_pIcons;
    int m_nAddressPadding;
    int m_nState;
    std::string m_cErrorText;
    BreakpointKeyWatcher* m_pKeyWatcher = nullptr;
};

} // namespace Morvanth::Debugger
