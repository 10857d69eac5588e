/*
 * Lets the user fill in a template's fields: the first section as rows of a table, the further
 * ones as repeatable instances in a tree. setSections builds both views and must run before the
 * values are collected. From then on the text of the table and tree items is the one place where
 * edits live: combo boxes and browse dialogs write their result there, and collectValues reads it
 * back into section copies. Items are matched to fields and sections by the name stored in their
 * first column, not by label or position.
 */
#include "vrn/wizards/PropertyPage.h"

#include "vrn/wizards/ProjectWizardFactory.h"

#include "ui_propertypage.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace Morvanth::Vrn::Projects::Wizards {

namespace {

// On column 0 this role holds the field or section name, the key by which instances are counted
// and values are written back.
const int g_nNameRole = Qt::UserRole;

bool isBrowsed(const TemplateField& in_cField)
{
    return in_cField.type == Filename || in_cField.type == Folder;
}

bool hasLabelledField(const TemplateSection& in_cSection)
{
    for (const TemplateField& cField : in_cSection.fields) {
        if (!cField.label.isEmpty())
            return true;
    }
    return false;
}

// Accepts an instance or one of its field rows and gives the instance; null stays null.
QTreeWidgetItem* topLevelOf(QTreeWidgetItem* in_pItem)
{
    while (in_pItem && in_pItem->parent())
        in_pItem = in_pItem->parent();
    return in_pItem;
}

} // namespace

PropertyPage::PropertyPage(QWidget* in_pParent) : QWizardPage(in_pParent), m_pUi(std::make_unique<Ui::PropertyPage>())
{
    m_pUi->setupUi(this);
    setObjectName(QStringLiteral("Morvanth::Vrn::Projects::ProjectWizardPageDialog"));
    setTitle(tr("Properties"));
    setProperty("shortTitle", tr("Properties"));

    QTableWidget* pTable = m_pUi->tableWidget;
    pTable->horizontalHeader()->hide();
    pTable->verticalHeader()->hide();
    pTable->setColumnCount(3);
    pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The third column stays at width 0 until fillTable meets a field that needs a browse button.
    pTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    pTable->setColumnWidth(2, 0);

    QTreeWidget* pTree = m_pUi->treeWidget;
    // With the triggers off, an editor opens only through onItemDoubleClicked, which limits
    // editing to the value column.
    pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pTree->setColumnCount(3);
    pTree->setColumnWidth(2, 30);

    connect(m_pUi->pushButton_add, &QPushButton::clicked, this, &PropertyPage::onAddClicked);
    connect(pTree, &QTreeWidget::currentItemChanged, this, &PropertyPage::onCurrentItemChanged);
    connect(pTree, &QTreeWidget::itemDoubleClicked, this, &PropertyPage::onItemDoubleClicked);
    connect(m_pUi->pushButton_remove, &QPushButton::clicked, this, &PropertyPage::onRemoveClicked);
}

PropertyPage::~PropertyPage() = default;

// An empty list leaves the page as it is. Otherwise the first section goes to the table, and the
// tree with its buttons shows only when at least one more follows.
void PropertyPage::setSections(const QList<TemplateSection>& in_cSections)
{
    if (in_cSections.isEmpty())
        return;
    const bool bTable = hasLabelledField(in_cSections.first());
    m_pUi->tableWidget->setVisible(bTable);
    m_pUi->label->setVisible(bTable);
    if (bTable)
        fillTable(in_cSections.first());
    const bool bTree = in_cSections.size() >= 2;
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUi->treeWidget), static_cast<QWidget*>(m_pUi->pushButton_add),
                             static_cast<QWidget*>(m_pUi->pushButton_remove), static_cast<QWidget*>(m_pUi->label_section)})
        pWidget->setVisible(bTree);
    // Cleared before the early return, so that onAddClicked and collectValues find no sections of
    // an earlier call.
    m_cTreeSections.clear();
    if (!bTree)
        return;
    m_pUi->treeWidget->clear();
    // The keys are buttons that go with the cleared tree, and the targets point to its deleted
    // items.
    m_cTreeTargets.clear();
    m_cTreeSections = in_cSections.mid(1);
    // A single optional section still starts with one instance. As the raised minimum is kept in
    // the member, updateButtons also stops the user from removing the last one.
    if (m_cTreeSections.size() == 1 && m_cTreeSections.first().min == 0)
        m_cTreeSections.first().min = 1;
    for (const TemplateSection& cSection : qAsConst(m_cTreeSections)) {
        // A minimum of 2 gives instances numbered 1 and 2; a minimum of 0 gives none until the
        // user adds one.
        for (int n = 1; n <= cSection.min; ++n)
            addInstance(n, cSection);
    }
}

