#pragma once

#include "vrn/wizards/TemplateSection.h"

#include <QHash>
#include <QList>
#include <QWizardPage>

#include <memory>

class QComboBox;
class QPushButton;
class QTableWidgetItem;
class QTreeWidgetItem;

namespace Ui {
class PropertyPage;
}

namespace Morvanth::Vrn::Projects::Wizards {

// The wizard page of a template's fields: the first section's labelled fields as rows of a table, every
// named section as numbered instances in a tree, added and removed within the section's min and max.
class PropertyPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit PropertyPage(QWidget* in_pParent = nullptr);
    ~PropertyPage() override;

    void setSections(const QList<TemplateSection>& in_cSections);
    // The first section with the table's values, then one copy per instance of each named section.
    void collectValues(QList<TemplateSection>& io_cSections) const;

private slots:
    void onAddClicked();
    void onComboBoxTableIndexChanged(int in_nIndex);
    void onComboBoxTreeIndexChanged(int in_nIndex);
    void onCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem* in_pPrevious);
    void onTableExpansionClicked();
    void onTreeExpansionClicked();
    void onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onRemoveClicked();

private:
    // The cell or tree item a browse button fills.
    struct BrowseTarget
    {
        QTableWidgetItem* tableItem;
        QTreeWidgetItem* treeItem;
        bool folder;
        QString filter;
    };

    void fillTable(const TemplateSection& in_cSection);
    void addInstance(int in_nNumber, const TemplateSection& in_cSection);
    QComboBox* listBox(const TemplateField& in_cField, quintptr in_nItem) const;
    QPushButton* browseButton(int in_nHeight) const;
    static BrowseTarget browseTarget(const TemplateField& in_cField);
    int instanceCount(const QString& in_cSection) const;
    const TemplateSection* treeSection(const QString& in_cName) const;
    void updateButtons(QTreeWidgetItem* in_pItem);
    void renumber();
    // The value of a field as collected: for a list field the value of the shown item text.
    static QString fieldValue(const TemplateField& in_cField, const QString& in_cText);
    static void setValue(TemplateFields& io_cFields, const QString& in_cName, const QString& in_cText);
    // The path chosen in the file dialog for the target, native separators; empty when cancelled.
    QString browse(const BrowseTarget& in_cTarget, const QString& in_cLabel, const QString& in_cValue);

    std::unique_ptr<Ui::PropertyPage> m_pUi;
    QList<TemplateSection> m_cTreeSections;
    QHash<QPushButton*, BrowseTarget> m_cTableTargets;
    QHash<QPushButton*, BrowseTarget> m_cTreeTargets;
};

} // namespace Morvanth::Vrn::Projects::Wizards
