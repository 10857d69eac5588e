#pragma once

#include "coreplugin/Context.h"

class QWidget;

namespace Core {

// Places widgets on the main window's status bar: in one of three slots from the left, or at the right.
class StatusBarManager
{
public:
    enum StatusBarPosition { First = 0, Second = 1, Third = 2, LastLeftAligned = Third, RightCorner };

    // Without a main window the widget is not shown. The context is not used by the status bar.
    static void addStatusBarWidget(QWidget* in_pWidget, StatusBarPosition in_nPosition, const Context& in_cContext = Context());
};

} // namespace Core