void PropertyPage::fillTable(const TemplateSection& in_cSection)
{
    QTableWidget* pTable = m_pUi->tableWidget;
    pTable->clear();
    pTable->setRowCount(0);
    m_cTableTargets.clear();
    for (const TemplateField& cField : in_cSection.fields) {
        // A field without a label is not shown, but it stays in the section and keeps its preset
        // value when the values are collected.
        if (cField.label.isEmpty())
            continue;
        const int nRow = pTable->rowCount();
        pTable->insertRow(nRow);
        auto* pLabel = new QTableWidgetItem(cField.label);
        pLabel->setFlags(Qt::ItemIsSelectable);
        pLabel->setData(g_nNameRole, cField.name);
        pTable->setItem(nRow, 0, pLabel);
        auto* pValue = new QTableWidgetItem(cField.value);
        pTable->setItem(nRow, 1, pValue);
        if (cField.type == List) {
            // The item stays underneath the box and carries the text, because collectValues reads
            // items and not widgets. The signal is connected after listBox has set the selection,
            // so filling the box does not run the slot.
            QComboBox* pBox = listBox(cField, quintptr(pValue));
            connect(pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &PropertyPage::onComboBoxTableIndexChanged, Qt::UniqueConnection);
            pTable->setCellWidget(nRow, 1, pBox);
        }
        auto* pEmpty = new QTableWidgetItem;
        pEmpty->setFlags(Qt::ItemIsSelectable);
        pTable->setItem(nRow, 2, pEmpty);
        if (isBrowsed(cField)) {
            QPushButton* pButton = browseButton(22);
            pTable->setColumnWidth(2, 30);
            pTable->setCellWidget(nRow, 2, pButton);
            BrowseTarget cTarget = browseTarget(cField);
            // The item is kept instead of the row number; the click handler asks the table for its
            // row.
            cTarget.tableItem = pValue;
            m_cTableTargets.insert(pButton, cTarget);
            connect(pButton, &QPushButton::clicked, this, &PropertyPage::onTableExpansionClicked, Qt::UniqueConnection);
        }
    }
    pTable->resizeColumnsToContents();
}

// Appends an instance at the end of the tree, whatever its section, so instances of different
// sections can alternate. The number is display text only; renumber rewrites it after a removal.
void PropertyPage::addInstance(int in_nNumber, const TemplateSection& in_cSection)
{
    QTreeWidget* pTree = m_pUi->treeWidget;
    auto* pInstance = new QTreeWidgetItem({in_cSection.label, QString::number(in_nNumber)});
    pInstance->setData(0, g_nNameRole, in_cSection.name);
    pTree->setItemsExpandable(false);
    // The instance joins the tree before its fields get their widgets, since setItemWidget needs
    // an item that already belongs to the tree.
    pTree->addTopLevelItem(pInstance);
    for (const TemplateField& cField : in_cSection.fields) {
        if (cField.label.isEmpty())
            continue;
        auto* pChild = new QTreeWidgetItem(
            pInstance, {cField.label, cField.value, isBrowsed(cField) ? QStringLiteral("...") : QString()});
        pChild->setFlags(pChild->flags() | Qt::ItemIsEditable);
        pChild->setData(0, g_nNameRole, cField.name);
        pChild->setData(1, g_nNameRole, cField.value);
        if (cField.type == List) {
            QComboBox* pBox = listBox(cField, quintptr(pChild));
            connect(pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &PropertyPage::onComboBoxTreeIndexChanged, Qt::UniqueConnection);
            pTree->setItemWidget(pChild, 1, pBox);
        } else if (isBrowsed(cField)) {
            QPushButton* pButton = browseButton(20);
            pTree->setItemWidget(pChild, 2, pButton);
            BrowseTarget cTarget = browseTarget(cField);
            cTarget.treeItem = pChild;
            m_cTreeTargets.insert(pButton, cTarget);
            connect(pButton, &QPushButton::clicked, this, &PropertyPage::onTreeExpansionClicked, Qt::UniqueConnection);
        }
    }
    // Changing the current item runs updateButtons through onCurrentItemChanged, with the new
    // instance already counted.
    pTree->setCurrentItem(pInstance);
    pTree->expandAll();
    pTree->resizeColumnToContents(0);
    pTree->setColumnWidth(1, 170);
}

