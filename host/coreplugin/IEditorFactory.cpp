/*
 * Keeps the list of living editor factories and finds those fit for a file. The list holds plain
 * pointers and does not own the factories. For a file, each factory is ranked by the fewest steps
 * from the file's MIME type up through its parent types to one the factory names.
 */
#include "coreplugin/IEditorFactory.h"

#include "utils/MimeDatabase.h"

namespace Core {

namespace {

QList<IEditorFactory*>& factories()
{
    // Made on first use, so it is ready even for a factory constructed during static
    // initialization.
    static QList<IEditorFactory*> s_cFactories;
    return s_cFactories;
}

// How far the type derives from the name: 0 for the type itself, -1 when it does not.
int distance(const Utils::MimeType& in_cType, const QString& in_cName, int in_nDepth = 0)
{
    // The depth limit ends the recursion should parent types form a cycle.
    if (!in_cType.isValid() || in_nDepth > 16)
        return -1;
    if (in_cType.name() == in_cName)
        return in_nDepth;
    int nBest = -1;
    for (const QString& cParent : in_cType.parentMimeTypes()) {
        // With several ways up, the shortest counts: a name that is both a parent and a
        // grandparent gives 1, not 2.
        const int nDistance = distance(Utils::mimeTypeForName(cParent), in_cName, in_nDepth + 1);
        if (nDistance >= 0 && (nBest < 0 || nDistance < nBest))
            nBest = nDistance;
    }
    return nBest;
}

} // namespace

IEditorFactory::IEditorFactory(QObject* in_pParent) : QObject(in_pParent)
{
    // This runs before the subclass's constructor body, so the factory is listed before it has any
    // MIME types.
    factories().append(this);
}

IEditorFactory::~IEditorFactory()
{
    factories().removeAll(this);
}

const QList<IEditorFactory*> IEditorFactory::allEditorFactories()
{
    return factories();
}

QList<IEditorFactory*> IEditorFactory::preferredEditorFactories(const QString& in_cFileName)
{
    const Utils::MimeType cType = Utils::mimeTypeForFile(in_cFileName);
    QList<QPair<int, IEditorFactory*>> cRanked;
    for (IEditorFactory* pFactory : qAsConst(factories())) {
        // The closest name decides: distances 2 and 0 rank the factory 0, and one left at -1 is
        // dropped.
        int nBest = -1;
        for (const QString& cName : pFactory->mimeTypes()) {
            const int nDistance = distance(cType, cName);
            if (nDistance >= 0 && (nBest < 0 || nDistance < nBest))
                nBest = nDistance;
        }
        if (nBest >= 0)
            cRanked.append({nBest, pFactory});
    }
    // Stable, so factories at the same distance stay in registration order.
    std::stable_sort(cRanked.begin(), cRanked.end(),
                     [](const QPair<int, IEditorFactory*>& a, const QPair<int, IEditorFactory*>& b) { return a.first < b.first; });
    QList<IEditorFactory*> cResult;
    for (const auto& cEntry : qAsConst(cRanked))
        cResult.append(cEntry.second);
    return cResult;
}

Id IEditorFactory::id() const
{
    return m_cId;
}

void IEditorFactory::setId(Id in_cId)
{
    m_cId = in_cId;
}

QString IEditorFactory::displayName() const
{
    return m_cDisplayName;
}

void IEditorFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

QStringList IEditorFactory::mimeTypes() const
{
    return m_cMimeTypes;
}

void IEditorFactory::addMimeType(const QString& in_cMimeType)
{
    m_cMimeTypes.append(in_cMimeType);
}

} // namespace Core
