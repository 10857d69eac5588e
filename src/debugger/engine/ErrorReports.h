#pragma once

#include "device/CoreDebug.h"
#include "device/DeviceControl.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <string>

namespace Morvanth::Debugger {

// The engine's error texts and its time-stamped error lines. Every line leaves through systemInfo.
// GUI thread only; a caller reports right after the failing library call, while the library's last
// error still belongs to it.
class ErrorReports : public QObject
{
    Q_OBJECT

public:
    explicit ErrorReports(QObject* in_pParent = nullptr);

    // The table's text of a core-debug code, or the library's own text when its last error has that code.
    static std::string errorText(Device::CORE_DEBUG* in_pApi, int in_nCode);
    // "Core: " with the core-debug library's last error when in_pApi is given, else "Device: " with the
    // device-control library's when in_pDeviceControl is given, else the stamped context alone. The library's
    // text follows only when its last error code is not 0.
    void reportError(Device::CORE_DEBUG* in_pApi, Device::DEVICE_CONTROL* in_pDeviceControl,
                     const std::string& in_cContext, std::string* out_pErrorText);
    // "Core: " with the text a core's run-control report carried; no library is asked.
    void reportCoreFault(const std::string& in_cContext, const QString& in_cText);
    // "Core: " with a library's error taken when the call failed (no text for code 0). Held: told once the
    // hold ends, unless dropHeld comes first.
    void reportCoreError(const std::string& in_cContext, int in_nCode, const std::string& in_cText, bool in_bHold);
    // "Device: " and the context alone: a device report that no library call gave.
    void reportDeviceEvent(const std::string& in_cContext);
    // The held lines were follow-ons of a loss told meanwhile.
    void dropHeld();
    bool isHolding() const { return !m_cHeld.isEmpty(); }
    static constexpr int s_nHoldMilliseconds = 1000;
    void reportSystemInfo(const std::string& in_cMessage);

signals:
    void systemInfo(const QString& in_cMessage);

private:
    void onHoldEnded();
    QString stampedContext(const std::string& in_cContext) const;
    static QString withLibraryText(const QString& in_cMessage, int in_nCode, const char* in_pText);

    QStringList m_cHeld;
    QTimer m_cHold;
};

} // namespace Morvanth::Debugger