// Shows the keys of the field's items and stores the address of the tree or table item with every
// entry, so that a slot can find the item to update from the box alone. That item must therefore
// live as long as the box can send changes.
QComboBox* PropertyPage::listBox(const TemplateField& in_cField, quintptr in_nItem) const
{
    auto* pBox = new QComboBox;
    for (auto it = in_cField.items.cbegin(); it != in_cField.items.cend(); ++it)
        pBox->addItem(it.key(), QVariant::fromValue(qulonglong(in_nItem)));
    pBox->setCurrentText(in_cField.value);
    return pBox;
}

QPushButton* PropertyPage::browseButton(int in_nHeight) const
{
    auto* pButton = new QPushButton(tr("..."));
    pButton->setFixedHeight(in_nHeight);
    pButton->setFixedWidth(30);
    return pButton;
}

// Leaves both item pointers null; the caller sets the one for its view.
PropertyPage::BrowseTarget PropertyPage::browseTarget(const TemplateField& in_cField)
{
    return BrowseTarget{nullptr, nullptr, in_cField.type == Folder,
                        in_cField.filter.isEmpty() ? tr("All Files (*.*)") : in_cField.filter};
}

int PropertyPage::instanceCount(const QString& in_cSection) const
{
    int nCount = 0;
    for (int i = 0; i < m_pUi->treeWidget->topLevelItemCount(); ++i) {
        if (m_pUi->treeWidget->topLevelItem(i)->data(0, g_nNameRole).toString() == in_cSection)
            ++nCount;
    }
    return nCount;
}

// The pointer leads into m_cTreeSections and holds only until that list changes. Null for an
// unknown name.
const TemplateSection* PropertyPage::treeSection(const QString& in_cName) const
{
    for (const TemplateSection& cSection : m_cTreeSections) {
        if (cSection.name == in_cName)
            return &cSection;
    }
    return nullptr;
}

// Takes an instance, a field row or null. Without an instance, as in an empty tree, only adding is
// possible.
void PropertyPage::updateButtons(QTreeWidgetItem* in_pItem)
{
    QTreeWidgetItem* pInstance = topLevelOf(in_pItem);
    const TemplateSection* pSection = pInstance ? treeSection(pInstance->data(0, g_nNameRole).toString()) : nullptr;
    if (!pSection) {
        m_pUi->pushButton_add->setEnabled(true);
        m_pUi->pushButton_remove->setEnabled(false);
        return;
    }
    const int nCount = instanceCount(pSection->name);
    // With minimum 1 and maximum 3, one instance allows only adding, two allow both and three only
    // removing. A maximum of 0 means no limit. With several sections the add button stays enabled,
    // because the menu of onAddClicked disables the exhausted ones one by one.
    m_pUi->pushButton_remove->setEnabled(pSection->min == 0 || nCount > pSection->min);
    m_pUi->pushButton_add->setEnabled(m_cTreeSections.size() != 1 || pSection->max == 0 || nCount < pSection->max);
}

