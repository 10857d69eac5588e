#pragma once

#include "common/DelayEvent.h"
#include "debugger/engine/CoreServices.h"

#include <QList>
#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace Morvanth::Widgets {
class MemoryBox;
class TreeComboBox;
} // namespace Morvanth::Widgets

namespace Morvanth::Debugger {

// One memory pane: a hex and ASCII view of one memory region of one core under a row of controls
// (region, address, group width, ASCII, refresh, an action button), in a one-row or two-row form as the
// width allows. It reads the data the box asks for and writes the box's edits back.
class MemoryWidget : public QWidget
{
    Q_OBJECT

public:
    // One form's controls.
    struct Form
    {
        QWidget* widget = nullptr;
        Widgets::TreeComboBox* region = nullptr;
        QComboBox* address = nullptr;
        QComboBox* width = nullptr;
        QCheckBox* ascii = nullptr;
        QPushButton* action = nullptr;
        QPushButton* refresh = nullptr;
    };

    explicit MemoryWidget(CoreServices* in_pServices);
    ~MemoryWidget() override;

    void setCoreName(const std::string& in_cCore);
    QString addressText() const;
    int addressSpaceIndex() const;
    void applyChanges();
    void refresh(bool in_bReload);
    void setAddress(quint64 in_nAddress, int in_nSpaceIndex);
    void snapshot();
    QList<QPushButton*> actionButtons() const;
    void setActionButtonsVisible(bool in_bVisible);
    void setCoreNameFrom(const MemoryWidget& in_cOther);
    void updateLayout();

    const std::string& coreName() const { return m_cCore; }
    Widgets::MemoryBox* memoryBox() const { return m_pMemoryBox; }
    const Form& singleForm() const { return m_cSingle; }
    const Form& doubleForm() const { return m_cDouble; }
    const Form* currentForm() const { return m_pCurrentForm; }
    int singleMinimumWidth() const { return m_nSingleMinimumWidth; }
    // Nothing waits: the layout for the width, an address given and the box's refresh are applied.
    bool isSettled() const;

signals:
    void actionClicked();
    void locationChanged();

public slots:
    void onActionClicked();
    void onAddressChanged(const QString& in_cAddress);
    void onAsciiClicked(bool in_bChecked);
    void onDataTypeIndexChanged(int in_nIndex);
    void onMemoryBoxAddressChanged();
    void onMemoryBoxDataChanged();
    void onMemoryBoxBlockRequest(qulonglong in_nFrom, qulonglong in_nTo);
    void onDelayEventRefresh(const Morvanth::Helper::DelayEvent& in_cEvent);
    void onRefreshClicked();
    void onRegionChanged(int in_nIndex);
    void onSetAddress();
    void onSymbolsChanged(const QString& in_cCoreName, bool in_bShowSymbols);

private slots:
    void onAddressIndexChanged(int in_nIndex);

protected:
    void resizeEvent(QResizeEvent* in_pEvent) override;
    virtual void updateMemoryBox();

private:
    // A region's space and bounds (address values); false when its space is unknown.
    struct Bounds
    {
        uint32_t space = 0;
        uint64_t first = 0;
        uint64_t last = 0;
    };

    void createForm(Form& out_cForm, bool in_bDouble);
    void connectForm(Form& io_cForm);
    void disconnectForm(Form& io_cForm);
    void connectForms();
    void disconnectForms();
    void fillRegions(Form& io_cForm);
    void fillWidths(QComboBox* io_pBox, uint32_t in_nWordSize);
    void setAddressText(Form& io_cForm, quint64 in_nAddress);
    QString formatAddress(quint64 in_nAddress, uint32_t in_nSpace) const;
    void removeAddressItem(const QString& in_cText);
    const Device::MemoryMapRegion* selectedRegion(const Form& in_cForm) const;
    const Device::MemoryMapRegion* findRegion(const Form& in_cForm, uint32_t in_nSpace, quint64 in_nAddress) const;
    bool bounds(const Device::MemoryMapRegion* in_pRegion, Bounds& out_cBounds) const;
    void explainStart(const QString& in_cTyped, bool in_bAddress, const Bounds& in_cBounds);
    const Device::AddressSpace* space(uint32_t in_nIndex) const;
    void releaseMemoryMap();
    // The core's session now (null without one), and whether the lists were read from it.
    void* sessionHandle() const;
    bool sameSession() const { return sessionHandle() == m_pHandle; }
    // A core that went away and came back is a new session: what was read is dropped and read again.
    void followSession();
    void returnToPlace();
    Form& otherForm();
    // Bytes of a group of the width (24-bit groups count 4) and of an address unit (3 counts 4).
    static quint64 groupBytes(int in_nWidth);
    static quint64 unitBytes(uint32_t in_nUnitSize);

    CoreServices* m_pServices;
    std::string m_cCore;
    const Device::AddressSpace* m_pSpaces = nullptr;
    uint32_t m_nSpaceCount = 0;
    Device::MemoryMap m_cMemoryMap{};
    void* m_pHandle = nullptr;
    // Where the pane stood when its core's session ended, to stand there again in the next one.
    int m_nReturnSpace = -1;
    quint64 m_nReturnAddress = 0;
    QVBoxLayout* m_pContentLayout = nullptr;
    Form m_cSingle;
    Form m_cDouble;
    Form* m_pCurrentForm = nullptr;
    Widgets::MemoryBox* m_pMemoryBox = nullptr;
    quint64 m_nPendingAddress = 0;
    int m_nAddressWaits = 0;
    Helper::DelayEvent m_cLayoutEvent;
    int m_nActionMinimumWidth = 0;
    int m_nSingleMinimumWidth = 0;
    int m_nLastSpace = -1;
};

} // namespace Morvanth::Debugger
