#pragma once

#include "coreplugin/internal/ModePlaceHolder.h"

#include <QPointer>

namespace Core {

namespace Internal {
class MainWindow;
}

// The editor area's place in a mode: the one editor area, with its open editors, shows in the place of
// the current mode. In a mode without one, and when a place goes, it returns to the Edit mode's place.
class EditorManagerPlaceHolder : public Internal::ModePlaceHolder
{
    Q_OBJECT

public:
    explicit EditorManagerPlaceHolder(Id in_cMode, QWidget* in_pParent = nullptr);
    ~EditorManagerPlaceHolder() override;

private:
    friend class Internal::MainWindow;

    static void setDefaultPlace(EditorManagerPlaceHolder* in_pPlace);
    static void returnToDefault(QWidget* in_pArea);

    static QPointer<EditorManagerPlaceHolder> s_pDefault;
};

} // namespace Core
