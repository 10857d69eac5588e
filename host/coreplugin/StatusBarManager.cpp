/*
 * Routes a widget either to the permanent right side of the status bar or into the layout of a
 * numbered left slot. The slots are found again by object name, so no pointer to them outlives the
 * window.
 */
#include "coreplugin/StatusBarManager.h"

#include "coreplugin/ICore.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QStatusBar>

namespace Core {

namespace {

// The position replaces %1: Third gives "StatusBarSlot2".
const char g_cSlotName[] = "StatusBarSlot%1";

// The three left slots, made on first use in the current main window's status bar.
QHBoxLayout* leftSlot(QStatusBar* in_pBar, int in_nPosition)
{
    auto* pSlot = in_pBar->findChild<QWidget*>(QString::fromLatin1(g_cSlotName).arg(in_nPosition));
    if (!pSlot) {
        // All three are made together in position order, so a first request for Third still leaves
        // First and Second to its left.
        for (int i = StatusBarManager::First; i <= StatusBarManager::LastLeftAligned; ++i) {
            auto* pWidget = new QWidget(in_pBar);
            pWidget->setObjectName(QString::fromLatin1(g_cSlotName).arg(i));
            auto* pLayout = new QHBoxLayout(pWidget);
            pLayout->setContentsMargins(0, 0, 0, 0);
            in_pBar->addWidget(pWidget);
        }
        pSlot = in_pBar->findChild<QWidget*>(QString::fromLatin1(g_cSlotName).arg(in_nPosition));
    }
    // The cast holds because the loop above gives each slot a QHBoxLayout.
    return static_cast<QHBoxLayout*>(pSlot->layout());
}

} // namespace

void StatusBarManager::addStatusBarWidget(QWidget* in_pWidget, StatusBarPosition in_nPosition, const Context& in_cContext)
{
    Q_UNUSED(in_cContext)
    QMainWindow* pWindow = ICore::mainWindow();
    if (!pWindow)
        return;
    if (in_nPosition == RightCorner)
        pWindow->statusBar()->addPermanentWidget(in_pWidget);
    else
        leftSlot(pWindow->statusBar(), in_nPosition)->addWidget(in_pWidget);
}

} // namespace Core
