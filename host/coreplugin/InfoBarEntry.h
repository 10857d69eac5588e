/*
 * Carries one message as a plain value without setters. InfoBar keeps copies in its list and tells
 * them apart by id alone, so entries with equal ids but different texts count as the same.
 */
#pragma once

#include "coreplugin/Id.h"

#include <QString>

namespace Core {

// One message of a document's information bar.
class InfoBarEntry
{
public:
    enum GlobalSuppressionMode { GlobalSuppressionDisabled, GlobalSuppressionEnabled };

    InfoBarEntry(Id in_cId, const QString& in_cInfoText,
                 GlobalSuppressionMode in_nSuppression = GlobalSuppressionDisabled);

    Id id() const { return m_cId; }
    QString text() const { return m_cInfoText; }
    GlobalSuppressionMode globalSuppression() const { return m_nSuppression; }

private:
    Id m_cId;
    QString m_cInfoText;
    GlobalSuppressionMode m_nSuppression;
};

} // namespace Core