// A single section is added directly; with two or more a menu at the cursor asks which one, and
// closing it without a choice adds nothing.
void PropertyPage::onAddClicked()
{
    if (m_cTreeSections.isEmpty())
        return;
    QString cName = m_cTreeSections.first().name;
    if (m_cTreeSections.size() >= 2) {
        QMenu cMenu;
        for (const TemplateSection& cSection : qAsConst(m_cTreeSections)) {
            QAction* pAction = cMenu.addAction(cSection.label);
            pAction->setData(cSection.name);
            pAction->setEnabled(cSection.max == 0 || instanceCount(cSection.name) < cSection.max);
        }
        const QAction* pChosen = cMenu.exec(QCursor::pos());
        if (!pChosen)
            return;
        cName = pChosen->data().toString();
    }
    // Looked up after the menu's loop.
    const TemplateSection* pSection = treeSection(cName);
    if (!pSection)
        return;
    addInstance(instanceCount(cName) + 1, *pSection);
    updateButtons(m_pUi->treeWidget->currentItem());
}

// Copies the chosen text to the item below the box, where collectValues looks for it. A box
// without a selection reports -1, which leaves the item's text alone.
void PropertyPage::onComboBoxTableIndexChanged(int in_nIndex)
{
    auto* pBox = qobject_cast<QComboBox*>(sender());
    if (!pBox || in_nIndex < 0)
        return;
    if (auto* pItem = reinterpret_cast<QTableWidgetItem*>(pBox->itemData(in_nIndex).toULongLong()))
        pItem->setText(pBox->itemText(in_nIndex));
}

void PropertyPage::onComboBoxTreeIndexChanged(int in_nIndex)
{
    auto* pBox = qobject_cast<QComboBox*>(sender());
    if (!pBox || in_nIndex < 0)
        return;
    if (auto* pItem = reinterpret_cast<QTreeWidgetItem*>(pBox->itemData(in_nIndex).toULongLong()))
        pItem->setText(1, pBox->itemText(in_nIndex));
}

void PropertyPage::onCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem*)
{
    updateButtons(in_pCurrent);
}

void PropertyPage::onTableExpansionClicked()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!pButton || !m_cTableTargets.contains(pButton))
        return;
    const BrowseTarget cTarget = m_cTableTargets.value(pButton);
    QTableWidget* pTable = m_pUi->tableWidget;
    const int nRow = pTable->row(cTarget.tableItem);
    const QString cPath = browse(cTarget, pTable->item(nRow, 0)->text(), cTarget.tableItem->text());
    // The table is rebuilt only by setSections, which no dialog calls: the target is still there.
    if (!cPath.isEmpty())
        cTarget.tableItem->setText(cPath);
    pTable->setCurrentCell(nRow, 1);
    pTable->setFocus();
}

void PropertyPage::onTreeExpansionClicked()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (!pButton || !m_cTreeTargets.contains(pButton))
        return;
    // Becomes null if the button is destroyed during the dialog, so a new button at the same
    // address is not taken for it. The map is asked as well, since onRemoveClicked erases the
    // entry before it deletes the instance.
    const QPointer<QPushButton> pGuard(pButton);
    const BrowseTarget cTarget = m_cTreeTargets.value(pButton);
    const QString cPath = browse(cTarget, cTarget.treeItem->text(0), cTarget.treeItem->text(1));
    // The instance may have been removed while the dialog was open.
    if (!pGuard || !m_cTreeTargets.contains(pButton))
        return;
    if (!cPath.isEmpty())
        cTarget.treeItem->setText(1, cPath);
    m_pUi->treeWidget->setCurrentItem(cTarget.treeItem);
    m_pUi->treeWidget->setFocus();
}

// Runs a modal dialog and gives the choice with the platform's separators, or an empty text on
// cancel, which the callers take as no change. AnyFile also accepts the name of a file that does
// not exist yet.
QString PropertyPage::browse(const BrowseTarget& in_cTarget, const QString& in_cLabel, const QString& in_cValue)
{
    QFileDialog cDialog(this, tr("Browse for %1").arg(in_cLabel), in_cValue, in_cTarget.filter);
    cDialog.setOption(QFileDialog::DontUseNativeDialog);
    cDialog.setFileMode(in_cTarget.folder ? QFileDialog::Directory : QFileDialog::AnyFile);
    if (cDialog.exec() != QDialog::Accepted || cDialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(cDialog.selectedFiles().first());
}

void PropertyPage::onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (!in_pItem || in_nColumn != 1 || in_pItem->childCount() > 0)
        return;
    const Qt::ItemFlags nFlags = in_pItem->flags();
    // editItem opens an editor only on an editable item, so the flag is set for the call and the
    // former flags are restored afterwards.
    in_pItem->setFlags(nFlags | Qt::ItemIsEditable);
    m_pUi->treeWidget->editItem(in_pItem, 1);
    in_pItem->setFlags(nFlags);
}

