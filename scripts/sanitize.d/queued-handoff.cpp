// Checks tsan-judge against Qt alone: a std::thread emits queued signals (QString, int) to an object of the
// main thread. Every report of a plain run is a hand-over through Qt's event queue; with the argument
// "race" the thread also writes a counter that the slot reads unguarded, a real race the judge must fail.
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstring>
#include <thread>

namespace {
int g_nUnguarded = 0;
}

class Sender : public QObject
{
    Q_OBJECT
signals:
    void state(QString, int);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    int seen = 0;
public slots:
    void onState(QString in_cCore, int in_nState)
    {
        seen += in_cCore.size() + in_nState + g_nUnguarded % 2;
        if (seen > 2000)
            QCoreApplication::quit();
    }
};

int main(int argc, char** argv)
{
    QCoreApplication cApp(argc, argv);
    const bool bRace = argc > 1 && std::strcmp(argv[1], "race") == 0;
    Sender cSender;
    Receiver cReceiver;
    QObject::connect(&cSender, &Sender::state, &cReceiver, &Receiver::onState, Qt::QueuedConnection);
    std::thread cThread([&] {
        for (int i = 0; i < 200; ++i) {
            if (bRace)
                ++g_nUnguarded;
            emit cSender.state(QStringLiteral("cpu%1").arg(i), i % 5);
        }
    });
    QTimer::singleShot(5000, &cApp, &QCoreApplication::quit);
    cApp.exec();
    cThread.join();
    return 0;
}

#include "queued-handoff.moc"
