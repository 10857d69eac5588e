#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QAction;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace Core {

class IMode;

namespace Internal {

// The mode bar (one button per mode, highest priority on top), the navigation side bar and the widget of
// the current mode.
class ModeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ModeWidget(QWidget* in_pParent = nullptr);

    // Shows the modes in the given order with the current one selected.
    void refresh(const QVector<IMode*>& in_cModes, IMode* in_pCurrent);
    // Shows one button per action below the modes, in the given order.
    void setActions(const QList<QAction*>& in_cActions);

private:
    QToolButton* button(IMode* in_pMode);
    void removeGoneModes(const QVector<IMode*>& in_cModes);

    QVBoxLayout* m_pBarLayout;
    QVBoxLayout* m_pActionLayout;
    QList<QToolButton*> m_cActionButtons;
    QStackedWidget* m_pStack;
    QHash<IMode*, QToolButton*> m_cButtons;
    QHash<IMode*, QPointer<QWidget>> m_cWidgets;
};

} // namespace Internal
} // namespace Core
