#pragma once

#include <QDialog>
#include <QHash>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace Morvanth::Vrn::Projects {

// Edits a text of values separated by spaces as a table of one row per value: add, remove, move, edit in
// place, browse for a file or folder ("..." of a row, stored in alias form) and Restore Defaults.
// Browse mode: 0 decides from the value, 1 folders, 2 files, any other value edits in place.
class PropertyEditDialog : public QDialog
{
    Q_OBJECT

public:
    PropertyEditDialog(QWidget* in_pParent, quint64 in_nMode);
    ~PropertyEditDialog() override;

    void setLabelText(const QString& in_cText);
    void setDefaultValue(const QString& in_cText);
    void setValue(const QString& in_cText);
    // The non-empty values in row order, joined by single spaces.
    QString value() const;

    QTableWidget* table() const { return m_pTable; }

private slots:
    void onAdd();
    void onEditItem();
    void onExpansionClicked();
    void onItemChanged(QTableWidgetItem* in_pItem);
    void onItemSelectionChanged();
    void onMoveUp();
    void onMoveDown();
    void onRemove();
    void onRestoreDefaults();

private:
    void setupForm();
    void connectTable();
    void disconnectTable();
    void fillTable(const QString& in_cText);
    QTableWidgetItem* addRow(int in_nRow, const QString& in_cText);
    void placeButton(int in_nRow, QTableWidgetItem* in_pItem);
    void moveRow(int in_nStep);
    void updateButtons();

    QLabel* m_pInfo = nullptr;
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;
    QString m_cDefault;
    quint64 m_nMode;
    QHash<QPushButton*, QTableWidgetItem*> m_cBrowseItems;
};

} // namespace Morvanth::Vrn::Projects
