#pragma once

#include <QApplication>
#include <QEvent>
#include <QSplashScreen>
#include <QStringList>
#include <QVariant>

// Records the messages of every splash screen shown while it exists, in order.
class SplashRecorder : public QObject
{
public:
    SplashRecorder() { qApp->installEventFilter(this); }
    ~SplashRecorder() override { qApp->removeEventFilter(this); }

    QStringList m_cMessages;

protected:
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override
    {
        auto* pSplash = qobject_cast<QSplashScreen*>(in_pObject);
        if (pSplash && in_pEvent->type() == QEvent::Show && !pSplash->property(g_pRecorded).toBool()) {
            pSplash->setProperty(g_pRecorded, true);
            connect(pSplash, &QSplashScreen::messageChanged, this,
                    [this](const QString& in_cMessage) { m_cMessages.append(in_cMessage); });
        }
        return false;
    }

private:
    static constexpr const char* g_pRecorded = "recordedBySplashRecorder";
};
