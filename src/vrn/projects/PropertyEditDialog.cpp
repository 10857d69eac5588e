/*
 * Edits a property value that is a space-separated list, one table row per part. setValue() splits
 * the text into rows, the buttons add, remove, move or browse for them, and value() joins them
 * again. Methods that change the table first cut its signals with disconnectTable() and restore
 * them with connectTable(), then or in between calling updateButtons() themselves, since the
 * selection signal is silent meanwhile. Each "..." button is tied to its text item through
 * m_cBrowseItems. A default has to be set before the value, because the first value otherwise
 * becomes the default.
 */
#include "vrn/projects/PropertyEditDialog.h"

#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"

#include "projectexplorer/SessionManager.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Morvanth::Vrn::Projects {

namespace {

const int g_nRowHeight = 24;
const int g_nBrowseWidth = 30;

// Line breaks count as separators like spaces, so "a\nb" becomes "a b" and later fills two rows.
QString spaced(QString in_cText)
{
    return in_cText.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

PropertyEditDialog::PropertyEditDialog(QWidget* in_pParent, quint64 in_nMode) : QDialog(in_pParent), m_nMode(in_nMode)
{
    // Must come first: it creates the widgets that the connections below refer to.
    setupForm();
    connect(m_pAdd, &QPushButton::clicked, this, &PropertyEditDialog::onAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &PropertyEditDialog::onRemove);
    connect(m_pUp, &QPushButton::clicked, this, &PropertyEditDialog::onMoveUp);
    connect(m_pDown, &QPushButton::clicked, this, &PropertyEditDialog::onMoveDown);
    // The button box emits accepted() and rejected() only for buttons with those roles, so this
    // one needs its own connection.
    connect(m_pButtons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &PropertyEditDialog::onRestoreDefaults);
    connectTable();
}

PropertyEditDialog::~PropertyEditDialog() = default;

void PropertyEditDialog::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Morvanth__Vrn__Projects__PropertyEditDialog"));
    resize(418, 348);
    setWindowTitle(tr("Property"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* pTitleRow = new QHBoxLayout;
    pTitleRow->setObjectName(QStringLiteral("horizontalLayout_title"));
    auto* pTitle = new QLabel(tr("<b>Property's Values:</b>"), this);
    pTitle->setObjectName(QStringLiteral("label"));
    pTitleRow->addWidget(pTitle);
    pTitleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pLayout->addLayout(pTitleRow);

    auto* pDetails = new QHBoxLayout;
    pDetails->setObjectName(QStringLiteral("horizontalLayout_details"));
    m_pTable = new QTableWidget(0, 2, this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Name")));
    m_pTable->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Browse")));
    m_pTable->horizontalHeader()->setVisible(false);
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The browse column has no width until addRow() gives it one.
    m_pTable->setColumnWidth(1, 0);
    pDetails->addWidget(m_pTable);
    auto* pButtons = new QVBoxLayout;
    pButtons->setObjectName(QStringLiteral("verticalLayout_buttons"));
    // Appends each button to the column in call order. The arrows pass no icon and show their text
    // instead.
    const auto makeButton = [this, pButtons](const char* in_pName, const QString& in_cText, const char* in_pIcon) {
        auto* pButton = new QPushButton(in_cText, this);
        pButton->setObjectName(QLatin1String(in_pName));
        if (in_pIcon)
            pButton->setIcon(QIcon(QLatin1String(in_pIcon)));
        pButton->setFixedWidth(30);
        pButtons->addWidget(pButton);
        return pButton;
    };
    m_pAdd = makeButton("pushButton_add", QString(), ":/morvanth/debugger/res/add.png");
    m_pRemove = makeButton("pushButton_remove", QString(), ":/morvanth/debugger/res/remove.png");
    m_pUp = makeButton("pushButton_up", QStringLiteral("\u25B2"), nullptr);
    m_pDown = makeButton("pushButton_down", QStringLiteral("\u25BC"), nullptr);
    pButtons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pDetails->addLayout(pButtons);
    pLayout->addLayout(pDetails);

    auto* pInfoRow = new QHBoxLayout;
    pInfoRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_pInfo = new QLabel(tr("Additional information about the property."), this);
    m_pInfo->setObjectName(QStringLiteral("label_info"));
    pInfoRow->addWidget(m_pInfo);
    pLayout->addLayout(pInfoRow);

    m_pButtons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, Qt::Horizontal, this);
    m_pButtons->setObjectName(QStringLiteral("buttonBox"));
    pLayout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(m_pTable, m_pAdd);
    setTabOrder(m_pAdd, m_pRemove);
    setTabOrder(m_pRemove, m_pUp);
    setTabOrder(m_pUp, m_pDown);
}

void PropertyEditDialog::setLabelText(const QString& in_cText)
{
    m_pInfo->setText(in_cText);
}

void PropertyEditDialog::setDefaultValue(const QString& in_cText)
{
    m_cDefault = spaced(in_cText);
}

void PropertyEditDialog::setValue(const QString& in_cText)
{
    // Without a default, the first non-empty value becomes what Restore Defaults brings back.
    // Later calls then leave it alone, as m_cDefault is no longer empty.
    if (m_cDefault.isEmpty())
        m_cDefault = spaced(in_cText);
    fillTable(spaced(in_cText));
}

// Blank rows are left out, so a row just added or an empty list does not put stray spaces into the
// result: rows "a", "" and "b" give "a b".
QString PropertyEditDialog::value() const
{
    QStringList cValues;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem* pItem = m_pTable->item(nRow, 0);
        if (pItem && !pItem->text().isEmpty())
            cValues.append(pItem->text());
    }
    return cValues.join(QLatin1Char(' '));
}

// UniqueConnection makes a repeated call harmless, so handlers do not run twice for one signal.
// The calls do not nest, though: a connectTable() inside another method's silent stretch would end
// that stretch early.
void PropertyEditDialog::connectTable()
{
    connect(m_pTable, &QTableWidget::itemChanged, this, &PropertyEditDialog::onItemChanged, Qt::UniqueConnection);
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, &PropertyEditDialog::onItemSelectionChanged,
            Qt::UniqueConnection);
}

void PropertyEditDialog::disconnectTable()
{
    disconnect(m_pTable, &QTableWidget::itemChanged, this, &PropertyEditDialog::onItemChanged);
    disconnect(m_pTable, &QTableWidget::itemSelectionChanged, this, &PropertyEditDialog::onItemSelectionChanged);
}

// Replaces all rows. Splitting an empty text yields one empty part, so an empty value shows one
// blank row ready for typing. Two spaces in a row likewise give a blank row, which value() drops.
void PropertyEditDialog::fillTable(const QString& in_cText)
{
    disconnectTable();
    m_pTable->setRowCount(0);
    const QStringList cValues = in_cText.split(QLatin1Char(' '));
    for (const QString& cValue : cValues)
        addRow(m_pTable->rowCount(), cValue);
    m_pTable->resizeColumnsToContents();
    // resizeColumnsToContents() also resizes the browse column, so its width is set again after
    // each such call.
    m_pTable->setColumnWidth(1, g_nBrowseWidth);
    // Selecting a row makes it current as well, which onAdd(), moveRow() and updateButtons() go
    // by.
    m_pTable->selectRow(0);
    updateButtons();
    connectTable();
}

// Inserts before in_nRow, or at the end if it equals the row count. It changes items and so
// belongs between disconnectTable() and connectTable(), as in its callers.
QTableWidgetItem* PropertyEditDialog::addRow(int in_nRow, const QString& in_cText)
{
    m_pTable->insertRow(in_nRow);
    m_pTable->setRowHeight(in_nRow, g_nRowHeight);
    auto* pItem = new QTableWidgetItem(in_cText);
    m_pTable->setItem(in_nRow, 0, pItem);
    auto* pBrowse = new QTableWidgetItem;
    // Leaving out the editable and enabled flags keeps the cell behind the button from being typed
    // into, while it can still be part of a selected row.
    pBrowse->setFlags(Qt::ItemIsSelectable);
    m_pTable->setItem(in_nRow, 1, pBrowse);
    m_pTable->setColumnWidth(1, g_nBrowseWidth);
    placeButton(in_nRow, pItem);
    return pItem;
}

void PropertyEditDialog::placeButton(int in_nRow, QTableWidgetItem* in_pItem)
{
    auto* pButton = new QPushButton(QStringLiteral("..."));
    pButton->setFixedHeight(22);
    pButton->setFixedWidth(40);
    m_pTable->setCellWidget(in_nRow, 1, pButton);
    // The click handler knows only which button sent the signal. Mapping to the item rather than
    // to a row number stays right when rows are inserted or removed above it.
    m_cBrowseItems.insert(pButton, in_pItem);
    connect(pButton, &QPushButton::clicked, this, &PropertyEditDialog::onExpansionClicked, Qt::UniqueConnection);
}

void PropertyEditDialog::onAdd()
{
    const bool bSorting = m_pTable->isSortingEnabled();
    // With sorting on, the table could move the new row as soon as its item is set, and the second
    // item would land in another row.
    m_pTable->setSortingEnabled(false);
    disconnectTable();
    // The new row goes below the current one, or to the top when there is none: with row 2 current
    // it becomes row 3.
    const int nRow = m_pTable->currentRow() < 0 ? 0 : m_pTable->currentRow() + 1;
    QTableWidgetItem* pItem = addRow(nRow, QString());
    m_pTable->setCurrentItem(pItem);
    m_pTable->setFocus();
    connectTable();
    m_pTable->setSortingEnabled(bSorting);
    m_pTable->scrollToItem(pItem);
    m_pTable->resizeColumnsToContents();
    m_pTable->setColumnWidth(1, g_nBrowseWidth);
    updateButtons();
    // Editing starts once control is back in the event loop, after the click has been fully
    // handled.
    QTimer::singleShot(0, this, &PropertyEditDialog::onEditItem);
}

void PropertyEditDialog::onEditItem()
{
    // Asks for the current item anew, because it may have changed or gone between the timer's
    // start and this call.
    if (QTableWidgetItem* pItem = m_pTable->currentItem())
        m_pTable->editItem(pItem);
}

void PropertyEditDialog::onItemChanged(QTableWidgetItem* in_pItem)
{
    // Changes in the browse column carry no value.
    if (!in_pItem || in_pItem->column() != 0)
        return;
    disconnectTable();
    // Clearing a cell's text is a way to delete its row. removeRow() deletes the item too, so
    // in_pItem must not be used after it in this branch.
    if (in_pItem->text().isEmpty()) {
        m_pTable->removeRow(in_pItem->row());
        updateButtons();
    } else {
        m_pTable->resizeColumnsToContents();
        m_pTable->setColumnWidth(1, g_nBrowseWidth);
        m_pTable->scrollToItem(in_pItem);
        m_pTable->selectRow(in_pItem->row());
    }
    connectTable();
}

void PropertyEditDialog::onItemSelectionChanged()
{
    updateButtons();
}

void PropertyEditDialog::onMoveUp()
{
    moveRow(-1);
}

void PropertyEditDialog::onMoveDown()
{
    moveRow(1);
}

// The row's items and its "..." button go to the other index; the current row stays where it was.
void PropertyEditDialog::moveRow(int in_nStep)
{
    const int nRow = m_pTable->currentRow();
    const int nTarget = nRow + in_nStep;
    // Covers a table without a current row as well as a move past either end, so the first row
    // cannot go up nor the last one down.
    if (nRow < 0 || nTarget < 0 || nTarget >= m_pTable->rowCount())
        return;
    disconnectTable();
    // takeItem() hands the items over to this method. Left in the table, they would be deleted by
    // removeRow() below.
    QTableWidgetItem* pText = m_pTable->takeItem(nRow, 0);
    QTableWidgetItem* pBrowse = m_pTable->takeItem(nRow, 1);
    m_pTable->removeRow(nRow);
    // The target index holds in both directions because the row is already out. With rows A, B, C,
    // moving A down leaves B, C, and inserting at 1 gives B, A, C.
    m_pTable->insertRow(nTarget);
    m_pTable->setRowHeight(nTarget, g_nRowHeight);
    m_pTable->setItem(nTarget, 0, pText);
    m_pTable->setItem(nTarget, 1, pBrowse);
    // The old button was destroyed with its row, so a new one is made and mapped to the same text
    // item.
    placeButton(nTarget, pText);
    connectTable();
    updateButtons();
}

void PropertyEditDialog::onRemove()
{
    QList<int> cRows;
    // A selected row can contribute both of its cells, so each row number is taken once.
    for (QTableWidgetItem* pItem : m_pTable->selectedItems())
        if (!cRows.contains(pItem->row()))
            cRows.append(pItem->row());
    if (cRows.isEmpty())
        return;
    // Removing from the bottom up keeps the remaining numbers valid, as a removal shifts only the
    // rows below it.
    std::sort(cRows.begin(), cRows.end(), std::greater<int>());
    disconnectTable();
    for (int nRow : cRows)
        m_pTable->removeRow(nRow);
    connectTable();
    // After the descending sort the last entry is the topmost removed row. Removing rows 1 and 3
    // of five leaves three, and row 1 is selected; removing the last row selects the new last one.
    // An emptied table gives -1 and no selection.
    const int nNext = std::min(cRows.last(), m_pTable->rowCount() - 1);
    if (nNext >= 0)
        m_pTable->selectRow(nNext);
    updateButtons();
}

void PropertyEditDialog::updateButtons()
{
    const int nRows = m_pTable->rowCount();
    const int nCurrent = m_pTable->currentRow();
    m_pRemove->setEnabled(nRows > 0);
    // Mirrors the limits in moveRow(): of three rows, the first can only go down, the last only up
    // and the middle one both ways.
    m_pUp->setEnabled(nRows >= 2 && nCurrent > 0);
    m_pDown->setEnabled(nRows >= 2 && nCurrent >= 0 && nCurrent < nRows - 1);
}

void PropertyEditDialog::onRestoreDefaults()
{
    fillTable(m_cDefault);
}

// Either opens a file dialog for the row's text or, if that does not look like a path, edits the
// cell in place. Without a startup project of this plugin's type, and its project file, the click
// does nothing, since aliases could not be resolved.
void PropertyEditDialog::onExpansionClicked()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    QTableWidgetItem* pItem = pButton ? m_cBrowseItems.value(pButton) : nullptr;
    if (!pItem)
        return;
    const QString cText = pItem->text();
    auto* pProject = qobject_cast<Project*>(ProjectExplorer::SessionManager::startupProject());
    ProjectFile* pFile = pProject ? pProject->projectFile() : nullptr;
    if (!pFile)
        return;
    const QString cPath = pFile->resolveAliases(cText);
    // The text from the last dot on. A separator in it means the dot belongs to a directory part:
    // "src/main.cpp" gives ".cpp" and counts as a file, whereas "../include" gives "./include" and
    // needs to exist to count as one.
    const QString cTail = cPath.contains(QLatin1Char('.')) ? cPath.mid(cPath.lastIndexOf(QLatin1Char('.'))) : QString();
    const bool bFile = m_nMode == 2
                       || (m_nMode == 0 && cPath.contains(QLatin1Char('.'))
                           && (QFileInfo::exists(cPath) || (!cTail.contains('/') && !cTail.contains('\\'))));
    // Modes 1 and 2 browse whatever the text is, for a directory and a file respectively. Mode 0
    // decides by the text: "-O2" has neither dot nor separator and is edited in place. Any other
    // mode also edits in place.
    const bool bBrowse = m_nMode == 1 || m_nMode == 2
                         || (m_nMode == 0 && (bFile || cText.contains('/') || cText.contains('\\')));
    if (!bBrowse) {
        m_pTable->editItem(pItem);
        return;
    }
    QFileDialog cDialog(this, tr("Browse for %1").arg(windowTitle()), QDir(cPath).absolutePath(),
                        tr("All Files (*.*)"));
    cDialog.setOption(QFileDialog::DontUseNativeDialog);
    if (bFile) {
        // AnyFile also accepts a name that does not exist yet.
        cDialog.setFileMode(QFileDialog::AnyFile);
        cDialog.selectFile(QFileInfo(cPath).fileName());
    } else {
        cDialog.setFileMode(QFileDialog::Directory);
    }
    if (cDialog.exec() == QDialog::Accepted && !cDialog.selectedFiles().isEmpty()) {
        const QString cAlias = pFile->aliasPath(cDialog.selectedFiles().first());
        // A result containing "://" keeps its forward slashes, which toNativeSeparators() would
        // turn into backslashes on Windows. The table's signals are connected here, so setText()
        // runs onItemChanged() as typing would.
        pItem->setText(cAlias.contains(QLatin1String("://")) ? cAlias : QDir::toNativeSeparators(cAlias));
    }
    m_pTable->setCurrentCell(pItem->row(), 0);
    m_pTable->setFocus();
}

} // namespace Morvanth::Vrn::Projects
