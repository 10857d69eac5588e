#pragma once

#include <QString>
#include <QTimer>

#include <functional>

namespace Morvanth {
namespace Helper {

// A named single-shot timer that calls one member function of its owner with itself as the argument.
// Triggering it again before it expires restarts the wait, so a burst of triggers gives one call.
class DelayEvent : public QTimer
{
    Q_OBJECT

public:
    template <class T>
    DelayEvent(const QString& in_cName, int in_nInterval, T* in_pReceiver, void (T::*in_pSlot)(const DelayEvent&))
        : DelayEvent(in_cName, in_nInterval, [in_pReceiver, in_pSlot](const DelayEvent& in_cEvent) {
              (in_pReceiver->*in_pSlot)(in_cEvent);
          })
    {
    }
    DelayEvent();
    // A copy calls the same slot of the same receiver, with its own timer, not running.
    DelayEvent(const DelayEvent& in_cOther);
    // Takes the name, interval and slot of another event; its own timer is stopped.
    DelayEvent& operator=(const DelayEvent& in_cOther);
    ~DelayEvent() override;

    // Stops a waiting call; then starts waiting, or calls the slot at once when in_bImmediate is set.
    // An event without a slot does nothing.
    void trigger(bool in_bImmediate);

    const QString& name() const;

public slots:
    void onSingleShot();

private:
    using Slot = std::function<void(const DelayEvent&)>;

    DelayEvent(const QString& in_cName, int in_nInterval, Slot in_cSlot);
    void connectTimer();

    QString m_cName;
    int m_nInterval;
    Slot m_cSlot;
};

} // namespace Helper
} // namespace Morvanth
