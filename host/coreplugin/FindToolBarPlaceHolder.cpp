/*
 * Keeps its owner in a guarded pointer, so owner() gives null once that widget is deleted.
 */
#include "coreplugin/FindToolBarPlaceHolder.h"

namespace Core {

FindToolBarPlaceHolder::FindToolBarPlaceHolder(QWidget* in_pOwner, QWidget* in_pParent)
    : QWidget(in_pParent), m_pOwner(in_pOwner)
{
    setObjectName(QStringLiteral("FindToolBarPlaceHolder"));
    hide();
}

QWidget* FindToolBarPlaceHolder::owner() const
{
    return m_pOwner;
}

} // namespace Core
