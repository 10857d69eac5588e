#pragma once

#include "coreplugin/IEditor.h"
#include "debugger/engine/CoreServices.h"

#include <QtGlobal>

#include <string>

namespace Morvanth::Debugger {
class MemoryWidget;
}

namespace Morvanth::Vrn::Editors {

class MemoryDocument;

// The memory editor: one memory pane of one core in the editor area. It follows the engine's
// notifications for its core and closes when the device goes.
class MemoryView : public Core::IEditor
{
    Q_OBJECT

public:
    static constexpr char id[] = "Zelk.MemoryView.Id";
    static constexpr char context[] = "Zelk.MemoryView.Context";
    static constexpr char mimeType[] = "text/x-zelk-memory";

    // The engine's notifications reach the editor when the services are the debug engine.
    explicit MemoryView(Morvanth::Debugger::CoreServices* in_pServices, QObject* in_pParent = nullptr);
    ~MemoryView() override;

    // A new memory editor on the core, at the address of the space (-1 for none). Null when the
    // editor cannot be made.
    static MemoryView* open(const std::string& in_cCore, quint64 in_nAddress, int in_nSpace);
    // The file path and display name of an editor on the core, at the address text of the space (-1: none).
    static void titleFor(const QString& in_cCore, int in_nSpace, const QString& in_cAddressText, QString* out_pPath,
                         QString* out_pName);

    Core::IDocument* document() const override;
    void setCoreName(const std::string& in_cCore);
    void setAddress(quint64 in_nAddress, uint in_nSpace);
    void updateTitle();
    Morvanth::Debugger::MemoryWidget* memoryWidget() const { return m_pWidget; }

public slots:
    void onCoreState(QString in_cName, int in_nState);
    void onDeviceDisconnected();
    void onSetLocation(QString in_cCoreName, const void* in_pAddress, bool in_bShowInEditor);
    void onSnapshotAllData(QString in_cCoreName);
    void onUpdateAllData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh);
    void onLocationChanged();

private:
    Morvanth::Debugger::CoreServices* m_pServices;
    Morvanth::Debugger::MemoryWidget* m_pWidget;
    MemoryDocument* m_pDocument;
    QString m_cCoreName;
    bool m_bDeviceLost = false; // the pane's edits can no longer be written
};

} // namespace Morvanth::Vrn::Editors
