#pragma once

#include <QDialog>

#include <map>
#include <string>
#include <vector>

namespace Morvanth::Debugger {

namespace Ui {
class DataBreakpointDialog;
}

// Modal dialog that asks for the address range, the triggering accesses and the core of a data breakpoint.
// A range set by the caller raises the start and lowers the last address to its bounds. OK is possible
// only while both texts are addresses the chosen core can hold and Start is not after Last; otherwise the
// dialog says why.
class DataBreakpointDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DataBreakpointDialog(QWidget* in_pParent);
    ~DataBreakpointDialog() override;

    quint64 startAddress() const;
    quint64 lastAddress() const;
    std::string coreName() const;
    void setStartAddress(quint64 in_nAddress);
    void setLastAddress(quint64 in_nAddress);
    // Limits the addresses while in_nMin is below in_nMax; the bounds, zero-padded to in_nDigits, become
    // the fields' examples.
    void setRange(quint64 in_nMin, quint64 in_nMax, int in_nDigits);
    void setCores(const std::vector<std::string>& in_cCores, const std::string& in_cCurrent);
    // The hexadecimal digits of each core's data addresses; a core not in it, or with 0, is not checked.
    void setAddressDigits(const std::map<std::string, int>& in_cDigits);
    void setTrigger(bool in_bRead, bool in_bWrite);
    bool isRead() const;
    bool isWrite() const;

private:
    bool hasRange() const;
    QString problem() const;
    void checkEntry();

    Ui::DataBreakpointDialog* m_pForm;
    quint64 m_nRangeMin;
    quint64 m_nRangeMax;
    std::map<std::string, int> m_cDigits;
};

} // namespace Morvanth::Debugger
