/*
 * Stores the message's id, text and suppression mode as the caller gives them.
 */
#include "coreplugin/InfoBarEntry.h"

namespace Core {

InfoBarEntry::InfoBarEntry(Id in_cId, const QString& in_cInfoText, GlobalSuppressionMode in_nSuppression)
    : m_cId(in_cId), m_cInfoText(in_cInfoText), m_nSuppression(in_nSuppression)
{
}

} // namespace Core
