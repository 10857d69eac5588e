#pragma once

#include "debugger/engine/BreakpointManager.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Morvanth::Debugger {
class Breakpoint;
}

namespace Morvanth::Vrn::Debugger {

// The IDE's list of the user's breakpoints, in insertion order; it owns what it lists. Setting and unsetting
// on the device is asked for through its signals.
class BreakpointHandler : public QObject, public Morvanth::Debugger::BreakpointManager
{
    Q_OBJECT
    Q_INTERFACES(Morvanth::Debugger::BreakpointContainer Morvanth::Debugger::BreakpointManager)

public:
    using Breakpoint = Morvanth::Debugger::Breakpoint;
    using SourceBreakpoint = Morvanth::Debugger::SourceBreakpoint;
    using AddressBreakpoint = Morvanth::Debugger::AddressBreakpoint;

    explicit BreakpointHandler(QObject* in_pParent = nullptr);
    ~BreakpointHandler() override;

    // Null when an equal breakpoint is listed; else the listed clone.
    Breakpoint* addBreakpoint(Breakpoint* in_pBreakpoint, bool in_bApply) override;
    Breakpoint* at(int in_nIndex) const override;
    int size() const override;
    // Every breakpoint not Disabled is unset and becomes Pending; source breakpoints lose their resolved
    // children. Returns the number unset.
    int unsetAll() override;

    SourceBreakpoint* findSourceBreakpoint(const QString& in_cFile, int in_nLine, int in_nKind,
                                           int in_nResourceType) const override;
    AddressBreakpoint* findAddressBreakpoint(const std::string& in_cCore, std::uint64_t in_nAddress, int in_nKind,
                                             int in_nResourceType) const override;
    Breakpoint* findBreakpoint(Breakpoint* in_pLike, bool in_bDeep) const override;
    Breakpoint* findByKind(int in_nKind, int in_nResourceType) const override;
    bool hasPending() const override;
    // The stored form is the debug mode's; until it exists, neither the list nor the settings are touched.
    void load(Common::File::UserSettings* in_pProjectSettings, const BreakpointIcons* in_pIcons) override;
    void applyBreakpoints(bool in_bApplyNow) override;
    bool removeBreakpoint(Breakpoint* in_pBreakpoint) override;
    void clear() override;
    int save(Common::File::UserSettings* in_pProjectSettings) override;
    bool setBreakpointEnabled(Breakpoint* in_pBreakpoint, bool in_bEnable) override;

    // The project folder that load and save re-root stored paths against; empty for none.
    void setProjectFolder(const QString& in_cFolder);
    QString projectFolder() const;

    // Text builder of source breakpoints: the trimmed text of the breakpoint's actual line in its file on
    // disk; empty when the file or the line is missing.
    static std::string sourceLineText(SourceBreakpoint* in_pBreakpoint);

signals:
    void setBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint);
    void unsetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint);
    void update(bool in_bApplyBreakpoints);

private:
    QList<Breakpoint*> m_cBreakpoints;
    QString m_cProjectFolder;
};

} // namespace Morvanth::Vrn::Debugger
