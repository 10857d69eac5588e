/*
 * Moves one shared widget between the places that modes keep for it, changing its parent as the
 * current mode changes. Each place holder reacts on its own: the one whose mode became current
 * takes the widget, while another gives it back only if it is still the parent. The order in which
 * they are notified therefore does not matter.
 */
#include "coreplugin/internal/ModePlaceHolder.h"

#include "coreplugin/ModeManager.h"

#include <QVBoxLayout>

namespace Core {
namespace Internal {

ModePlaceHolder::ModePlaceHolder(Id in_cMode, std::function<QWidget*()> in_cContent,
                                 std::function<void(QWidget*)> in_cReturn, QWidget* in_pParent)
    : QWidget(in_pParent), m_cMode(in_cMode), m_cContent(std::move(in_cContent)), m_cReturn(std::move(in_cReturn))
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    connect(ModeManager::instance(), &ModeManager::currentModeChanged, this, &ModePlaceHolder::onCurrentModeChanged);
    // A place holder made while its mode is already current would otherwise stay empty until a
    // later mode change.
    if (ModeManager::currentModeId() == m_cMode)
        onCurrentModeChanged(m_cMode);
}

// A shared widget goes back to its default place before the place holder goes; without one it goes with it.
ModePlaceHolder::~ModePlaceHolder()
{
    QWidget* pContent = m_cReturn ? m_cContent() : nullptr;
    if (pContent && pContent->parentWidget() == this)
        giveBack(pContent);
}

Id ModePlaceHolder::mode() const
{
    return m_cMode;
}

void ModePlaceHolder::giveBack(QWidget* in_pContent)
{
    if (m_cReturn)
        m_cReturn(in_pContent);
}

void ModePlaceHolder::onCurrentModeChanged(Id in_cMode)
{
    QWidget* pContent = m_cContent();
    if (!pContent)
        return;
    if (in_cMode == m_cMode)
        take(pContent);
    else if (pContent->parentWidget() == this)
        giveBack(pContent);
}

void ModePlaceHolder::take(QWidget* in_pContent)
{
    if (in_pContent->parentWidget() == this)
        return;
    layout()->addWidget(in_pContent);
    // Changing a widget's parent hides it, so it has to be shown again.
    in_pContent->show();
}

} // namespace Internal
} // namespace Core
