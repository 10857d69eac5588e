#pragma once

#include "coreplugin/Id.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

class QListWidget;
class QStackedWidget;
class QTabWidget;

namespace Core {

class IOptionsPage;

namespace Internal {

// The options dialog: the categories of the registered options pages with their icons on the left, the
// pages of the selected category as tabs on the right. A category's page widgets are made when it is first
// shown.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* in_pParent = nullptr);

public slots:
    void accept() override;
    void reject() override;

private slots:
    void onApply();
    void onCategoryChanged(int in_nRow);

private:
    struct Category
    {
        Id id;
        QVector<QPointer<IOptionsPage>> pages;
        QTabWidget* tabs = nullptr;
        bool shown = false;
        bool named = false;
    };

    void addPages();
    void finishAll();

    QListWidget* m_pCategoryList;
    QStackedWidget* m_pStack;
    QVector<Category> m_cCategories;
};

} // namespace Internal
} // namespace Core
