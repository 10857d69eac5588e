/*
 * Keeps a source line together with the address breakpoints it resolved to, which it owns as
 * clones. The location is a requested line plus an offset to the line that has code, and files are
 * compared by their canonical path. setLocation and setLineOffset store the new values, then call
 * keyChanged() and rebuild the display text through the builder, which gets this object and so
 * sees the new state.
 */
#include "debugger/engine/SourceBreakpoint.h"

#include <QFileInfo>

namespace Morvanth::Debugger {

SourceBreakpoint::SourceBreakpoint(const BreakpointIcons* in_pIcons, const TextBuilder& in_cTextBuilder)
    : Breakpoint(in_pIcons), m_cTextBuilder(in_cTextBuilder), m_nLine(-1), m_nLineOffset(0)
{
}

// The child list starts empty: the children are raw pointers that the destructor deletes, so
// sharing them would free them twice.
SourceBreakpoint::SourceBreakpoint(const SourceBreakpoint& in_cOther)
    : Breakpoint(in_cOther), BreakpointContainer(), m_cTextBuilder(in_cOther.m_cTextBuilder),
      m_cFileName(in_cOther.m_cFileName), m_cFileIdentity(in_cOther.m_cFileIdentity), m_cFunctionName(in_cOther.m_cFunctionName), m_cText(in_cOther.m_cText),
      m_nLine(in_cOther.m_nLine), m_nLineOffset(in_cOther.m_nLineOffset)
{
}

SourceBreakpoint::~SourceBreakpoint()
{
    // Inside a destructor this virtual call runs this class's own unsetAll(), while m_cChildren
    // still exists.
    unsetAll();
}

bool SourceBreakpoint::isEqual(const Breakpoint* in_pOther) const
{
    auto pOther = qobject_cast<const SourceBreakpoint*>(in_pOther);
    return pOther && Breakpoint::isEqual(pOther) && m_cFileIdentity == pOther->m_cFileIdentity &&
           (m_nLine == pOther->m_nLine || lineNumber(false) == pOther->lineNumber(false));
}

int SourceBreakpoint::resourceType() const
{
    return ResourceType::Program;
}

QString SourceBreakpoint::toString() const
{
    // "/a/b/main.c" is shown as "main.c", a name without a slash as it is.
    const std::string::size_type nSlash = m_cFileName.rfind('/');
    const std::string cName = nSlash == std::string::npos ? m_cFileName : m_cFileName.substr(nSlash + 1);
    QString cText = tr("%1!%2[%3]").arg(QString::fromStdString(m_cFunctionName), QString::fromStdString(cName),
                                        QString::number(lineNumber(false)));
    if (!m_cText.empty())
        cText += QStringLiteral("\n    ") + QString::fromStdString(m_cText);
    return cText;
}

Breakpoint* SourceBreakpoint::clone() const
{
    return new SourceBreakpoint(*this);
}

QString SourceBreakpoint::displayText() const
{
    return QString::fromStdString(m_cText);
}

int SourceBreakpoint::kind() const
{
    return Kind::Source;
}

QString SourceBreakpoint::kindName() const
{
    return tr("Source");
}

Breakpoint* SourceBreakpoint::addBreakpoint(Breakpoint* in_pBreakpoint, bool)
{
    for (Breakpoint* pChild : m_cChildren) {
        if (pChild->isEqual(in_pBreakpoint))
            return pChild;
    }
    // A clone is stored, so the caller keeps ownership of the object it passed in.
    m_cChildren.push_back(in_pBreakpoint->clone());
    return m_cChildren.back();
}

Breakpoint* SourceBreakpoint::at(int in_nIndex) const
{
    return in_nIndex >= 0 && in_nIndex < size() ? m_cChildren[in_nIndex] : nullptr;
}

int SourceBreakpoint::size() const
{
    return int(m_cChildren.size());
}

int SourceBreakpoint::unsetAll()
{
    const int nCount = size();
    // Pointers handed out by addBreakpoint() or at() dangle after this.
    for (Breakpoint* pChild : m_cChildren)
        delete pChild;
    m_cChildren.clear();
    return nCount;
}

const std::string& SourceBreakpoint::fileName() const
{
    return m_cFileName;
}

const std::string& SourceBreakpoint::fileIdentity() const
{
    return m_cFileIdentity;
}

std::string SourceBreakpoint::fileIdentity(const std::string& in_cFile)
{
    // canonicalFilePath() resolves links and ".." but gives an empty string for a file that
    // doesn't exist.
    const QString cCanonical = QFileInfo(QString::fromStdString(in_cFile)).canonicalFilePath();
    return cCanonical.isEmpty() ? in_cFile : cCanonical.toStdString();
}

const std::string& SourceBreakpoint::functionName() const
{
    return m_cFunctionName;
}

void SourceBreakpoint::setFunctionName(const std::string& in_cName)
{
    m_cFunctionName = in_cName;
}

int SourceBreakpoint::lineNumber(bool in_bRequested) const
{
    return in_bRequested ? m_nLine : m_nLine + m_nLineOffset;
}

void SourceBreakpoint::setLineNumber(int in_nLine)
{
    m_nLine = in_nLine;
    keyChanged();
}

void SourceBreakpoint::setLocation(const std::string& in_cFile, int in_nLine)
{
    m_cFileName = in_cFile;
    m_cFileIdentity = fileIdentity(in_cFile);
    m_nLine = in_nLine;
    // The old offset was measured from the old line.
    m_nLineOffset = 0;
    keyChanged();
    buildText();
}

void SourceBreakpoint::setLineOffset(int in_nOffset)
{
    // An unchanged offset causes no key change and no call of the builder.
    if (in_nOffset == m_nLineOffset)
        return;
    m_nLineOffset = in_nOffset;
    keyChanged();
    buildText();
}

void SourceBreakpoint::buildText()
{
    // Calling an empty std::function would throw, so without a builder the text is empty.
    m_cText = m_cTextBuilder ? m_cTextBuilder(this) : std::string();
}

} // namespace Morvanth::Debugger
