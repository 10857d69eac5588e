/*
 * Turns library errors and events into single lines stamped with the time and emits them as
 * systemInfo. Lines go out at once, except core errors reported with the hold flag: these wait in
 * a list until a single-shot timer ends, or until dropHeld() discards them.
 */
#include "debugger/engine/ErrorReports.h"

#include "debugger/engine/ErrorTexts.h"

#include <QTime>

#include <utility>

namespace Morvanth::Debugger {

ErrorReports::ErrorReports(QObject* in_pParent)
    : QObject(in_pParent)
{
    m_cHold.setSingleShot(true);
    m_cHold.setInterval(s_nHoldMilliseconds);
    connect(&m_cHold, &QTimer::timeout, this, &ErrorReports::onHoldEnded);
}

std::string ErrorReports::errorText(Device::CORE_DEBUG* in_pApi, int in_nCode)
{
    std::string cText;
    if (const char* pText = findErrorText(CORE_ERROR_TEXTS, in_nCode))
        cText = pText;
    if (in_pApi) {
        // The library knows only its last error, so its text replaces the one from the table only
        // if that error still has the code asked for; otherwise the text would describe another
        // failure.
        const char* pLast = nullptr;
        if (in_pApi->cd_get_last_error(&pLast) == in_nCode && pLast)
            cText = pLast;
    }
    return cText;
}

void ErrorReports::reportError(Device::CORE_DEBUG* in_pApi, Device::DEVICE_CONTROL* in_pDeviceControl,
                               const std::string& in_cContext, std::string* out_pErrorText)
{
    const QString cMessage = stampedContext(in_cContext);
    const char* pLast = nullptr;
    if (in_pApi) {
        const int nCode = in_pApi->cd_get_last_error(&pLast);
        emit systemInfo(tr("Core: %1").arg(withLibraryText(cMessage, nCode, pLast)));
        if (out_pErrorText)
            *out_pErrorText = errorText(in_pApi, nCode);
    } else if (in_pDeviceControl) {
        const int nCode = in_pDeviceControl->dc_get_last_error(&pLast);
        emit systemInfo(tr("Device: %1").arg(withLibraryText(cMessage, nCode, pLast)));
        if (out_pErrorText) {
            const char* pText = findErrorText(DEVICE_ERROR_TEXTS, nCode);
            *out_pErrorText = pText ? pText : "";
        }
    } else {
        emit systemInfo(cMessage);
        if (out_pErrorText)
            *out_pErrorText = "No Known Errors";
    }
}

void ErrorReports::reportCoreFault(const std::string& in_cContext, const QString& in_cText)
{
    emit systemInfo(tr("Core: %1 - %2").arg(stampedContext(in_cContext), in_cText));
}

void ErrorReports::reportCoreError(const std::string& in_cContext, int in_nCode, const std::string& in_cText,
                                   bool in_bHold)
{
    const QString cLine = tr("Core: %1").arg(withLibraryText(stampedContext(in_cContext), in_nCode, in_cText.c_str()));
    if (!in_bHold) {
        emit systemInfo(cLine);
        return;
    }
    // The line already carries the time of the report, not of its later output. A running timer is
    // not restarted, so the hold counts from the first line: a second one arriving halfway waits
    // only the remaining half.
    m_cHeld << cLine;
    if (!m_cHold.isActive())
        m_cHold.start();
}

void ErrorReports::reportDeviceEvent(const std::string& in_cContext)
{
    emit systemInfo(tr("Device: %1").arg(stampedContext(in_cContext)));
}

void ErrorReports::dropHeld()
{
    m_cHeld.clear();
    m_cHold.stop();
}

void ErrorReports::onHoldEnded()
{
    // The list is emptied before the first emit, so a slot that reports another held error starts
    // a new list and a new hold instead of changing the one being walked.
    for (const QString& cLine : std::exchange(m_cHeld, {}))
        emit systemInfo(cLine);
}

void ErrorReports::reportSystemInfo(const std::string& in_cMessage)
{
    emit systemInfo(QString::fromStdString(in_cMessage));
}

// A library's text follows only an error it reports: with code 0 its text would be "Success" or the like.
QString ErrorReports::withLibraryText(const QString& in_cMessage, int in_nCode, const char* in_pText)
{
    // A null text becomes an empty string, so the line then ends with the separator.
    return in_nCode == 0 ? in_cMessage : in_cMessage + QStringLiteral(" - ") + QString::fromUtf8(in_pText);
}

QString ErrorReports::stampedContext(const std::string& in_cContext) const
{
    return QTime::currentTime().toString(tr("hh:mm:ss.zzz: ")) + QString::fromStdString(in_cContext);
}

} // namespace Morvanth::Debugger
