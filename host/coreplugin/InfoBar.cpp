/*
 * Keeps messages in the order they were added and emits changed after each actual change; a
 * refused duplicate or an unknown id emits nothing.
 */
#include "coreplugin/InfoBar.h"

namespace Core {

InfoBar::InfoBar(QObject* in_pParent) : QObject(in_pParent) {}

bool InfoBar::addInfo(const InfoBarEntry& in_cEntry)
{
    if (containsInfo(in_cEntry.id()))
        return false;
    m_cEntries.append(in_cEntry);
    emit changed();
    return true;
}

void InfoBar::removeInfo(Id in_cId)
{
    for (int i = 0; i < m_cEntries.size(); ++i) {
        if (m_cEntries.at(i).id() == in_cId) {
            m_cEntries.removeAt(i);
            emit changed();
            // Ids are unique in the list, so the search can end here.
            return;
        }
    }
}

bool InfoBar::containsInfo(Id in_cId) const
{
    for (const InfoBarEntry& cEntry : m_cEntries)
        if (cEntry.id() == in_cId)
            return true;
    return false;
}

} // namespace Core
