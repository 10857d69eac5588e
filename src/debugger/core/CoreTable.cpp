/*
 * Builds a one-column table that users cannot edit and offers helpers to fill and empty it.
 * createLayout makes the table and hands it to setContentWidget; the other methods fetch it back
 * through table(). Rows can therefore be added only once the layout exists, while clearing
 * tolerates a missing table.
 */
#include "debugger/core/CoreTable.h"

#include "debugger/core/TableWidget.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace Morvanth::Debugger {

CoreTable::CoreTable(CoreServices* in_pServices) : CoreWidget(in_pServices) {}

QVBoxLayout* CoreTable::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreWidget::createLayout(in_cRow, in_pDuplicateOf);
    auto* pTable = new TableWidget(this);
    pTable->horizontalHeader()->setStretchLastSection(true);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTable->setAlternatingRowColors(true);
    pTable->setFrameShape(QFrame::NoFrame);
    pTable->setColumnCount(1);
    pTable->setHorizontalHeaderLabels({tr("Name")});
    pTable->horizontalHeader()->hide();
    // Rows are 20 pixels high, below the style's smallest section.
    pTable->verticalHeader()->setMinimumSectionSize(20);
    pLayout->addWidget(pTable);
    setContentWidget(pTable);
    return pLayout;
}

void CoreTable::coreListUpdated(const QStringList& in_cCores)
{
    CoreWidget::coreListUpdated(in_cCores);
    if (in_cCores.isEmpty() && table()) {
        table()->clearContents();
        table()->setRowCount(0);
    }
}

QTableWidgetItem* CoreTable::addRow(const QString& in_cText, int in_nRow)
{
    TableWidget* pTable = table();
    // -1 appends: with 3 rows present the new one gets index 3, while 0 puts it first and shifts
    // the others down.
    const int nRow = in_nRow == -1 ? pTable->rowCount() : in_nRow;
    pTable->insertRow(nRow);
    pTable->setRowHeight(nRow, s_nRowHeight);
    // Without an item of its own, the vertical header would show the row's number.
    pTable->setVerticalHeaderItem(nRow, new QTableWidgetItem(QString()));
    auto* pItem = new QTableWidgetItem(in_cText);
    pItem->setFont(rowFont());
    pTable->setItem(nRow, 0, pItem);
    return pItem;
}

QFont CoreTable::rowFont()
{
    QFont cFont(QStringLiteral("Monospace"));
    // The hint lets Qt pick another typewriter font where no Monospace family is installed.
    cFont.setStyleHint(QFont::TypeWriter);
    return cFont;
}

void CoreTable::removeAllRows()
{
    if (TableWidget* pTable = table())
        pTable->model()->removeRows(0, pTable->rowCount());
}

TableWidget* CoreTable::table() const
{
    // The cast gives null for a content widget of another type, so callers must check.
    return qobject_cast<TableWidget*>(contentWidget());
}

} // namespace Morvanth::Debugger
