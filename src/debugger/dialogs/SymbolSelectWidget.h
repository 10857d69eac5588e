#pragma once

#include "debugger/engine/ELF.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QButtonGroup;
class QLayout;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

namespace Morvanth::Debugger {

// The symbol files a debug session loads, one set of three at a time (previous on the device, last used
// anywhere, last build), as the owner's callbacks supply them. The entries the user adds or edits while a set
// is shown are kept per set and merged into it on every reload.
class SymbolSelectWidget : public QWidget
{
    Q_OBJECT

public:
    enum ESymbolSet { PreviousOnDevice = 0, LastUsedAnywhere = 1, LastBuild = 2 };

    // The set's list for a device.
    using SymbolListCallback = std::function<QList<ELF>(const std::string& in_cDeviceURI, ESymbolSet in_nSet)>;
    // Fills in the core cell's icon and tool tip for an entry.
    using SymbolStatusCallback = std::function<bool(const ELF& in_cEntry, QIcon& io_cIcon, QString& io_cToolTip)>;
    // The whole table after the user changed it, with the set shown.
    using SymbolsChangedCallback = std::function<bool(const QList<ELF>& in_cList, ESymbolSet in_nSet)>;

    explicit SymbolSelectWidget(QWidget* in_pParent = nullptr);
    ~SymbolSelectWidget() override;

    void addToLayout(QLayout* in_pLayout);
    // Reloads; an empty last-build set falls back to the device's set.
    void setCallbacks(const SymbolListCallback& in_cList, const SymbolStatusCallback& in_cStatus,
                      const SymbolsChangedCallback& in_cChanged);
    // Reloads when the device changes; add is offered while a device is set.
    void setDeviceUri(const std::string& in_cUri);
    void setKitUri(const std::string& in_cUri);
    // Where an added symbol file is looked for first.
    void setProjectPath(const QString& in_cPath);
    // Checks the last-build set (select) or the device's; reloads when that changes the set.
    void setLastBuild(bool in_bSelect, bool in_bEnabled);
    void setSymbols(const QList<ELF>& in_cList);
    ESymbolSet symbolSet() const;
    // The table's rows, top to bottom, with '/' separators.
    QList<ELF> symbolFiles() const;

    // The tool tip of a file cell: the file's name, or its regions read from the ELF32 program headers.
    static QString fileToolTip(const ELF& in_cEntry, bool in_bAdded);

private slots:
    void onAddSymbolClicked();
    void onEditSymbolClicked();
    void onLastCheckboxClicked(bool in_bChecked);
    void onRemoveSymbolClicked();
    void onTableWidgetItemDoubleClicked(QTableWidgetItem* in_pItem);
    void onTableWidgetCurrentItemChanged(QTableWidgetItem* in_pCurrent, QTableWidgetItem* in_pPrevious);

private:
    void buildForm();
    void reloadSymbols();
    void fillTable(const QList<ELF>& in_cList);
    void setRow(int in_nRow, const ELF& in_cEntry);
    void sortTable();
    void editSymbolFile(bool in_bAdd);

    QTableWidget* m_pTable = nullptr;
    QRadioButton* m_pSets[3] = {};
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pRemove = nullptr;
    std::string m_cDeviceURI;
    std::string m_cKitURI;
    QString m_cProjectPath;
    QList<ELF> m_cAdded[3];
    SymbolListCallback m_cSymbolList;
    SymbolsChangedCallback m_cSymbolsChanged;
    SymbolStatusCallback m_cSymbolStatus;
};

} // namespace Morvanth::Debugger
