#pragma once

#include "device/CoreDebug.h"
#include "device/DeviceControl.h"

#include <QObject>
#include <QString>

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
    void reportSystemInfo(const std::string& in_cMessage);

signals:
    void systemInfo(const QString& in_cMessage);

private:
    QString stampedContext(const std::string& in_cContext) const;
    static QString withLibraryText(const QString& in_cMessage, int in_nCode, const char* in_pText);
};

} // namespace Morvanth::Debugger
