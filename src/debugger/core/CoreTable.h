#pragma once

#include <QFont>

#include "debugger/core/CoreWidget.h"

class QTableWidgetItem;

namespace Morvanth::Debugger {

class TableWidget;

// A view whose content is one table of one column.
class CoreTable : public CoreWidget
{
    Q_OBJECT

public:
    explicit CoreTable(CoreServices* in_pServices);

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    void coreListUpdated(const QStringList& in_cCores) override;

    // Inserts a row of height 20 (after the last for -1) with a monospace item of the text.
    QTableWidgetItem* addRow(const QString& in_cText, int in_nRow = -1);
    // The height and font of the rows addRow makes.
    static const int s_nRowHeight = 20;
    static QFont rowFont();
    void removeAllRows();
    TableWidget* table() const;
};

} // namespace Morvanth::Debugger
