#pragma once

#include "coreplugin/internal/ModePlaceHolder.h"

#include <QPointer>

class QSplitter;

namespace Core {

namespace Internal {
class MainWindow;
}

// The output panes' place in a mode. In a mode without one they show below the modes in the main window.
class OutputPanePlaceHolder : public Internal::ModePlaceHolder
{
    Q_OBJECT

public:
    explicit OutputPanePlaceHolder(Id in_cMode, QWidget* in_pParent = nullptr);

private:
    friend class Internal::MainWindow;

    // The output panes and their default place, the last widget of the splitter.
    static void setDefaultPlace(QWidget* in_pPanes, QSplitter* in_pSplitter);
    static void returnToDefault(QWidget* in_pPanes);

    static QPointer<QWidget> s_pPanes;
    static QPointer<QSplitter> s_pSplitter;
};

} // namespace Core