// Removes the whole instance even when one of its field rows is selected.
void PropertyPage::onRemoveClicked()
{
    QTreeWidget* pTree = m_pUi->treeWidget;
    const QList<QTreeWidgetItem*> cSelected = pTree->selectedItems();
    if (cSelected.size() != 1)
        return;
    QTreeWidgetItem* pInstance = topLevelOf(cSelected.first());
    // This must come before the delete: topLevelOf follows the parent pointers of the stored
    // items, and those items are destroyed with their instance.
    for (auto it = m_cTreeTargets.begin(); it != m_cTreeTargets.end();) {
        if (topLevelOf(it.value().treeItem) == pInstance)
            it = m_cTreeTargets.erase(it);
        else
            ++it;
    }
    delete pInstance;
    QTreeWidgetItem* pCurrent = pTree->currentItem();
    // Counts again without the removed instance. In an empty tree topLevelItem(0) is null, which
    // turns the remove button off.
    updateButtons(pCurrent ? pCurrent : pTree->topLevelItem(0));
    renumber();
}

// Numbers the instances of each section from 1 in tree order: A1, B1, A3 become A1, B1, A2. This
// keeps onAddClicked right, which numbers a new instance as the count plus one and would otherwise
// repeat a number after a removal.
void PropertyPage::renumber()
{
    QHash<QString, int> cCounts;
    for (int i = 0; i < m_pUi->treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pInstance = m_pUi->treeWidget->topLevelItem(i);
        pInstance->setText(1, QString::number(++cCounts[pInstance->data(0, g_nNameRole).toString()]));
    }
}

// A list field shows a key but yields the value stored under it; for other types the text is the
// value.
QString PropertyPage::fieldValue(const TemplateField& in_cField, const QString& in_cText)
{
    return in_cField.type == List ? in_cField.items.value(in_cText) : in_cText;
}

void PropertyPage::setValue(TemplateFields& io_cFields, const QString& in_cName, const QString& in_cText)
{
    // An index at or past the end counts as not found, and the fields then stay unchanged.
    const unsigned nIndex = ProjectWizardFactory::fieldIndex(io_cFields, in_cName);
    if (nIndex < unsigned(io_cFields.size()))
        io_cFields[int(nIndex)].value = fieldValue(io_cFields.at(int(nIndex)), in_cText);
}

// Keeps only the first section of the list passed in and replaces the rest by one filled copy per
// instance, grouped in section order: a tree of A, B, A gives the first section, then A, A, B. A
// section without instances drops out. An empty list stays empty.
void PropertyPage::collectValues(QList<TemplateSection>& io_cSections) const
{
    if (io_cSections.isEmpty())
        return;
    QList<TemplateSection> cResult{io_cSections.first()};
    const QTableWidget* pTable = m_pUi->tableWidget;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
        setValue(cResult.first().fields, pTable->item(nRow, 0)->data(g_nNameRole).toString(), pTable->item(nRow, 1)->text());
    const QTreeWidget* pTree = m_pUi->treeWidget;
    for (const TemplateSection& cSection : m_cTreeSections) {
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* pInstance = pTree->topLevelItem(i);
            if (pInstance->data(0, g_nNameRole).toString() != cSection.name)
                continue;
            // Each instance starts from a fresh copy, so fields not shown keep their preset values
            // and no text passes from one instance to the next.
            TemplateSection cCopy = cSection;
            for (int j = 0; j < pInstance->childCount(); ++j) {
                const QTreeWidgetItem* pChild = pInstance->child(j);
                setValue(cCopy.fields, pChild->data(0, g_nNameRole).toString(), pChild->text(1));
            }
            cResult.append(cCopy);
        }
    }
    io_cSections = cResult;
}

} // namespace Morvanth::Vrn::Projects::Wizards
