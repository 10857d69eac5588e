#pragma once

#include <QListWidgetItem>

// A row of the property editor's name list.
class ListWidgetItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
};
