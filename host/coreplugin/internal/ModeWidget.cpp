/*
 * Keeps a column of mode buttons and a stack of mode widgets in step with a list of modes.
 * refresh() first drops what belongs to modes no longer listed, then creates, updates and orders
 * the rest, using two hashes keyed by the mode pointer. A click does not switch the stack itself:
 * it asks ModeManager to activate the mode, and the stack changes in refresh(). The action buttons
 * below are independent of this and are rebuilt as a whole.
 */
#include "coreplugin/internal/ModeWidget.h"

#include "coreplugin/IMode.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/NavigationWidget.h"
#include "coreplugin/NavigationWidgetPlaceHolder.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Core {
namespace Internal {

ModeWidget::ModeWidget(QWidget* in_pParent) : QWidget(in_pParent), m_pStack(new QStackedWidget(this))
{
    auto* pBar = new QWidget(this);
    pBar->setObjectName(QStringLiteral("ModeBar"));
    pBar->setBackgroundRole(QPalette::Mid);
    pBar->setAutoFillBackground(true);
    m_pBarLayout = new QVBoxLayout(pBar);
    m_pBarLayout->setContentsMargins(2, 2, 2, 2);
    m_pBarLayout->setSpacing(2);
    // The stretch separates the two groups: mode buttons are inserted before it and stay at the
    // top, action buttons come after it and stay at the bottom.
    m_pBarLayout->addStretch();
    m_pActionLayout = new QVBoxLayout;
    m_pActionLayout->setSpacing(2);
    m_pBarLayout->addLayout(m_pActionLayout);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(pBar);
    auto* pSplitter = new QSplitter(Qt::Horizontal, this);
    pSplitter->addWidget(NavigationWidget::instance());
    pSplitter->addWidget(m_pStack);
    // Extra width goes to the mode stack, not to the side bars next to it.
    pSplitter->setStretchFactor(1, 1);
    pSplitter->setSizes({280, 1000});
    // The right side bar follows the modes; it shows once a view is activated in it.
    NavigationWidget* pRight = NavigationWidget::instance(Side::Right);
    pSplitter->addWidget(pRight);
    pSplitter->setStretchFactor(2, 0);
    NavigationWidgetPlaceHolder::setDefaultPlace(pSplitter);
    pLayout->addWidget(pSplitter, 1);
}

void ModeWidget::refresh(const QVector<IMode*>& in_cModes, IMode* in_pCurrent)
{
    removeGoneModes(in_cModes);
    for (int i = 0; i < in_cModes.size(); ++i) {
        IMode* pMode = in_cModes[i];
        QToolButton* pButton = button(pMode);
        pButton->setText(pMode->displayName());
        pButton->setIcon(pMode->icon());
        pButton->setChecked(pMode == in_pCurrent);
        // Taking the button out and inserting it at i brings the bar into the given order. If A, B
        // becomes B, A, the first pass puts B at 0 and the second puts A at 1. As the buttons of
        // gone modes were deleted before, i never lies behind the stretch.
        m_pBarLayout->removeWidget(pButton);
        m_pBarLayout->insertWidget(i, pButton);
        QWidget* pWidget = pMode->widget();
        if (pWidget && m_pStack->indexOf(pWidget) < 0)
            m_pStack->addWidget(pWidget);
        // Remembered so that removeGoneModes can take the widget off the stack without asking the
        // mode, which may be deleted by then.
        m_cWidgets[pMode] = pWidget;
    }
    if (in_pCurrent && in_pCurrent->widget())
        m_pStack->setCurrentWidget(in_pCurrent->widget());
    NavigationWidgetPlaceHolder::updateDefaultPlace();
}

void ModeWidget::setActions(const QList<QAction*>& in_cActions)
{
    // A deleted button leaves its layout by itself, so m_pActionLayout needs no clean-up.
    qDeleteAll(m_cActionButtons);
    m_cActionButtons.clear();
    for (QAction* pAction : in_cActions) {
        auto* pButton = new QToolButton;
        pButton->setObjectName(QStringLiteral("ModeBarAction"));
        pButton->setDefaultAction(pAction);
        pButton->setIconSize(QSize(32, 32));
        pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_pActionLayout->addWidget(pButton);
        m_cActionButtons.append(pButton);
    }
}

QToolButton* ModeWidget::button(IMode* in_pMode)
{
    // A reference into the hash: the first access makes a null entry, which is then filled in
    // place.
    QToolButton*& pButton = m_cButtons[in_pMode];
    if (!pButton) {
        pButton = new QToolButton(this);
        pButton->setCheckable(true);
        pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        pButton->setIconSize(QSize(32, 32));
        pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QToolButton* pClicked = pButton;
        connect(pButton, &QToolButton::clicked, this, [in_pMode, pClicked] {
            ModeManager::activateMode(in_pMode->id());
            // A click toggles a checkable button by itself. Setting the state from the mode that
            // is really current keeps the button checked when its mode was current already, and
            // unchecks it when the activation did not take effect.
            pClicked->setChecked(ModeManager::currentMode() == in_pMode);
        });
    }
    return pButton;
}

// Buttons of modes that went are deleted; their widgets leave the stack but stay its children, so that
// they are deleted with the window unless their owner deletes them first.
void ModeWidget::removeGoneModes(const QVector<IMode*>& in_cModes)
{
    for (auto it = m_cButtons.begin(); it != m_cButtons.end();) {
        if (in_cModes.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        if (QWidget* pWidget = m_cWidgets.take(it.key()))
            m_pStack->removeWidget(pWidget);
        it = m_cButtons.erase(it);
    }
}

} // namespace Internal
} // namespace Core
