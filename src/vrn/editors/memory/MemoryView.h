#pragma once

#include "coreplugin/IEditor.h"
#include "debugger/engine/CoreServices.h"

#include <QtGlobal>

#include <string>

namespace Core {
class IDocument;
}

namespace Morvanth::Debugger {
class MemoryWidget;
}

namespace Morvanth::Vrn::Editors {

// The memory editor: one memory pane of one core in the editor area, titled by its core and address.
class MemoryView : public Core::IEditor
{
    Q_OBJECT

public:
    static constexpr char id[] = "Zelk.MemoryView.Id";

    explicit MemoryView(Morvanth::Debugger::CoreServices* in_pServices);
    ~MemoryView() override;

    // A new memory editor on the core, at the address of the space (-1 for none). Null when the
    // editor cannot be made.
    static MemoryView* open(const std::string& in_cCore, quint64 in_nAddress, int in_nSpace);

    Core::IDocument* document() const override;
    void setCoreName(const std::string& in_cCore);
    void setAddress(quint64 in_nAddress, uint in_nSpace);
    Morvanth::Debugger::MemoryWidget* memoryWidget() const { return m_pPane; }
    QString title() const;

public slots:
    void onUpdateAllData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh);
    void onLocationChanged();

private:
    Core::IDocument* m_pDocument;
    Morvanth::Debugger::MemoryWidget* m_pPane;
};

} // namespace Morvanth::Vrn::Editors
