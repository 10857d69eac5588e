#pragma once

#include "cpptools/Document.h"

#include <QHash>

namespace CPlusPlus {

// The code model's documents at one moment, by file path.
class Snapshot
{
public:
    void insert(const Document::Ptr& in_pDocument);
    // Null when the file is not in the snapshot.
    Document::Ptr document(const QString& in_cFileName) const;
    bool contains(const QString& in_cFileName) const;
    int size() const { return m_cDocuments.size(); }
    bool isEmpty() const { return m_cDocuments.isEmpty(); }

private:
    QHash<QString, Document::Ptr> m_cDocuments;
};

} // namespace CPlusPlus
