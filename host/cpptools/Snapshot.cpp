/*
 * Stores documents under cleaned paths, so different spellings of a path find the same entry.
 */
#include "cpptools/Snapshot.h"

#include <QDir>

namespace CPlusPlus {

namespace {
QString key(const QString& in_cFileName)
{
    // Works on the text alone: "a/../b.h" becomes "b.h", and symbolic links aren't resolved.
    return QDir::cleanPath(in_cFileName);
}
} // namespace

void Snapshot::insert(const Document::Ptr& in_pDocument)
{
    if (in_pDocument)
        m_cDocuments.insert(key(in_pDocument->fileName()), in_pDocument);
}

Document::Ptr Snapshot::document(const QString& in_cFileName) const
{
    return m_cDocuments.value(key(in_cFileName));
}

bool Snapshot::contains(const QString& in_cFileName) const
{
    return m_cDocuments.contains(key(in_cFileName));
}

} // namespace CPlusPlus
