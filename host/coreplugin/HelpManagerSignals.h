#pragma once

#include <QObject>

namespace Core {

// Announces the help's set-up (once the IDE has started) and every change of the registered files; reached
// as HelpManager::Signals.
class HelpManagerSignals : public QObject
{
    Q_OBJECT

public:
    static HelpManagerSignals* instance();

signals:
    void setupFinished();
    void documentationChanged();
};

} // namespace Core
