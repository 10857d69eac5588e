#pragma once

#include "debugger/core/CoreTreeValues.h"

#include <QHash>
#include <QList>
#include <QMap>

namespace Morvanth::Debugger {

// The "Registers" view: the registers of one core, each with its bit fields as children, in a number
// format per entry; registers whose reading has side effects are read only when asked for.
class CoreRegisters : public CoreTreeValues
{
    Q_OBJECT

public:
    // One register or one field of it.
    struct RegisterEntry
    {
        uint32_t index = 0; // the register's position in the library's list (first: an index array)
        QString path;
        bool readOnly = false;
        bool readSensitive = false;
        int format = 5;
        uint16_t width = 0;
        uint16_t position = 0; // a register's field count, a field's lowest bit
        QList<RegisterEntry*> fields;
    };

    explicit CoreRegisters(CoreServices* in_pServices);
    ~CoreRegisters() override;

    void restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    void selectByName(const QString& in_cCore, const QString& in_cName) override;
    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    void saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    void updateItem(QTreeWidgetItem* in_pItem, int in_nFlags) override;
    void clearItems(bool in_bHighPriority) override;
    void prepareContextMenu(QTreeWidgetItem* in_pItem, QAction** out_pLastAction) override;
    bool valueText(QTreeWidgetItem* in_pItem, QString& out_cText) override;
    bool valueAddress(QTreeWidgetItem* in_pItem, uchar& out_nAddressSpace, quint64& out_nAddress) override;
    bool isReadOnly(QTreeWidgetItem* in_pItem) override;
    bool isReadSensitive(QTreeWidgetItem* in_pItem) override;
    bool refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags) override;
    void currentCoreStateChanged(int in_nState) override;
    bool reloadItems(bool in_bHighPriority) override;
    bool write(QTreeWidgetItem* in_pItem, const QString& in_cText) override;

    RegisterEntry* entryOf(QTreeWidgetItem* in_pItem) const;
    bool isUnavailable() const { return m_bUnavailable; }

public slots:
    void onAddSymbolsByItem(QTreeWidgetItem* in_pItem, int in_eColumn);
    void onFormatChanged();
    void onNamesShown();

private:
    bool getRegisterList();
    bool toData(RegisterEntry* in_pEntry, const QString& in_cText, void** out_pData);
    bool showUnavailable();
    bool readValueText(RegisterEntry* in_pEntry, QString& out_cText, int in_nFormat);
    bool readValues(const QList<RegisterEntry*>& in_cEntries, QStringList& out_cTexts);
    QString formatValue(RegisterEntry* in_pEntry, const void* in_pValue, int in_nFormat);
    static QString hexText(uint16_t in_nWidth, quint64 in_nValue);
    bool isField(QTreeWidgetItem* in_pItem) const;
    bool isField(const RegisterEntry* in_pEntry) const;
    void forgetEntries();
    // The register's value, in the register's width; false when it cannot be read.
    bool registerValue(RegisterEntry* in_pRegister, quint64& out_nValue);
    // Widens the column to its shown texts; it never narrows.
    void widenToContents(int in_nColumn);

    QList<RegisterEntry*> m_cEntries;
    int m_nMaxWidth = 0;
    QMap<uint, RegisterEntry*> m_cRegisters;
    QList<RegisterEntry*> m_cPlainEntries;
    QList<RegisterEntry*> m_cSensitiveEntries;
    bool m_bUnavailable = true;
    // The core stopped since the values were last read: the next pass reads them, a low-priority one included.
    bool m_bValuesOwed = false;
    bool m_bWidenPending = false;
    QHash<QString, RegisterEntry*> m_cByPath;
};

} // namespace Morvanth::Debugger
