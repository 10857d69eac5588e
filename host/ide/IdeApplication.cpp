#include "IdeApplication.h"

#include <QThread>

IdeApplication::IdeApplication(int& io_nArgc, char** io_pArgv) : QApplication(io_nArgc, io_pArgv)
{
}

bool IdeApplication::notify(QObject* in_pReceiver, QEvent* in_pEvent)
{
    // Only the GUI thread's deliveries count: other threads send events too (a library load moves its loader).
    if (QThread::currentThread() != thread())
        return QApplication::notify(in_pReceiver, in_pEvent);
    ++m_nDelivering;
    ++m_nDelivered;
    const bool bResult = QApplication::notify(in_pReceiver, in_pEvent);
    --m_nDelivering;
    return bResult;
}

bool IdeApplication::isOutermost() const
{
    return m_nDelivering == 0;
}

quint64 IdeApplication::delivered() const
{
    return m_nDelivered;
}
