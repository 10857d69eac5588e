#pragma once

#include "coreplugin/InfoBarEntry.h"

#include <QList>
#include <QObject>

namespace Core {

// The messages shown above the editors of a document, at most one per id.
class InfoBar : public QObject
{
    Q_OBJECT

public:
    explicit InfoBar(QObject* in_pParent = nullptr);

    // False, changing nothing, when an entry of that id is shown already.
    bool addInfo(const InfoBarEntry& in_cEntry);
    void removeInfo(Id in_cId);
    bool containsInfo(Id in_cId) const;
    QList<InfoBarEntry> entries() const { return m_cEntries; }

signals:
    void changed();

private:
    QList<InfoBarEntry> m_cEntries;
};

} // namespace Core
