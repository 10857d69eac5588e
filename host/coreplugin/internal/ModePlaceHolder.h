#pragma once

#include "coreplugin/Id.h"

#include <QWidget>

#include <functional>

namespace Core {
namespace Internal {

// A place in a mode's widget for a widget that the modes share (the editor area, the output panes, the
// navigation side bar): while its mode is current the shared widget is shown here. When a mode without
// such a place becomes current, the widget goes back to its default place, if it has one.
class ModePlaceHolder : public QWidget
{
    Q_OBJECT

public:
    ~ModePlaceHolder() override;

    Id mode() const;

protected:
    // in_cContent gives the shared widget (null while there is none); in_cReturn puts it back to its
    // default place (null: it stays where it is).
    ModePlaceHolder(Id in_cMode, std::function<QWidget*()> in_cContent, std::function<void(QWidget*)> in_cReturn,
                    QWidget* in_pParent);

private:
    void onCurrentModeChanged(Id in_cMode);
    void take(QWidget* in_pContent);
    void giveBack(QWidget* in_pContent);

    Id m_cMode;
    std::function<QWidget*()> m_cContent;
    std::function<void(QWidget*)> m_cReturn;
};

} // namespace Internal
} // namespace Core
