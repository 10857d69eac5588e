#pragma once

#include "coreplugin/internal/ModePlaceHolder.h"

#include <QPointer>

class QSplitter;

namespace Core {

namespace Internal {
class ModeWidget;
}

// The navigation side bar's place in a mode. In a mode without one it shows beside the modes while that
// mode asks for it (IMode::hasNavigationSideBar).
class NavigationWidgetPlaceHolder : public Internal::ModePlaceHolder
{
    Q_OBJECT

public:
    explicit NavigationWidgetPlaceHolder(Id in_cMode, QWidget* in_pParent = nullptr);

private:
    friend class Internal::ModeWidget;

    // The side bar's default place: the first widget of the splitter.
    static void setDefaultPlace(QSplitter* in_pSplitter);
    static void returnToDefault(QWidget* in_pNavigation);
    static void updateDefaultPlace();

    static QPointer<QSplitter> s_pSplitter;
};

} // namespace Core
