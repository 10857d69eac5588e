/*
 * Shows the registered options pages grouped by category and passes the user's decision on to
 * them. The constructor groups the pages, and selecting a category for the first time creates the
 * widgets of its pages. Apply calls apply() on the pages and leaves the dialog open, OK applies
 * and then finishes them, and Cancel only finishes them. Pages are held through QPointer and
 * skipped once deleted.
 */
#include "coreplugin/internal/OptionsDialog.h"

#include "coreplugin/IOptionsPage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Core {
namespace Internal {

OptionsDialog::OptionsDialog(QWidget* in_pParent)
    : QDialog(in_pParent), m_pCategoryList(new QListWidget(this)), m_pStack(new QStackedWidget(this))
{
    setWindowTitle(tr("Options"));
    m_pCategoryList->setObjectName(QStringLiteral("OptionsCategories"));
    m_pCategoryList->setMaximumWidth(200);
    m_pCategoryList->setIconSize(QSize(24, 24));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
    // The Apply button triggers neither accepted nor rejected of the button box, so it needs a
    // connection of its own.
    connect(pButtons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &OptionsDialog::onApply);
    auto* pPages = new QHBoxLayout;
    pPages->addWidget(m_pCategoryList);
    pPages->addWidget(m_pStack, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pPages, 1);
    pLayout->addWidget(pButtons);
    resize(1000, 560);
    addPages();
    connect(m_pCategoryList, &QListWidget::currentRowChanged, this, &OptionsDialog::onCategoryChanged);
    // Selected after the connection is made, so that onCategoryChanged runs and creates the first
    // category's widgets.
    m_pCategoryList->setCurrentRow(0);
}

// Categories and the pages in them are ordered by id.
void OptionsDialog::addPages()
{
    QList<IOptionsPage*> cPages = IOptionsPage::allOptionsPages();
    std::stable_sort(cPages.begin(), cPages.end(), [](const IOptionsPage* in_pA, const IOptionsPage* in_pB) {
        if (in_pA->category() != in_pB->category())
            return in_pA->category() < in_pB->category();
        return in_pA->id() < in_pB->id();
    });
    for (IOptionsPage* pPage : qAsConst(cPages)) {
        // The pages are sorted by category, so comparing with the last entry is enough to notice a
        // new one: pages in the categories A, A, B give two entries.
        if (m_cCategories.isEmpty() || m_cCategories.last().id != pPage->category()) {
            Category cCategory;
            cCategory.id = pPage->category();
            cCategory.tabs = new QTabWidget(m_pStack);
            m_pStack->addWidget(cCategory.tabs);
            // Each category adds one entry here and one row to the list, in the same order.
            // onCategoryChanged relies on this when it uses the row as an index.
            m_cCategories.append(cCategory);
            // The id serves as the text until a page of the category gives a display name.
            m_pCategoryList->addItem(pPage->category().toString());
        }
        Category& cCategory = m_cCategories.last();
        QListWidgetItem* pItem = m_pCategoryList->item(m_pCategoryList->count() - 1);
        cCategory.pages.append(pPage);
        // The category is shown by the first display name and the first icon its pages give.
        if (!pPage->displayCategory().isEmpty() && !cCategory.named) {
            cCategory.named = true;
            pItem->setText(pPage->displayCategory());
        }
        if (pItem->icon().isNull())
            pItem->setIcon(pPage->categoryIcon());
    }
}

void OptionsDialog::onCategoryChanged(int in_nRow)
{
    if (in_nRow < 0 || in_nRow >= m_cCategories.size())
        return;
    Category& cCategory = m_cCategories[in_nRow];
    m_pStack->setCurrentWidget(cCategory.tabs);
    // The tabs are filled once; coming back to a category only switches the stack.
    if (cCategory.shown)
        return;
    cCategory.shown = true;
    for (const QPointer<IOptionsPage>& pPage : qAsConst(cCategory.pages)) {
        if (!pPage)
            continue;
        if (QWidget* pWidget = pPage->widget())
            cCategory.tabs->addTab(pWidget, pPage->displayName());
    }
}

// Covers the pages of every category, including those never shown, so a page can get apply()
// without this dialog having asked for its widget.
void OptionsDialog::onApply()
{
    for (const Category& cCategory : qAsConst(m_cCategories)) {
        for (const QPointer<IOptionsPage>& pPage : cCategory.pages) {
            if (pPage)
                pPage->apply();
        }
    }
}

void OptionsDialog::finishAll()
{
    for (const Category& cCategory : qAsConst(m_cCategories)) {
        for (const QPointer<IOptionsPage>& pPage : cCategory.pages) {
            if (pPage)
                pPage->finish();
        }
    }
}

// The pages are applied before they are finished, and both happen before the dialog closes.
void OptionsDialog::accept()
{
    onApply();
    finishAll();
    QDialog::accept();
}

// Escape and the window's close button arrive here as well, so the pages are finished in those
// cases too.
void OptionsDialog::reject()
{
    finishAll();
    QDialog::reject();
}

} // namespace Internal
} // namespace Core
