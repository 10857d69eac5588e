#pragma once

// Collects the warnings Qt's message handler gets while it lives; the handler before it comes back after.
#include <QStringList>
#include <QtGlobal>

namespace TestSupport {

class WarningRecorder
{
public:
    WarningRecorder() : m_pPrevious(qInstallMessageHandler(&WarningRecorder::handle)) { warnings().clear(); }
    ~WarningRecorder() { qInstallMessageHandler(m_pPrevious); }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    static QStringList& warnings()
    {
        static QStringList s_cWarnings;
        return s_cWarnings;
    }

private:
    static void handle(QtMsgType in_nType, const QMessageLogContext&, const QString& in_cText)
    {
        if (in_nType == QtWarningMsg)
            warnings().append(in_cText);
    }

    QtMessageHandler m_pPrevious;
};

} // namespace TestSupport
