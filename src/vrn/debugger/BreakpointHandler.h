#pragma once

#include "debugger/engine/BreakpointManager.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "vrn/debugger/BreakpointIndex.h"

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
    // Replaces the list by the entries under "breakpoints/" that are there, below the stored count; source paths
    // are re-rooted against the project folder. Null settings change nothing.
    void load(Common::File::UserSettings* in_pProjectSettings, const BreakpointIcons* in_pIcons) override;
    void applyBreakpoints(bool in_bApplyNow) override;
    bool removeBreakpoint(Breakpoint* in_pBreakpoint) override;
    void clear() override;
    // Rewrites the "breakpoints/" subtree, source paths relative to the project folder; returns 0.
    int save(Common::File::UserSettings* in_pProjectSettings) override;
    bool setBreakpointEnabled(Breakpoint* in_pBreakpoint, bool in_bEnable) override;

    // Source breakpoints on a file below in_cOld go to the same file below in_cNew where that file exists, and
    // are set again; disabled ones stay disabled. Returns the number moved.
    int moveSourceFiles(const QString& in_cOld, const QString& in_cNew);

    // The project folder that load and save re-root stored paths against; empty for none.
    void setProjectFolder(const QString& in_cFolder);
    QString projectFolder() const;
    // The text builder load gives the source breakpoints it reads; sourceLineText until one is set.
    void setTextBuilder(const Morvanth::Debugger::SourceBreakpoint::TextBuilder& in_cBuilder);

    // Text builder of source breakpoints: the trimmed text of the breakpoint's actual line in its file on
    // disk; empty when the file or the line is missing.
    static std::string sourceLineText(SourceBreakpoint* in_pBreakpoint);
    // Where a stored source path is looked for: the absolute path itself, the path under the folder (as the
    // folder names it, links kept), then the path re-rooted where its trailing folder names meet the folder's;
    // the stored path when none exists.
    static QString resolvePath(const QString& in_cStored, const QString& in_cFolder);
    // The folder's parts up to the last run of the path's folder names that it also holds, followed by the
    // path from that run on; empty when no name of the path occurs in the folder.
    static QString rerootedPath(const QString& in_cStored, const QString& in_cFolder);

signals:
    void setBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint);
    void unsetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint);
    void update(bool in_bApplyBreakpoints);

private:
    Breakpoint* loadEntry(const Common::File::UserSettings& in_cSettings, const std::string& in_cPrefix,
                          const BreakpointIcons* in_pIcons) const;
    void saveEntry(Common::File::UserSettings& io_cSettings, const std::string& in_cPrefix,
                   Breakpoint* in_pBreakpoint) const;

    QList<Breakpoint*> m_cBreakpoints;
    BreakpointIndex m_cIndex;
    QString m_cProjectFolder;
    Morvanth::Debugger::SourceBreakpoint::TextBuilder m_cTextBuilder = &BreakpointHandler::sourceLineText;
};

} // namespace Morvanth::Vrn::Debugger
