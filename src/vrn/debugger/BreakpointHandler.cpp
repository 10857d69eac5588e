#include "vrn/debugger/BreakpointHandler.h"

#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"

#include <QFile>

namespace Morvanth::Vrn::Debugger {

using Morvanth::Debugger::BreakpointContainer;

BreakpointHandler::BreakpointHandler(QObject* in_pParent) : QObject(in_pParent)
{
    qRegisterMetaType<Breakpoint*>();
}

BreakpointHandler::~BreakpointHandler()
{
    qDeleteAll(m_cBreakpoints);
}

BreakpointHandler::Breakpoint* BreakpointHandler::addBreakpoint(Breakpoint* in_pBreakpoint, bool in_bApply)
{
    if (findBreakpoint(in_pBreakpoint, false))
        return nullptr;
    Breakpoint* pClone = in_pBreakpoint->clone();
    m_cBreakpoints.append(pClone);
    if (in_bApply)
        applyBreakpoints(true);
    return pClone;
}

BreakpointHandler::Breakpoint* BreakpointHandler::at(int in_nIndex) const
{
    return m_cBreakpoints.value(in_nIndex, nullptr);
}

int BreakpointHandler::size() const
{
    return m_cBreakpoints.size();
}

int BreakpointHandler::unsetAll()
{
    int nCount = 0;
    // By index: the IDE may look the list up, or add to it, while it handles an unset.
    for (int i = 0; i < m_cBreakpoints.size(); ++i) {
        Breakpoint* pBreakpoint = m_cBreakpoints[i];
        if (pBreakpoint->state() != Breakpoint::State::Disabled) {
            emit unsetBreakpoint(pBreakpoint);
            pBreakpoint->setState(Breakpoint::State::Pending);
            ++nCount;
        }
        if (auto pContainer = qobject_cast<BreakpointContainer*>(pBreakpoint))
            pContainer->unsetAll();
    }
    return nCount;
}

BreakpointHandler::SourceBreakpoint* BreakpointHandler::findSourceBreakpoint(const QString& in_cFile, int in_nLine,
                                                                             int in_nKind,
                                                                             int in_nResourceType) const
{
    const std::string cFile = in_cFile.toStdString();
    for (Breakpoint* pBreakpoint : m_cBreakpoints) {
        auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint);
        if (pSource && pSource->kind() == in_nKind && pSource->resourceType() == in_nResourceType &&
            pSource->fileName() == cFile && pSource->lineNumber(false) == in_nLine)
            return pSource;
    }
    return nullptr;
}

BreakpointHandler::AddressBreakpoint* BreakpointHandler::findAddressBreakpoint(const std::string& in_cCore,
                                                                               std::uint64_t in_nAddress,
                                                                               int in_nKind,
                                                                               int in_nResourceType) const
{
    for (Breakpoint* pBreakpoint : m_cBreakpoints) {
        auto pAddress = qobject_cast<AddressBreakpoint*>(pBreakpoint);
        if (pAddress && pAddress->coreName() == in_cCore && pAddress->address() == in_nAddress &&
            pAddress->kind() == in_nKind && pAddress->resourceType() == in_nResourceType)
            return pAddress;
    }
    return nullptr;
}

BreakpointHandler::Breakpoint* BreakpointHandler::findBreakpoint(Breakpoint* in_pLike, bool in_bDeep) const
{
    for (Breakpoint* pBreakpoint : m_cBreakpoints) {
        if (pBreakpoint->isEqual(in_pLike))
            return pBreakpoint;
        auto pContainer = in_bDeep ? qobject_cast<BreakpointContainer*>(pBreakpoint) : nullptr;
        for (int i = 0; pContainer && i < pContainer->size(); ++i) {
            if (pContainer->at(i)->isEqual(in_pLike))
                return pContainer->at(i);
        }
    }
    return nullptr;
}

BreakpointHandler::Breakpoint* BreakpointHandler::findByKind(int in_nKind, int in_nResourceType) const
{
    for (Breakpoint* pBreakpoint : m_cBreakpoints) {
        if (pBreakpoint->kind() == in_nKind && pBreakpoint->resourceType() == in_nResourceType)
            return pBreakpoint;
    }
    return nullptr;
}

bool BreakpointHandler::hasPending() const
{
    for (Breakpoint* pBreakpoint : m_cBreakpoints) {
        if (pBreakpoint->state() == Breakpoint::State::Pending)
            return true;
    }
    return false;
}

void BreakpointHandler::load(Common::File::UserSettings*, const BreakpointIcons*)
{
}

void BreakpointHandler::applyBreakpoints(bool in_bApplyNow)
{
    emit update(in_bApplyNow);
}

bool BreakpointHandler::removeBreakpoint(Breakpoint* in_pBreakpoint)
{
    if (!m_cBreakpoints.contains(in_pBreakpoint))
        return false;
    emit unsetBreakpoint(in_pBreakpoint);
    m_cBreakpoints.removeOne(in_pBreakpoint);
    delete in_pBreakpoint;
    applyBreakpoints(false);
    return true;
}

void BreakpointHandler::clear()
{
    const QList<Breakpoint*> cBreakpoints = std::exchange(m_cBreakpoints, {});
    for (Breakpoint* pBreakpoint : cBreakpoints) {
        emit unsetBreakpoint(pBreakpoint);
        delete pBreakpoint;
    }
    applyBreakpoints(false);
}

int BreakpointHandler::save(Common::File::UserSettings*)
{
    return 0;
}

bool BreakpointHandler::setBreakpointEnabled(Breakpoint* in_pBreakpoint, bool in_bEnable)
{
    const int nState = in_pBreakpoint->state();
    if (nState == Breakpoint::State::Pending || nState == Breakpoint::State::Enabled) {
        if (in_bEnable && nState == Breakpoint::State::Enabled)
            return false;
        emit unsetBreakpoint(in_pBreakpoint);
        applyBreakpoints(false);
        return true;
    }
    if (!in_bEnable)
        return false;
    in_pBreakpoint->setState(Breakpoint::State::Pending);
    emit setBreakpoint(in_pBreakpoint);
    applyBreakpoints(true);
    return true;
}

void BreakpointHandler::setProjectFolder(const QString& in_cFolder)
{
    m_cProjectFolder = in_cFolder;
}

QString BreakpointHandler::projectFolder() const
{
    return m_cProjectFolder;
}

std::string BreakpointHandler::sourceLineText(SourceBreakpoint* in_pBreakpoint)
{
    QFile cFile(QString::fromStdString(in_pBreakpoint->fileName()));
    const int nLine = in_pBreakpoint->lineNumber(false);
    if (nLine < 1 || !cFile.open(QIODevice::ReadOnly))
        return std::string();
    for (int i = 1; i < nLine; ++i) {
        if (cFile.readLine().isEmpty())
            return std::string();
    }
    return QString::fromUtf8(cFile.readLine()).trimmed().toStdString();
}

} // namespace Morvanth::Vrn::Debugger
