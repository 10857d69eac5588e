/*
 * Collects the messages of splash screens for a test to read later: an application-wide event
 * filter spots a splash screen as it is shown and connects to its messageChanged signal, whose
 * texts go to one list and then to the optional function. It needs a QApplication that exists
 * before it and outlives it.
 */
#pragma once

#include <QApplication>
#include <QEvent>
#include <QSplashScreen>
#include <QStringList>
#include <QVariant>

#include <functional>

// Records the messages of every splash screen shown while it exists, in order; a given function sees each one
// as it is shown.
class SplashRecorder : public QObject
{
public:
    explicit SplashRecorder(std::function<void(const QString&)> in_cOnMessage = {})
        : m_cOnMessage(std::move(in_cOnMessage))
    {
        qApp->installEventFilter(this);
    }
    ~SplashRecorder() override { qApp->removeEventFilter(this); }

    QStringList m_cMessages;

protected:
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override
    {
        auto* pSplash = qobject_cast<QSplashScreen*>(in_pObject);
        // A screen hidden and shown again sends another Show event; the property keeps it from
        // being connected twice and each message from being recorded twice.
        if (pSplash && in_pEvent->type() == QEvent::Show && !pSplash->property(g_pRecorded).toBool()) {
            pSplash->setProperty(g_pRecorded, true);
            connect(pSplash, &QSplashScreen::messageChanged, this,
                    [this](const QString& in_cMessage) {
                        m_cMessages.append(in_cMessage);
                        if (m_cOnMessage)
                            m_cOnMessage(in_cMessage);
                    });
        }
        // False passes the event on, so the splash screen behaves as if unwatched.
        return false;
    }

private:
    std::function<void(const QString&)> m_cOnMessage;
    static constexpr const char* g_pRecorded = "recordedBySplashRecorder";
};
