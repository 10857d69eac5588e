#pragma once

#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/BreakpointContainer.h"

#include <functional>
#include <string>
#include <vector>

namespace Morvanth::Debugger {

// A breakpoint on a line of a source file. It holds, as a container, the address breakpoints (or
// tracepoints) the line resolved to, per core. Its display text is what the text builder returns for it;
// the builder is set by whoever creates the breakpoint.
class SourceBreakpoint : public Breakpoint, public BreakpointContainer
{
    Q_OBJECT
    Q_INTERFACES(Morvanth::Debugger::BreakpointContainer)

public:
    using TextBuilder = std::function<std::string(SourceBreakpoint*)>;

    SourceBreakpoint(const BreakpointIcons* in_pIcons, const TextBuilder& in_cTextBuilder);
    // Takes the text builder, not the resolved children.
    SourceBreakpoint(const SourceBreakpoint& in_cOther);
    ~SourceBreakpoint() override;

    // The same file (by identity) and equal requested or equal actual lines.
    bool isEqual(const Breakpoint* in_pOther) const override;
    int resourceType() const override;
    QString toString() const override;
    Breakpoint* clone() const override;
    QString displayText() const override;
    int kind() const override;
    QString kindName() const override;

    // Returns the held equal child, or appends a clone; in_bApply is ignored.
    Breakpoint* addBreakpoint(Breakpoint* in_pBreakpoint, bool in_bApply) override;
    Breakpoint* at(int in_nIndex) const override;
    int size() const override;
    // Destroys the resolved children; returns how many there were.
    int unsetAll() override;

    const std::string& fileName() const;
    // What files are compared by: the canonical path of the file when it existed at setLocation, else the path.
    const std::string& fileIdentity() const;
    static std::string fileIdentity(const std::string& in_cFile);
    const std::string& functionName() const;
    void setFunctionName(const std::string& in_cName);
    // The requested line, or the line that has code (requested + offset).
    int lineNumber(bool in_bRequested) const;
    void setLineNumber(int in_nLine);
    // Offset 0, then the text is rebuilt.
    void setLocation(const std::string& in_cFile, int in_nLine);
    void setLineOffset(int in_nOffset);

private:
    void buildText();

    TextBuilder m_cTextBuilder;
    std::vector<Breakpoint*> m_cChildren;
    std::string m_cFileName;
    std::string m_cFileIdentity;
    std::string m_cFunctionName;
    std::string m_cText;
    int m_nLine;
    int m_nLineOffset;
};

} // namespace Morvanth::Debugger
