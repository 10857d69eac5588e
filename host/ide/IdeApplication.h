#pragma once

#include <QApplication>

// The IDE's application: it knows whether an event is being delivered, so that the outermost event loop's
// idle can be told from a wait inside a handler (a nested processEvents or event loop).
class IdeApplication : public QApplication
{
public:
    IdeApplication(int& io_nArgc, char** io_pArgv);

    bool notify(QObject* in_pReceiver, QEvent* in_pEvent) override;
    // True while no event is being delivered on the GUI thread: the outermost loop runs.
    bool isOutermost() const;
    // How many events were delivered on the GUI thread so far.
    quint64 delivered() const;

private:
    int m_nDelivering = 0;
    quint64 m_nDelivered = 0;
};
