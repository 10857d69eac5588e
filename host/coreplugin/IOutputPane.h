#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace Core {

// A pane of the output area at the bottom of the main window. Panes are found through the plug-in
// manager's object pool; the output area shows every pane in the pool.
class IOutputPane : public QObject
{
    Q_OBJECT

public:
    enum Flag { NoModeSwitch = 0, ModeSwitch = 1, WithFocus = 2, EnsureSizeHint = 4, Flash = 512 };

    explicit IOutputPane(QObject* in_pParent = nullptr);

    virtual QString displayName() const = 0;
    virtual QWidget* outputWidget() = 0;
    virtual void clearContents() = 0;

    // ModeSwitch brings the pane to the front, WithFocus also gives it the keyboard focus, and Flash
    // marks its tab until the user looks at it.
    void showPage(int in_nFlags);
    // Takes the pane out of view: the output area shows another pane that was not hidden.
    void hidePage();

signals:
    void showPageRequested(int in_nFlags);
    void hidePageRequested();
};

} // namespace Core
