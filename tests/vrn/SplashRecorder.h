#pragma once

#include <QApplication>
#include <QEvent>
#include <QSplashScreen>
#include <QStringList>
#include <QVariant>

#include <functional>

// Records the messages of every splash screen shown while it exists, in order.
class SplashRecorder : public QObject
{
public:
    SplashRecorder() { qApp->installEventFilter(this); }
    ~SplashRecorder() override { qApp->removeEventFilter(this); }

    QStringList m_cMessages;
    // Called when a splash screen is first shown, before it paints.
    std::function<void()> m_cOnShown;

protected:
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override
    {
        auto* pSplash = qobject_cast<QSplashScreen*>(in_pObject);
        if (pSplash && in_pEvent->type() == QEvent::Show && !pSplash->property(g_pRecorded).toBool()) {
            pSplash->setProperty(g_pRecorded, true);
            connect(pSplash, &QSplashScreen::messageChanged, this,
                    [this](const QString& in_cMessage) { m_cMessages.append(in_cMessage); });
            if (m_cOnShown)
                m_cOnShown();
        }
        return false;
    }

private:
    static constexpr const char* g_pRecorded = "recordedBySplashRecorder";
};
