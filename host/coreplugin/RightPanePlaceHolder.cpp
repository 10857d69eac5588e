/*
 * Stores a mode's id in a widget whose explicit hide() holds when its parent is shown.
 */
#include "coreplugin/RightPanePlaceHolder.h"

namespace Core {

RightPanePlaceHolder::RightPanePlaceHolder(Id in_cMode, QWidget* in_pParent) : QWidget(in_pParent), m_cMode(in_cMode)
{
    setObjectName(QStringLiteral("RightPanePlaceHolder"));
    hide();
}

Id RightPanePlaceHolder::mode() const
{
    return m_cMode;
}

} // namespace Core
