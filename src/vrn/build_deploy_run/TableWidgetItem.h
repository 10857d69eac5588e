#pragma once

#include <QTableWidgetItem>

namespace Morvanth {
namespace Vrn {

// A cell of the build settings page's property tables.
class TableWidgetItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
};

} // namespace Vrn
} // namespace Morvanth
