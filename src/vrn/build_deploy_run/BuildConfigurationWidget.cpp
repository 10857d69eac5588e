/*
 * Builds the property page of one build configuration and keeps its tables in step with the stored
 * properties. Three tables, one per tab, show the properties by kind, and a fourth shows the
 * current property in the active configurations of session projects whose target has the same
 * display name. An edit by typing, combo box or dialog ends as new text in a value cell, and the
 * itemChanged handlers store it and pass it on to the checked projects. Code that fills or
 * decorates cells first cuts those handlers off, as its changes would count as edits. The page's
 * own requests to refresh the buttons or remove a row are queued, so they run after the handler
 * that made them.
 */
#include "vrn/build_deploy_run/BuildConfigurationWidget.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/BuildStepConfigWidget.h"
#include "vrn/build_deploy_run/ComboBox.h"
#include "vrn/build_deploy_run/ConfigurationManagerWidget.h"
#include "vrn/build_deploy_run/TableWidgetItem.h"
#include "vrn/build_deploy_run/TextColorDelegate.h"
#include "vrn/projects/PropertyEditDialog.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace Morvanth {
namespace Vrn {

using Projects::ProjectFile;
using ProjectExplorer::SessionManager;

namespace {

// Shown in a combo box in place of an empty option. valueOf turns it back into the empty string,
// so the word itself is not stored for such a box.
const char g_cOff[] = "OFF";
const char g_cExpandIcon[] = ":/morvanth/build_deploy_run/res/expand.png";
const char g_cShrinkIcon[] = ":/morvanth/build_deploy_run/res/shrink.png";
// The state values are single bits tested with &, so one property can carry several of them, for
// example 2 + 8 for an inherited user property.
const std::uint8_t g_nUserProperty = 2;
const std::uint8_t g_nProjectProperty = 4;
const std::uint8_t g_nInherited = 8;
// The values double as tab indexes and as positions in Ui::tables(). Reordering the tabs, the
// tables or this enum means changing all three.
enum Kind { General = 0, ProjectKind = 1, User = 2 };
// The fourth column, index 3, has no name here; it holds the "..." button.
enum OtherColumn { ProjectColumn = 0, ConfigurationColumn = 1, ValueColumn = 2 };
enum CheckHow { CheckAll, CheckSame, CheckNone };

// The user bit is tested first and wins over the project bit: state 6 gives User, 4 gives
// ProjectKind, and 8 or 0 gives General. Each property therefore belongs to exactly one table.
int kindOf(const ProjectFile::Property& in_cProperty)
{
    if (in_cProperty.state & g_nUserProperty)
        return User;
    return in_cProperty.state & g_nProjectProperty ? ProjectKind : General;
}

// Permission 2 makes the value editable and gives it a "..." button; a property with permission 1
// is shown read-only and one with 0 is not listed.
ProjectFile::Property freshProperty(std::uint8_t in_nState)
{
    ProjectFile::Property cProperty;
    cProperty.permission = 2;
    cProperty.type = 0;
    cProperty.state = in_nState;
    return cProperty;
}

QString text(const std::string& in_cText)
{
    return QString::fromStdString(in_cText);
}

// On a cell that is already in a table this raises itemChanged, so callers block the table's
// signals or style the cell before inserting it.
void setFontStyle(QTableWidgetItem* in_pItem, bool in_bBold, bool in_bItalic)
{
    QFont cFont = in_pItem->font();
    cFont.setBold(in_bBold);
    cFont.setItalic(in_bItalic);
    in_pItem->setFont(cFont);
}

// The flags are replaced as a whole, which drops ItemIsEditable. The cell stays selectable and
// enabled so that its row can still become current and show its description.
void makeReadOnly(QTableWidgetItem* in_pItem)
{
    in_pItem->setForeground(Qt::gray);
    in_pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// The third cell holds the "..." button or nothing: it takes no typing.
QTableWidgetItem* buttonCell()
{
    auto* pCell = new TableWidgetItem;
    pCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return pCell;
}

// Each entry carries the address of the value cell beneath the box, stored by makeOptionsBox. The
// pointer does not own the cell, and an entry without data gives null.
QTableWidgetItem* cellOfEntry(const QComboBox* in_pBox, int in_nIndex)
{
    return static_cast<QTableWidgetItem*>(in_pBox->itemData(in_nIndex).value<void*>());
}

QPushButton* makeDotsButton()
{
    auto* pButton = new QPushButton(BuildConfigurationWidget::tr("..."));
    pButton->setFixedHeight(20);
    return pButton;
}

// The list dialog on a value; what the user accepted, nothing when the dialog was left otherwise.
std::optional<QString> askListValue(QWidget* in_pParent, const QString& in_cName, const ProjectFile::Property& in_cProperty,
                                    const QString& in_cValue)
{
    // exec() runs a nested event loop in which the parent, and with it the dialog, can be deleted.
    // The QPointer turns null in that case, where a plain pointer would dangle.
    QPointer<Projects::PropertyEditDialog> pDialog =
        new Projects::PropertyEditDialog(in_pParent, static_cast<quint64>(in_cProperty.type));
    pDialog->setWindowTitle(in_cName);
    pDialog->setLabelText(QString());
    // The property is read only before exec(). The reference may point into the configuration's
    // storage, which can change while the dialog is open.
    pDialog->setDefaultValue(text(in_cProperty.defaultValue));
    pDialog->setValue(in_cValue);
    const int nAnswer = pDialog->exec();
    // A parent deleted in the loop took the dialog with it.
    if (!pDialog)
        return std::nullopt;
    // From here on each way out deletes the dialog. Left to its parent alone, one dialog per click
    // would stay until the page goes.
    const std::unique_ptr<Projects::PropertyEditDialog> pOwned(pDialog.data());
    if (nAnswer != QDialog::Accepted)
        return std::nullopt;
    // The return value is built before pOwned destroys the dialog, so reading from the dialog here
    // is in time.
    return pDialog->value();
}

QFrame* makeLine(const char* in_pName, QFrame::Shape in_nShape)
{
    auto* pLine = new QFrame;
    pLine->setObjectName(QLatin1String(in_pName));
    pLine->setFrameShape(in_nShape);
    pLine->setFrameShadow(QFrame::Sunken);
    return pLine;
}

// Returns the widget or layout with its own type, so that it can be created, named and assigned to
// a Ui member in one expression.
template <class W>
W* named(W* in_pWidget, const char* in_pName)
{
    in_pWidget->setObjectName(QLatin1String(in_pName));
    return in_pWidget;
}

// Widths are given by column index, so the list should not be longer than the table has columns:
// three entries for the property tables, four for the other projects.
void setupTable(QTableWidget* in_pTable, const QList<int>& in_cWidths)
{
    in_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    in_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    in_pTable->setAlternatingRowColors(true);
    in_pTable->verticalHeader()->setVisible(false);
    for (int i = 0; i < in_cWidths.size(); ++i)
        in_pTable->setColumnWidth(i, in_cWidths[i]);
}

// in_bWordWrap also decides whether the last column stretches. Sorting is on from the start;
// fillPropertyTable switches it off while it adds rows.
QTableWidget* makePropertyTable(const char* in_pName, bool in_bWordWrap, bool in_bBoldHeader)
{
    auto* pTable = named(new QTableWidget(0, 3), in_pName);
    pTable->setHorizontalHeaderLabels({BuildConfigurationWidget::tr("Name"), BuildConfigurationWidget::tr("Value"), QString()});
    if (in_bBoldHeader) {
        QFont cFont = pTable->horizontalHeader()->font();
        cFont.setBold(true);
        pTable->horizontalHeader()->setFont(cFont);
    }
    pTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pTable->setFrameShape(QFrame::Box);
    pTable->setFrameShadow(QFrame::Sunken);
    pTable->setSortingEnabled(true);
    pTable->setWordWrap(in_bWordWrap);
    pTable->horizontalHeader()->setStretchLastSection(in_bWordWrap);
    return pTable;
}

} // namespace

// One flag for all pages: expanding the group on one page is also the starting state of the next
// page built.
bool BuildConfigurationWidget::s_bExpanded = false;

// Plain pointers that own nothing: the widgets belong to the page through Qt's parent tree. They
// are null until setupForm has run, so nothing may use them before that.
struct BuildConfigurationWidget::Ui
{
    QHBoxLayout* horizontalLayout_configurations = nullptr;
    QLabel* label_properties = nullptr;
    QTabWidget* tabWidget = nullptr;
    QTableWidget* tableWidget_general = nullptr;
    QLabel* label = nullptr;
    QTableWidget* tableWidget_project = nullptr;
    QTableWidget* tableWidget_user = nullptr;
    QLabel* label_alias = nullptr;
    QLineEdit* lineEdit_alias = nullptr;
    QLabel* label_aliasOptional = nullptr;
    QPushButton* pushButton_add = nullptr;
    QPushButton* pushButton_delete_reset = nullptr;
    QToolButton* toolButton_expandShrink = nullptr;
    QGroupBox* groupBox_appliesTo = nullptr;
    QTableWidget* tableWidget_otherProjects = nullptr;
    QLabel* label_note = nullptr;
    QToolButton* toolButton_otherCheckAll = nullptr;
    QToolButton* toolButton_otherCheckSame = nullptr;
    QToolButton* toolButton_otherCheckNone = nullptr;
    QLabel* label_description = nullptr;

    // The order is that of the tabs; currentTable indexes this list with the tab index.
    QList<QTableWidget*> tables() const { return {tableWidget_general, tableWidget_project, tableWidget_user}; }
};

// The order matters: setupForm creates the widgets that the later steps use, and the queued
// connections must exist before the first fill emits updateButtons. The configuration may be null;
// the tables then stay empty.
BuildConfigurationWidget::BuildConfigurationWidget(BuildConfiguration* in_pBuildConfiguration)
    : m_pUi(std::make_unique<Ui>()), m_pBuildConfiguration(in_pBuildConfiguration)
{
    // removeRow carries a QTableWidget* through a queued connection, and Qt can only queue
    // argument types that are registered.
    qRegisterMetaType<QTableWidget*>();
    setupForm();
    m_pUi->toolButton_expandShrink->hide();
    m_pConfigurationManager =
        new ConfigurationManagerWidget(this, m_pUi->horizontalLayout_configurations, in_pBuildConfiguration);
    connect(SessionManager::instance(), &SessionManager::startupProjectChanged, this,
            &BuildConfigurationWidget::onStartupProjectChanged);
    connect(m_pConfigurationManager, &ConfigurationManagerWidget::updateButtons, this,
            &BuildConfigurationWidget::onUpdateButtons);
    // Queued because the handler rebuilds the table of other projects. Run directly, it could
    // delete the very cell whose change is still being handled.
    connect(this, &BuildConfigurationWidget::updateButtons, this, &BuildConfigurationWidget::onUpdateButtons,
            Qt::QueuedConnection);
    // Queued because the request comes from handlers that still hold a cell of the row; removing
    // the row at once would delete that cell under them.
    connect(this, &BuildConfigurationWidget::removeRow, this, &BuildConfigurationWidget::onRemoveRow,
            Qt::QueuedConnection);
    for (QTableWidget* pTable : m_pUi->tables())
        setupTable(pTable, {200, 480, 20});
    setupTable(m_pUi->tableWidget_otherProjects, {100, 100, 400, 20});
    connectSignals();
    m_pUi->groupBox_appliesTo->setVisible(s_bExpanded);
    connectTables();
    connectOtherProjects();
    fillPropertyTable(m_pUi->tableWidget_general, General);
    fillPropertyTable(m_pUi->tableWidget_project, ProjectKind);
    fillPropertyTable(m_pUi->tableWidget_user, User);
    applyExpansion(s_bExpanded);
    Vrn::BuildStepConfigWidget::retireWith(this, in_pBuildConfiguration);
}

// Defined here, where Ui is a complete type, as the unique_ptr needs to be able to delete it.
BuildConfigurationWidget::~BuildConfigurationWidget() = default;

// Creates the whole form from top to bottom and fills every pointer in Ui. No signals of the page
// are connected here, so adding tabs or setting texts runs none of its handlers.
void BuildConfigurationWidget::setupForm()
{
    // A name given from outside is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Morvanth__Vrn__BuildConfigurationWidget"));
    resize(714, 718);
    Ui& ui = *m_pUi;
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(0, 0, 0, 0);
    ui.horizontalLayout_configurations = named(new QHBoxLayout, "horizontalLayout_configurations");
    pMain->addLayout(ui.horizontalLayout_configurations);
    ui.label_properties = named(new QLabel(tr("Properties:")), "label_properties");
    QFont cBold = ui.label_properties->font();
    cBold.setBold(true);
    ui.label_properties->setFont(cBold);
    pMain->addWidget(ui.label_properties);

    ui.tabWidget = named(new QTabWidget, "tabWidget");
    // The General table wraps its text and stretches its last column; the Project and User tables
    // do neither but have a bold header.
    ui.tableWidget_general = makePropertyTable("tableWidget_general", true, false);
    ui.tableWidget_project = makePropertyTable("tableWidget_project", false, true);
    ui.tableWidget_user = makePropertyTable("tableWidget_user", false, true);
    auto* pGeneral = new QWidget;
    auto* pGeneralLayout = new QVBoxLayout(pGeneral);
    pGeneralLayout->addWidget(ui.tableWidget_general);
    ui.label = named(new QLabel(tr("<html><head/><body><p><span style=\" font-weight:600;\">Bold</span> items are the "
                                   "same across projects. <span style=\" font-style:italic;\">Italic</span> items are "
                                   "inherited / defaults from your SDK.</p></body></html>")),
                     "label");
    ui.label->setAlignment(Qt::AlignCenter);
    pGeneralLayout->addWidget(ui.label);
    // Must stay the first tab: its index 0 is the value of General, and the loop below adds
    // Project as 1 and User as 2.
    ui.tabWidget->addTab(pGeneral, tr("General"));
    for (QTableWidget* pTable : {ui.tableWidget_project, ui.tableWidget_user}) {
        auto* pTab = new QWidget;
        (new QVBoxLayout(pTab))->addWidget(pTable);
        ui.tabWidget->addTab(pTab, pTable == ui.tableWidget_project ? tr("Project") : tr("User"));
    }
    ui.tabWidget->setCurrentIndex(0);
    pMain->addWidget(ui.tabWidget);

    auto* pButtons = new QHBoxLayout;
    const QString cAliasTip = tr("Appends property to another property (if specified).");
    ui.label_alias = named(new QLabel(tr("<html><head/><body><p><span style=\" font-weight:600;\">Append To</span>:</p></body></html>")),
                           "label_alias");
    ui.label_alias->setToolTip(cAliasTip);
    ui.lineEdit_alias = named(new QLineEdit, "lineEdit_alias");
    ui.lineEdit_alias->setToolTip(cAliasTip);
    ui.label_aliasOptional = named(new QLabel(tr("(optional)")), "label_aliasOptional");
    ui.pushButton_add = named(new QPushButton(tr("&Add")), "pushButton_add");
    ui.pushButton_delete_reset = named(new QPushButton(tr("Delete / Reset")), "pushButton_delete_reset");
    ui.toolButton_expandShrink = named(new QToolButton, "toolButton_expandShrink");
    ui.toolButton_expandShrink->setIcon(QIcon(QLatin1String(g_cExpandIcon)));
    ui.toolButton_expandShrink->setToolTip(tr("Expand to see other projects where this property applies."));
    // The list type is spelled out because the widgets have different classes, from which the
    // compiler could not deduce one element type.
    for (QWidget* pWidget : std::initializer_list<QWidget*>{ui.label_alias, ui.lineEdit_alias, ui.label_aliasOptional,
                                                            makeLine("line_4", QFrame::VLine)})
        pButtons->addWidget(pWidget);
    pButtons->addStretch(1);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{ui.pushButton_add, ui.pushButton_delete_reset,
                                                            ui.toolButton_expandShrink})
        pButtons->addWidget(pWidget);
    pMain->addLayout(pButtons);
    pMain->addWidget(makeLine("line", QFrame::HLine));

    ui.groupBox_appliesTo = named(new QGroupBox(tr("Also Applies To:")), "groupBox_appliesTo");
    // Child widgets inherit the font of the group box. The table, the note and the check buttons
    // are therefore given cNormal below, or they would be bold like the title.
    ui.groupBox_appliesTo->setFont(cBold);
    QFont cNormal = cBold;
    cNormal.setBold(false);
    auto* pGroupLayout = new QVBoxLayout(ui.groupBox_appliesTo);
    ui.tableWidget_otherProjects = named(new QTableWidget(0, 4), "tableWidget_otherProjects");
    ui.tableWidget_otherProjects->setHorizontalHeaderLabels({tr("Project"), tr("Configuration"), tr("Value"), QString()});
    QFont cHeader = ui.tableWidget_otherProjects->horizontalHeader()->font();
    cHeader.setFamily(QStringLiteral("Segoe UI"));
    ui.tableWidget_otherProjects->horizontalHeader()->setFont(cHeader);
    ui.tableWidget_otherProjects->setFont(cNormal);
    ui.tableWidget_otherProjects->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Set before sorting is switched on, because setSortingEnabled(true) sorts at once by the
    // current indicator: here by project name, ascending.
    ui.tableWidget_otherProjects->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ui.tableWidget_otherProjects->setSortingEnabled(true);
    ui.tableWidget_otherProjects->horizontalHeader()->setStretchLastSection(true);
    pGroupLayout->addWidget(ui.tableWidget_otherProjects);
    auto* pChecks = new QHBoxLayout;
    ui.label_note = named(new QLabel(tr("Edit any property to apply the same change to checked items.")), "label_note");
    ui.label_note->setTextFormat(Qt::RichText);
    ui.label_note->setFont(cNormal);
    pChecks->addWidget(ui.label_note);
    pChecks->addStretch(1);
    pChecks->addWidget(named(new QLabel(tr("Check Items:")), "label_2"));
    ui.toolButton_otherCheckAll = named(new QToolButton, "toolButton_otherCheckAll");
    ui.toolButton_otherCheckSame = named(new QToolButton, "toolButton_otherCheckSame");
    ui.toolButton_otherCheckNone = named(new QToolButton, "toolButton_otherCheckNone");
    // In the same order as the buttons in the loop below, which takes one text after another by
    // nText.
    const QStringList cCheckTexts = {tr("All"), tr("Same"), tr("None")};
    int nText = 0;
    for (QToolButton* pButton : {ui.toolButton_otherCheckAll, ui.toolButton_otherCheckSame, ui.toolButton_otherCheckNone}) {
        pButton->setText(cCheckTexts[nText++]);
        pButton->setMinimumWidth(45);
        pButton->setFont(cNormal);
        pChecks->addWidget(pButton);
    }
    pGroupLayout->addLayout(pChecks);
    pMain->addWidget(ui.groupBox_appliesTo);

    // The tables follow the tabs inside the tab widget; from them on the order is set.
    QWidget* pPrevious = ui.tableWidget_general;
    // setTabOrder links just two widgets, so each step starts from the widget the last one ended
    // on. A new control has to be put into this list at its place in the chain.
    for (QWidget* pNext : std::initializer_list<QWidget*>{
             ui.tableWidget_project, ui.tableWidget_user, ui.lineEdit_alias, ui.pushButton_add,
             ui.pushButton_delete_reset, ui.toolButton_expandShrink, ui.tableWidget_otherProjects,
             ui.toolButton_otherCheckAll, ui.toolButton_otherCheckSame, ui.toolButton_otherCheckNone}) {
        setTabOrder(pPrevious, pNext);
        pPrevious = pNext;
    }

    ui.label_description = named(new QLabel(tr("Description")), "label_description");
    ui.label_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui.label_description->setWordWrap(true);
    // Keeps 100 pixels for the text even while the label is empty, so the form does not change its
    // height from one property to the next short one.
    ui.label_description->setMinimumHeight(100);
    pMain->addWidget(ui.label_description);
}

// Holds the connections that last as long as the page. Those for itemChanged and
// currentItemChanged are kept apart in connectTables and connectOtherProjects, because they are
// taken away and restored around each change made by code.
void BuildConfigurationWidget::connectSignals()
{
    Ui& ui = *m_pUi;
    if (m_pBuildConfiguration)
        connect(m_pBuildConfiguration, &BuildConfiguration::environmentChanged, this,
                &BuildConfigurationWidget::onEnvironmentChanged);
    connect(ui.tableWidget_otherProjects, &QTableWidget::itemDoubleClicked, this,
            &BuildConfigurationWidget::onOtherProjectsItemDoubleClicked);
    connect(ui.toolButton_otherCheckAll, &QToolButton::clicked, this, &BuildConfigurationWidget::onOtherCheckAllClicked);
    connect(ui.toolButton_otherCheckSame, &QToolButton::clicked, this, &BuildConfigurationWidget::onOtherCheckSameClicked);
    connect(ui.toolButton_otherCheckNone, &QToolButton::clicked, this, &BuildConfigurationWidget::onOtherCheckNoneClicked);
    connect(ui.pushButton_add, &QPushButton::clicked, this, &BuildConfigurationWidget::onAddClicked);
    connect(ui.pushButton_delete_reset, &QPushButton::clicked, this, &BuildConfigurationWidget::onDeleteResetClicked);
    // Connected after setupForm has added the tabs, since adding the first tab already changes the
    // current index.
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, &BuildConfigurationWidget::onCurrentTabChanged);
    connect(ui.lineEdit_alias, &QLineEdit::editingFinished, this, &BuildConfigurationWidget::onAliasEditingFinished);
    connect(ui.toolButton_expandShrink, &QToolButton::clicked, this, &BuildConfigurationWidget::onExpandShrinkClicked);
}

// With no current tab the index is -1, which value() answers with the General table, so the result
// is not null once the form exists.
QTableWidget* BuildConfigurationWidget::currentTable() const
{
    return m_pUi->tables().value(m_pUi->tabWidget->currentIndex(), m_pUi->tableWidget_general);
}

// Empty when no row is current or the row has no name cell yet. It is the text shown, which during
// a rename can differ from the name the property is stored under.
QString BuildConfigurationWidget::currentPropertyName() const
{
    QTableWidget* pTable = currentTable();
    const QTableWidgetItem* pName = pTable->currentRow() < 0 ? nullptr : pTable->item(pTable->currentRow(), 0);
    return pName ? pName->text() : QString();
}

// Compares addresses without touching the table, so it can also be asked about a pointer that
// arrived through a queued signal. The const_cast serves only the element type of the list.
bool BuildConfigurationWidget::isPropertyTable(const QTableWidget* in_pTable) const
{
    return in_pTable && m_pUi->tables().contains(const_cast<QTableWidget*>(in_pTable));
}

// UniqueConnection makes a repeated call harmless. There is no count of open disconnectTables
// calls: the first connectTables switches all three tables on again, even when an outer method
// still wanted them off.
void BuildConfigurationWidget::connectTables()
{
    for (QTableWidget* pTable : m_pUi->tables()) {
        connect(pTable, &QTableWidget::itemChanged, this, &BuildConfigurationWidget::onItemChanged, Qt::UniqueConnection);
        connect(pTable, &QTableWidget::currentItemChanged, this, &BuildConfigurationWidget::onCurrentItemChanged,
                Qt::UniqueConnection);
    }
}

// Cuts off only the two handlers of this page, on all three tables; other receivers of the tables'
// signals go on working.
void BuildConfigurationWidget::disconnectTables()
{
    for (QTableWidget* pTable : m_pUi->tables()) {
        disconnect(pTable, &QTableWidget::itemChanged, this, &BuildConfigurationWidget::onItemChanged);
        disconnect(pTable, &QTableWidget::currentItemChanged, this, &BuildConfigurationWidget::onCurrentItemChanged);
    }
}

// Filling -----------------------------------------------------------------------------------------------------

void BuildConfigurationWidget::fillPropertyTable(QTableWidget* in_pTable, int in_nKind)
{
    // Without this each cell set below would reach onItemChanged and be written back as if the
    // user had typed it.
    disconnectTables();
    // In a sorted table setting the name cell can move the row at once, and the cells that follow
    // would land in another row. Sorting stays off until prepareCurrentTable switches it on again.
    in_pTable->setSortingEnabled(false);
    // The map entries go first, because they are found through the value cells, which
    // clearContents deletes.
    for (int nRow = 0; nRow < in_pTable->rowCount(); ++nRow)
        dropExpansionButton(in_pTable, nRow);
    in_pTable->clearContents();
    in_pTable->setRowCount(0);
    // setItemDelegate does not delete the delegate it replaces. The cast leaves the table's
    // built-in delegate alone and matches only one set here earlier, and deleteLater lets an event
    // still in progress finish with it.
    QAbstractItemDelegate* pOld = in_pTable->itemDelegate();
    in_pTable->setItemDelegate(new TextColorDelegate(in_pTable));
    if (dynamic_cast<TextColorDelegate*>(pOld))
        pOld->deleteLater();
    // A local copy: the pointers taken from it in the loop stay valid whatever happens to the
    // configuration's own properties meanwhile.
    const ProjectFile::Properties cProperties =
        m_pBuildConfiguration ? m_pBuildConfiguration->properties() : ProjectFile::Properties();
    for (const QString& cName : cProperties.keys()) {
        const ProjectFile::Property* pProperty = cProperties.find(cName);
        if (pProperty->permission != 0 && kindOf(*pProperty) == in_nKind)
            appendPropertyRow(in_pTable, cName, *pProperty);
    }
    // Queued, so the buttons are brought up to date after the table is complete.
    emit updateButtons();
    connectTables();
}

// Adds one row at the end. It expects sorting to be off and the table handlers to be disconnected,
// as fillPropertyTable arranges.
void BuildConfigurationWidget::appendPropertyRow(QTableWidget* in_pTable, const QString& in_cName,
                                                 const ProjectFile::Property& in_cProperty)
{
    const int nRow = in_pTable->rowCount();
    in_pTable->insertRow(nRow);
    auto* pName = new TableWidgetItem(in_cName);
    // Remembers the name under which the property is stored. The user can edit the text of the
    // cell, and onItemChanged tells a rename by comparing the two.
    pName->setData(Qt::UserRole, in_cName);
    if (in_cProperty.state & g_nUserProperty)
        pName->setForeground(Qt::blue);
    else
        makeReadOnly(pName);
    auto* pValue = new TableWidgetItem(text(in_cProperty.value));
    if (in_cProperty.permission == 1)
        makeReadOnly(pValue);
    // The cells are set before the box or button is made, because addExpansionButton looks up the
    // value cell in the table.
    in_pTable->setItem(nRow, 0, pName);
    in_pTable->setItem(nRow, 1, pValue);
    in_pTable->setItem(nRow, 2, buttonCell());
    if (!in_cProperty.options.empty())
        in_pTable->setCellWidget(nRow, 1, makeOptionsBox(in_cProperty, pValue));
    else if (in_cProperty.permission == 2)
        addExpansionButton(in_pTable, nRow);
    in_pTable->setRowHeight(nRow, 20);
    // A page not shown yet decorates its table when it shows it.
    if (m_bVisible)
        decorateRow(in_pTable, nRow);
}

// Lays a combo box over a value cell. The cell keeps the value and the box only writes its text
// into it, so storing works as for typed text. The options "" and "ON" appear as "OFF" and "ON".
// It serves the property tables and the table of other projects alike.
QWidget* BuildConfigurationWidget::makeOptionsBox(const ProjectFile::Property& in_cProperty, QTableWidgetItem* in_pValueCell)
{
    auto* pBox = new ComboBox;
    for (const std::string& cOption : in_cProperty.options)
        pBox->addItem(cOption.empty() ? QString::fromLatin1(g_cOff) : text(cOption),
                      QVariant::fromValue(static_cast<void*>(in_pValueCell)));
    pBox->setCurrentText(in_cProperty.value.empty() ? QString::fromLatin1(g_cOff) : text(in_cProperty.value));
    // Connected last: adding entries and choosing the stored value also change the index, and
    // would write into the cell before the user has chosen anything.
    connect(pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BuildConfigurationWidget::onComboBoxIndexChanged, Qt::UniqueConnection);
    return pBox;
}

// Links the button to the value cell and not to a row number, because sorting moves rows while the
// cell's address stays. The value cell must already be in the table, which takes over the button.
void BuildConfigurationWidget::addExpansionButton(QTableWidget* in_pTable, int in_nRow)
{
    QPushButton* pButton = makeDotsButton();
    in_pTable->setCellWidget(in_nRow, 2, pButton);
    m_cExpansionButtons.insert(pButton, in_pTable->item(in_nRow, 1));
    connect(pButton, &QPushButton::clicked, this, &BuildConfigurationWidget::onExpansionClicked, Qt::UniqueConnection);
}

// Must run before the row or its contents are deleted, since the entry is found by the address of
// the value cell. The loop goes through all entries because the map is keyed by button, and erase
// returns the next position.
void BuildConfigurationWidget::dropExpansionButton(QTableWidget* in_pTable, int in_nRow)
{
    const QTableWidgetItem* pCell = in_pTable->item(in_nRow, 1);
    for (auto it = m_cExpansionButtons.begin(); it != m_cExpansionButtons.end();)
        it = it.value() == pCell ? m_cExpansionButtons.erase(it) : std::next(it);
}

// Decoration --------------------------------------------------------------------------------------------------

void BuildConfigurationWidget::decorateRow(QTableWidget* in_pTable, int in_nRow)
{
    // Sets fonts and tool tips of one row from what the other projects hold. A bold name means
    // that more than one project defines the property, a bold value that another project has the
    // same value, and italics mean inherited.
    QTableWidgetItem* pName = in_pTable->item(in_nRow, 0);
    QTableWidgetItem* pValue = in_pTable->item(in_nRow, 1);
    // Looked up by the text shown. A row whose name is empty or not stored yet is left as it is.
    const ProjectFile::Property* pProperty =
        pName && m_pBuildConfiguration ? m_pBuildConfiguration->findProperty(pName->text()) : nullptr;
    if (!pProperty || !pValue)
        return;
    // Fonts and tool tips are item data too, so each change would raise itemChanged and lead back
    // through onItemChanged into this method.
    const QSignalBlocker cBlocker(in_pTable);
    const bool bInherited = pProperty->state & g_nInherited;
    const QString cDescription = text(pProperty->description);
    const ProjectValues cValues = projectValues(pName->text());
    setFontStyle(pName, cValues.size() > 1, bInherited);
    // Each part of a tip starts with a line break; trimmed() takes the first one off, whichever
    // part comes first.
    QString cTip = bInherited ? QStringLiteral("\nSDK Inherited") : QString();
    if (cValues.size() >= 2)
        cTip += tr("\nDefined in projects: %1").arg(cValues.keys().join(QStringLiteral(", ")));
    pName->setToolTip((cTip + tr("\n%1").arg(cDescription)).trimmed());

    // Compared in stored form: valueOf turns the "OFF" of a combo box into the empty string the
    // project files hold.
    const std::string cValue = valueOf(in_pTable, in_nRow, 1).toStdString();
    QStringList cSame;
    for (auto it = cValues.cbegin(); it != cValues.cend(); ++it)
        if (it->configuration != m_pBuildConfiguration && it->value == cValue)
            cSame << it.key();
    // The own project heads the list only when another one matches. If this page belongs to A with
    // value x, and B has x and C has y, the tip names A and B; without B it would name none.
    if (!cSame.isEmpty())
        cSame.prepend(m_pBuildConfiguration->project()->displayName());
    setFontStyle(pValue, !cSame.isEmpty(), bInherited);
    cTip = bInherited ? QStringLiteral("\nSDK Default") : QString();
    if (!cSame.isEmpty())
        cTip += tr("\nSame value project(s): %1").arg(cSame.join(QStringLiteral(", ")));
    pValue->setToolTip(cTip.trimmed());
}

// Collects, per project, the value of one property. Results are kept by property name, empty ones
// too, until a write or the return to the event loop clears them. The copy returned stays usable
// after such a clearing.
BuildConfigurationWidget::ProjectValues BuildConfigurationWidget::projectValues(const QString& in_cName) const
{
    auto itCached = m_cProjectValues.constFind(in_cName);
    if (itCached != m_cProjectValues.constEnd())
        return *itCached;
    ProjectValues cValues;
    for (const Related& cRelated : relatedConfigurations()) {
        // The value is read from the project's file under the configuration's key. Projects
        // without a file or without this property are left out.
        ProjectFile* pFile = cRelated.configuration ? ProjectFile::ofProject(cRelated.configuration->project()) : nullptr;
        const ProjectFile::Property* pProperty = pFile ? pFile->configurationProperty(cRelated.key, in_cName) : nullptr;
        if (pProperty)
            cValues.insert(cRelated.project, {cRelated.configuration, pProperty->value});
    }
    m_cProjectValues.insert(in_cName, cValues);
    return cValues;
}

// Finds the active configurations that belong to the same target in all session projects. The list
// is kept for the current pass only, so decorating 50 rows walks the projects once and not 50
// times. The reference returned points to that list and must not be held across the event loop.
const QVector<BuildConfigurationWidget::Related>& BuildConfigurationWidget::relatedConfigurations() const
{
    if (m_bRelatedValid)
        return m_cRelated;
    m_cRelated.clear();
    if (m_pBuildConfiguration && m_pBuildConfiguration->target()) {
        const QString cTargetName = m_pBuildConfiguration->target()->displayName();
        for (ProjectExplorer::Project* pProject : SessionManager::projects()) {
            // The first target with a matching display name counts; later ones with the same name
            // are passed over.
            ProjectExplorer::Target* pTarget = nullptr;
            for (ProjectExplorer::Target* pCandidate : pProject->targets())
                if (!pTarget && pCandidate->displayName() == cTargetName)
                    pTarget = pCandidate;
            // A missing target, a target without an active configuration and a configuration of
            // another class all end as null here and are skipped.
            auto* pConfiguration =
                qobject_cast<BuildConfiguration*>(pTarget ? pTarget->activeBuildConfiguration() : nullptr);
            if (pConfiguration)
                m_cRelated.append({pProject->displayName(), pConfiguration, pConfiguration->configurationKey()});
        }
    }
    // Also set when nothing was found, so that an empty result is not searched for again in the
    // same pass.
    m_bRelatedValid = true;
    // One timer per pass is enough. It fires when control is back in the event loop, where
    // projects, targets or active configurations may change.
    if (!m_bDropScheduled) {
        m_bDropScheduled = true;
        QTimer::singleShot(0, this, [this] { dropProjectValues(); });
    }
    return m_cRelated;
}

// Drops both caches together, since the values were read through the related configurations.
void BuildConfigurationWidget::dropProjectValues() const
{
    m_bRelatedValid = false;
    m_bDropScheduled = false;
    m_cRelated.clear();
    m_cProjectValues.clear();
}

// The way on which this page stores a changed property. Values remembered for other projects are
// dropped at once, as a decoration later in the same pass would show the old ones. The list of
// related configurations stays, because a new value does not alter it. A null configuration is
// ignored.
void BuildConfigurationWidget::writeProperty(BuildConfiguration* in_pConfiguration, const QString& in_cName,
                                             const ProjectFile::Property& in_cProperty)
{
    if (!in_pConfiguration)
        return;
    in_pConfiguration->setProperty(in_cName, in_cProperty);
    m_cProjectValues.clear();
}

// Showing a table ---------------------------------------------------------------------------------------------

void BuildConfigurationWidget::prepareCurrentTable()
{
    // Brings the table of the current tab into its shown state: sorted by name, sized and
    // decorated. Rows filled while the page was hidden get their fonts and tips here.
    QTableWidget* pTable = currentTable();
    pTable->setSortingEnabled(true);
    pTable->sortByColumn(0, Qt::AscendingOrder);
    pTable->resizeColumnToContents(0);
    pTable->updateGeometry();
    // The value column takes what the name column leaves: a table 714 pixels wide with a name
    // column of 200 gives 714 - 200 - 43 = 471. It needs the name column's final width, so it
    // comes after resizeColumnToContents.
    pTable->setColumnWidth(1, pTable->width() - pTable->columnWidth(0) - 43);
    // Done while the handlers are still connected, so a change of the current cell reaches
    // onCurrentItemChanged and refreshes the description and buttons.
    pTable->setCurrentCell(0, 0);
    disconnectTables();
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
        decorateRow(pTable, nRow);
    connectTables();
}

void BuildConfigurationWidget::showEvent(QShowEvent* in_pEvent)
{
    NamedWidget::showEvent(in_pEvent);
    // Runs on the change from hidden to shown. While m_bVisible is set, a further show event
    // leaves the sorting and the current row alone.
    if (isVisible() && !m_bVisible)
        prepareCurrentTable();
    // From now on appendPropertyRow decorates new rows itself.
    m_bVisible = isVisible();
}

// A change in the current cell of the User table that is not stored yet is stored before the new
// tab is prepared.
void BuildConfigurationWidget::onCurrentTabChanged(int /*in_nTab*/)
{
    QTableWidgetItem* pUserCell = m_pUi->tableWidget_user->currentItem();
    if (pUserCell && differsFromStored(pUserCell))
        onItemChanged(pUserCell);
    prepareCurrentTable();
    emit updateButtons();
}

// True when the row's name or value is not what the configuration holds, including when it holds
// no such property. The lookup uses the recorded name, because the name shown may be the part that
// was edited.
bool BuildConfigurationWidget::differsFromStored(const QTableWidgetItem* in_pCell) const
{
    const QTableWidget* pTable = in_pCell->tableWidget();
    const QTableWidgetItem* pName = pTable->item(in_pCell->row(), 0);
    if (!pName || !m_pBuildConfiguration)
        return false;
    const QString cRecorded = pName->data(Qt::UserRole).toString();
    const ProjectFile::Property* pProperty = m_pBuildConfiguration->findProperty(cRecorded);
    return !pProperty || pName->text() != cRecorded
           || valueOf(pTable, in_pCell->row(), 1).toStdString() != pProperty->value;
}

// Rebuilds the Project table alone. Its old cells are deleted, so a pointer to one must not be
// used across this signal; editValue checks for that after its dialog.
void BuildConfigurationWidget::onEnvironmentChanged()
{
    fillPropertyTable(m_pUi->tableWidget_project, ProjectKind);
}

// Edits -------------------------------------------------------------------------------------------------------

QString BuildConfigurationWidget::valueOf(const QTableWidget* in_pTable, int in_nRow, int in_nColumn)
{
    // The value in the form in which it is stored. "OFF" becomes empty only when a combo box
    // covers the cell; the same word typed into a plain cell stays "OFF". A missing cell gives an
    // empty string.
    const QTableWidgetItem* pCell = in_pTable->item(in_nRow, in_nColumn);
    const QString cText = pCell ? pCell->text() : QString();
    return qobject_cast<QComboBox*>(in_pTable->cellWidget(in_nRow, in_nColumn)) && cText == QLatin1String(g_cOff)
               ? QString()
               : cText;
}

// in_nRow is the row being renamed, which may keep its own name; -1 excludes none. The second test
// covers properties that are in another tab's table or not listed at all.
bool BuildConfigurationWidget::nameTaken(const QTableWidget* in_pTable, int in_nRow, const QString& in_cName) const
{
    for (int nRow = 0; nRow < in_pTable->rowCount(); ++nRow)
        if (nRow != in_nRow && in_pTable->item(nRow, 0) && in_pTable->item(nRow, 0)->text() == in_cName)
            return true;
    return m_pBuildConfiguration && m_pBuildConfiguration->findProperty(in_cName);
}

// Stores what a changed cell says. An empty name deletes the property, a new name moves it, and
// otherwise the value is written. Typing, combo boxes and the value dialog all arrive here through
// the cell's text.
void BuildConfigurationWidget::onItemChanged(QTableWidgetItem* in_pItem)
{
    QTableWidget* pTable = in_pItem ? in_pItem->tableWidget() : nullptr;
    if (!isPropertyTable(pTable) || !m_pBuildConfiguration)
        return;
    const int nRow = in_pItem->row();
    QTableWidgetItem* pName = pTable->item(nRow, 0);
    if (!pName)
        return;
    const QString cRecorded = pName->data(Qt::UserRole).toString();
    const QString cName = pName->text();
    // The stored property goes under its recorded name, since the text is already empty. The row
    // itself follows later through the queued removeRow, because its cell is still in use here.
    if (cName.isEmpty()) {
        m_pBuildConfiguration->removeProperty(cRecorded);
        m_cProjectValues.clear();
        emit removeRow(pTable, nRow);
        emit updateButtons();
        return;
    }
    const std::string cValue = valueOf(pTable, nRow, 1).toStdString();
    const ProjectFile::Property* pStored = m_pBuildConfiguration->findProperty(cRecorded);
    // Copied before the property is removed below, as removal may invalidate pStored. The copy
    // carries state, alias, options and default over to the new name.
    ProjectFile::Property cRecord = pStored ? *pStored : freshProperty(0);
    if (in_pItem->column() == 0 && cName != cRecorded) {
        if (nameTaken(pTable, nRow, cName)) {
            // Setting the old text back raises itemChanged and runs this method once more. Text
            // and record then agree, so that run stores the row under its old name and ends.
            pName->setText(cRecorded);
            return;
        }
        m_pBuildConfiguration->removeProperty(cRecorded);
        // Recording the new name changes the cell as well, so the handlers must be off by then.
        disconnectTables();
        pName->setData(Qt::UserRole, cName);
    }
    cRecord.value = cValue;
    disconnectTables();
    writeProperty(m_pBuildConfiguration, cName, cRecord);
    decorateRow(pTable, nRow);
    // Only a changed value is passed on. A rename stays in this configuration, and the checked
    // projects keep the property under the old name.
    if (in_pItem->column() == 1)
        writeToChecked(cName, cValue);
    connectTables();
    emit updateButtons();
    pTable->resizeRowsToContents();
    pTable->scrollToItem(in_pItem);
}

// The configurations of the checked rows. The startup project's row has no check box and lacks the
// checkable flag, so it is left out. An entry can be null when its configuration has been deleted,
// and callers must test for it.
QList<QPointer<BuildConfiguration>> BuildConfigurationWidget::checkedConfigurations() const
{
    QList<QPointer<BuildConfiguration>> cChecked;
    const QTableWidget* pTable = m_pUi->tableWidget_otherProjects;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        const QTableWidgetItem* pProject = pTable->item(nRow, ProjectColumn);
        const QTableWidgetItem* pConfiguration = pTable->item(nRow, ConfigurationColumn);
        if (pProject && pConfiguration && (pProject->flags() & Qt::ItemIsUserCheckable)
            && pProject->checkState() == Qt::Checked)
            cChecked << pConfiguration->data(Qt::UserRole).value<QPointer<BuildConfiguration>>();
    }
    return cChecked;
}

// Changes the value alone: each target keeps its own default, state and alias. A project that
// lacks the property does not get it, and the page's own configuration is skipped because it has
// been written already.
void BuildConfigurationWidget::writeToChecked(const QString& in_cName, const std::string& in_cValue)
{
    for (const QPointer<BuildConfiguration>& pConfiguration : checkedConfigurations()) {
        const ProjectFile::Property* pProperty =
            pConfiguration && pConfiguration != m_pBuildConfiguration ? pConfiguration->findProperty(in_cName) : nullptr;
        if (!pProperty)
            continue;
        ProjectFile::Property cCopy = *pProperty;
        cCopy.value = in_cValue;
        writeProperty(pConfiguration, in_cName, cCopy);
    }
}

// Creates a user property with a free name, shows it below the current row and opens its name for
// editing. The property is stored before the row is complete, so the later refresh finds it.
void BuildConfigurationWidget::onAddClicked()
{
    QTableWidget* pTable = currentTable();
    if (!m_pBuildConfiguration)
        return;
    disconnectTables();
    QString cName;
    // The empty name makes the body run at least once. The first try is NAME_000; if that is
    // taken, nNumber is 1 by then and NAME_001 follows. Above 999 the number simply gets longer.
    for (int nNumber = 0; cName.isEmpty() || nameTaken(pTable, -1, cName); ++nNumber)
        cName = tr("NAME_%1").arg(nNumber, 3, 10, QLatin1Char('0'));
    const int nRow = pTable->currentRow() < 0 ? 0 : pTable->currentRow() + 1;
    const bool bSorting = pTable->isSortingEnabled();
    // Keeps the new row at nRow while its cells are set. Restoring the setting below may move the
    // row, so the view scrolls to the cell and not to a row number.
    pTable->setSortingEnabled(false);
    pTable->insertRow(nRow);
    writeProperty(m_pBuildConfiguration, cName, freshProperty(g_nUserProperty));
    auto* pName = new TableWidgetItem(cName);
    pName->setData(Qt::UserRole, cName);
    pName->setForeground(Qt::blue);
    pTable->setItem(nRow, 0, pName);
    pTable->setItem(nRow, 1, new TableWidgetItem);
    pTable->setItem(nRow, 2, buttonCell());
    addExpansionButton(pTable, nRow);
    pTable->setRowHeight(nRow, 20);
    pTable->setCurrentItem(pName);
    pTable->setFocus();
    pTable->setSortingEnabled(bSorting);
    pTable->scrollToItem(pName);
    emit updateButtons();
    connectTables();
    // Editing starts once the click has been handled and control is back in the event loop.
    QTimer::singleShot(0, this, &BuildConfigurationWidget::onEditItem);
}

// Asks for the current cell anew, because it may have changed or gone since the timer was started.
void BuildConfigurationWidget::onEditItem()
{
    QTableWidget* pTable = currentTable();
    if (QTableWidgetItem* pItem = pTable->currentItem())
        pTable->editItem(pItem);
}

// Does two things by state: a user property is deleted here and in the checked projects, while
// others are set back to their default value.
void BuildConfigurationWidget::onDeleteResetClicked()
{
    QTableWidget* pTable = currentTable();
    pTable->setFocus();
    const int nRow = pTable->currentRow();
    QTableWidgetItem* pName = nRow < 0 ? nullptr : pTable->item(nRow, 0);
    if (!pName || !m_pBuildConfiguration)
        return;
    pTable->scrollToItem(pName);
    const QString cName = pName->text();
    const ProjectFile::Property* pProperty = m_pBuildConfiguration->findProperty(cName);
    if (!pProperty)
        return;
    if (pProperty->state & g_nUserProperty) {
        // The checked projects lose the property of the same name too. Some may be gone by the
        // time their turn comes, hence the test in the loop.
        const QList<QPointer<BuildConfiguration>> cChecked = checkedConfigurations();
        m_pBuildConfiguration->removeProperty(cName);
        for (const QPointer<BuildConfiguration>& pConfiguration : cChecked)
            if (pConfiguration)
                pConfiguration->removeProperty(cName);
        // removeProperty does not pass through writeProperty, so the remembered values are cleared
        // by hand.
        m_cProjectValues.clear();
        emit removeRow(pTable, nRow);
        // The removal is still queued, so the selection moves to the row above first. Deleting row
        // 3 leaves row 2 selected; for row 0 there is none above, and onRemoveRow clears the
        // selection.
        pTable->selectRow(nRow - 1);
        emit updateButtons();
        return;
    }
    // A copy, because setText below runs onItemChanged, which writes the property and may
    // invalidate pProperty.
    const ProjectFile::Property cProperty = *pProperty;
    const QString cDefault = text(cProperty.defaultValue);
    bool bChanged = false;
    QTableWidgetItem* pValue = pTable->item(nRow, 1);
    if (pValue && pValue->text() != cDefault) {
        // The handlers are connected, so this also stores the default here and in the checked
        // projects.
        pValue->setText(cDefault);
        bChanged = true;
    }
    auto* pBox = qobject_cast<QComboBox*>(pTable->cellWidget(nRow, 1));
    if (pBox && pBox->currentText() != cDefault) {
        // An empty default is listed in the box as "OFF", so that text has to be chosen.
        pBox->setCurrentText(cDefault.isEmpty() ? QString::fromLatin1(g_cOff) : cDefault);
        bChanged = true;
    }
    // A chosen value equal to the default follows the default again.
    if (!bChanged && (cProperty.followsDefault || !(cProperty.state & 4))) {
        emit updateButtons();
        return;
    }
    disconnectTables();
    // The write caused by setText changes the value only. This one also records that the property
    // follows its default again.
    ProjectFile::Property cCopy = cProperty;
    cCopy.value = cProperty.defaultValue;
    cCopy.followsDefault = true;
    writeProperty(m_pBuildConfiguration, cName, cCopy);
    decorateRow(pTable, nRow);
    connectTables();
    emit updateButtons();
}

// Stores the text as the alias of the current row's property. Only a user property takes one; for
// others the field is disabled by showAlias and the method returns without writing.
void BuildConfigurationWidget::onAliasEditingFinished()
{
    QTableWidget* pTable = currentTable();
    pTable->setFocus();
    QTableWidgetItem* pName = pTable->currentRow() < 0 ? nullptr : pTable->item(pTable->currentRow(), 0);
    if (!pName || !m_pBuildConfiguration)
        return;
    pTable->scrollToItem(pName);
    const ProjectFile::Property* pProperty = m_pBuildConfiguration->findProperty(pName->text());
    if (!pProperty || !(pProperty->state & g_nUserProperty))
        return;
    ProjectFile::Property cCopy = *pProperty;
    cCopy.alias = m_pUi->lineEdit_alias->text().toStdString();
    writeProperty(m_pBuildConfiguration, pName->text(), cCopy);
}

// One slot for all boxes: sender() gives the box, and its entry gives the cell. A negative index,
// as of a box without a choice, is ignored.
void BuildConfigurationWidget::onComboBoxIndexChanged(int in_nIndex)
{
    auto* pBox = qobject_cast<QComboBox*>(sender());
    QTableWidgetItem* pCell = pBox && in_nIndex >= 0 ? cellOfEntry(pBox, in_nIndex) : nullptr;
    if (!pCell)
        return;
    // The new text raises itemChanged in the cell's table, and the handler of that table stores
    // the value.
    pCell->setText(pBox->itemText(in_nIndex));
    emit updateButtons();
}

// A button whose entry was dropped finds no cell, and the click does nothing.
void BuildConfigurationWidget::onExpansionClicked()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    QTableWidgetItem* pCell = m_cExpansionButtons.value(pButton);
    if (pCell && m_pBuildConfiguration)
        editValue(pCell);
}

void BuildConfigurationWidget::editValue(QTableWidgetItem* in_pCell)
{
    QTableWidget* pTable = in_pCell->tableWidget();
    const int nRow = in_pCell->row();
    const QTableWidgetItem* pName = currentTable()->item(nRow, 0);
    const QString cName = pName ? pName->text() : QString();
    const ProjectFile::Property* pProperty = m_pBuildConfiguration->findProperty(cName);
    if (!pProperty || !pTable)
        return;
    // The table is a descendant of the page, so a null guard also means that the page may be gone.
    // That is why it is tested before the member map is read.
    const QPointer<QTableWidget> pGuard(pTable);
    const std::optional<QString> cValue = askListValue(this, cName, *pProperty, in_pCell->text());
    // The dialog's loop may have refilled or removed the table's rows: the cell is looked up again.
    if (!pGuard || !m_cExpansionButtons.values().contains(in_pCell))
        return;
    // Stored by onItemChanged through the changed text. A dialog left without accepting changes
    // nothing.
    if (cValue)
        in_pCell->setText(*cValue);
    pTable->setCurrentCell(in_pCell->row(), 1);
    pTable->setFocus();
}

// Leaving a row whose name is empty asks for its removal. Moving between cells of one row does not
// count, so the user can go from name to value.
void BuildConfigurationWidget::onCurrentItemChanged(QTableWidgetItem* in_pCurrent, QTableWidgetItem* in_pPrevious)
{
    emit updateButtons();
    if (!in_pCurrent || !in_pPrevious || in_pCurrent->row() == in_pPrevious->row())
        return;
    QTableWidget* pTable = in_pPrevious->tableWidget();
    const QTableWidgetItem* pName = pTable ? pTable->item(in_pPrevious->row(), 0) : nullptr;
    if (pName && pName->text().isEmpty())
        emit removeRow(pTable, in_pPrevious->row());
}

// The request was queued, so the table and the row number may be out of date and are checked
// again. A row with an empty name is removed in any case.
void BuildConfigurationWidget::onRemoveRow(QTableWidget* in_pTable, int in_nRow)
{
    if (!isPropertyTable(in_pTable) || in_nRow < 0 || in_nRow >= in_pTable->rowCount())
        return;
    // Only a row whose property is gone: a second request for the same row must not take its successor.
    const QTableWidgetItem* pName = in_pTable->item(in_nRow, 0);
    if (pName && m_pBuildConfiguration && !pName->text().isEmpty()
        && m_pBuildConfiguration->findProperty(pName->data(Qt::UserRole).toString()))
        return;
    // A selected row leaves no selection behind: the view would select the row taking its place.
    const bool bSelected = in_pTable->selectionModel()->isRowSelected(in_nRow, QModelIndex());
    disconnectTables();
    // Before removeRow, which deletes the cell the entry is found by.
    dropExpansionButton(in_pTable, in_nRow);
    in_pTable->removeRow(in_nRow);
    if (bSelected)
        in_pTable->clearSelection();
    connectTables();
}

// Control rules -----------------------------------------------------------------------------------------------

void BuildConfigurationWidget::onUpdateButtons()
{
    // Sets all controls by the current row: button texts and states, the description, the alias
    // field and the group of other projects. It changes no stored property, so it can be run as
    // often as needed.
    Ui& ui = *m_pUi;
    const bool bUserTab = ui.tabWidget->currentIndex() == User;
    QTableWidget* pTable = currentTable();
    const QTableWidgetItem* pCurrent = pTable->currentItem();
    const QTableWidgetItem* pName = pCurrent ? pTable->item(pCurrent->row(), 0) : nullptr;
    const QString cName = pName ? pName->text() : QString();
    const ProjectFile::Property* pProperty = m_pBuildConfiguration ? m_pBuildConfiguration->findProperty(cName) : nullptr;
    ui.pushButton_add->setVisible(bUserTab);
    ui.pushButton_delete_reset->setText(bUserTab ? tr("Delete") : tr("&Reset"));
    ui.pushButton_delete_reset->setEnabled(pProperty != nullptr);
    // While the current row has no name yet, no further property can be added.
    if (bUserTab)
        ui.pushButton_add->setEnabled(!pCurrent || (pName && !pName->text().isEmpty()));
    showDescription(cName, pProperty);
    showAlias(pProperty);
    // Project properties have no group of other projects. Its rows are cleared when no cell is
    // current or the property belongs to the project; when a row is current but its name is not
    // found, as during a rename, they are only hidden.
    if (!pProperty || (pProperty->state & g_nProjectProperty)) {
        if (!pCurrent || pProperty)
            clearOtherProjects();
        ui.groupBox_appliesTo->hide();
        return;
    }
    // Filled even when the group is collapsed, because the checked rows are read from this table.
    fillOtherProjects();
    ui.groupBox_appliesTo->setVisible(s_bExpanded);
}

// User properties get a fixed text, others their own description, and those without one a hint
// whether a reset is possible. A null property clears the label.
void BuildConfigurationWidget::showDescription(const QString& in_cName, const ProjectFile::Property* in_pProperty)
{
    if (!in_pProperty) {
        m_pUi->label_description->clear();
        return;
    }
    QString cDescription;
    if (in_pProperty->state & g_nUserProperty) {
        cDescription = QStringLiteral("This property can be renamed, edited and deleted by the user.  Care should be "
                                      "taken as the project may require this information.");
    } else if (!in_pProperty->description.empty()) {
        // The label shows rich text, so names, descriptions and defaults are escaped; a "<" in
        // them would otherwise be taken as markup.
        cDescription = text(in_pProperty->description).toHtmlEscaped();
    } else {
        cDescription = QStringLiteral("No description available.");
        if (in_pProperty->permission == 2 && !in_pProperty->defaultValue.empty())
            cDescription += tr("  Property may be reset to a default (%1).").arg(text(in_pProperty->defaultValue).toHtmlEscaped());
        else if (in_pProperty->permission == 2)
            cDescription += QStringLiteral("  Property does not contain a default that can be reset.");
    }
    m_pUi->label_description->setText(tr("<b>%1</b><br/>%2").arg(in_cName.toHtmlEscaped(), cDescription));
}

// A user property shows the field even when it is empty, so that an alias can be entered. Others
// show it only when they have one, and then disabled. Setting the text here does not raise
// editingFinished, so nothing is written back.
void BuildConfigurationWidget::showAlias(const ProjectFile::Property* in_pProperty)
{
    Ui& ui = *m_pUi;
    const bool bUser = in_pProperty && (in_pProperty->state & g_nUserProperty);
    const bool bShown = bUser || (in_pProperty && !in_pProperty->alias.empty());
    ui.lineEdit_alias->setText(in_pProperty ? text(in_pProperty->alias) : QString());
    ui.lineEdit_alias->setEnabled(bUser);
    ui.label_alias->setVisible(bShown);
    ui.lineEdit_alias->setVisible(bShown);
    ui.label_aliasOptional->setVisible(bUser);
}

// Also Applies To ---------------------------------------------------------------------------------------------

void BuildConfigurationWidget::connectOtherProjects()
{
    // Kept apart from connectTables so that one side can be silent while the other still reacts.
    connect(m_pUi->tableWidget_otherProjects, &QTableWidget::itemChanged, this,
            &BuildConfigurationWidget::onOtherProjectsItemChanged, Qt::UniqueConnection);
}

void BuildConfigurationWidget::disconnectOtherProjects()
{
    disconnect(m_pUi->tableWidget_otherProjects, &QTableWidget::itemChanged, this,
               &BuildConfigurationWidget::onOtherProjectsItemChanged);
}

// The map holds addresses of cells that setRowCount(0) deletes, so it is emptied along with the
// rows.
void BuildConfigurationWidget::clearOtherProjects()
{
    disconnectOtherProjects();
    m_pUi->tableWidget_otherProjects->setRowCount(0);
    m_cProjectExpansionButtons.clear();
    connectOtherProjects();
}

// Rebuilds the rows for the current property from projectValues, one per project. Without a stored
// property the table is left as it is.
void BuildConfigurationWidget::fillOtherProjects()
{
    QTableWidget* pTable = m_pUi->tableWidget_otherProjects;
    const QString cName = currentPropertyName();
    const ProjectFile::Property* pFound = m_pBuildConfiguration ? m_pBuildConfiguration->findProperty(cName) : nullptr;
    if (!pFound)
        return;
    const ProjectFile::Property cProperty = *pFound;
    disconnectOtherProjects();
    // editProjectValue uses this map to see whether its cell survived the dialog, so old entries
    // must not outlast their rows.
    m_cProjectExpansionButtons.clear();
    if (cProperty.state & g_nProjectProperty) {
        pTable->setRowCount(0);
        connectOtherProjects();
        return;
    }
    const ProjectValues cValues = projectValues(cName);
    pTable->setRowCount(0);
    if (!cValues.isEmpty()) {
        m_pUi->groupBox_appliesTo->setTitle(tr("Apply '%1' Value To:").arg(cName));
        // Rows are addressed by number while they are filled; a sort in between would move them.
        pTable->setSortingEnabled(false);
        pTable->setRowCount(cValues.size());
        ProjectExplorer::Project* pStartup = SessionManager::startupProject();
        const QString cStartup = pStartup ? pStartup->displayName() : QString();
        int nRow = 0;
        for (auto it = cValues.cbegin(); it != cValues.cend(); ++it)
            fillOtherProjectsRow(nRow++, it.key(), *it, cProperty, cStartup);
        pTable->setSortingEnabled(true);
    }
    pTable->resizeColumnToContents(ProjectColumn);
    pTable->resizeColumnToContents(ConfigurationColumn);
    // The value column gets the rest of 732 pixels: with 100 for each of the first two columns,
    // 532 remain.
    pTable->setColumnWidth(ValueColumn, 732 - pTable->columnWidth(ProjectColumn) - pTable->columnWidth(ConfigurationColumn));
    connectOtherProjects();
}

// Besides the texts, the cells carry data for later: the project cell whether it is the startup
// project, the configuration cell its configuration, and the value cell whether its value equals
// the page's. Nothing is stored, as the handler is off meanwhile.
void BuildConfigurationWidget::fillOtherProjectsRow(int in_nRow, const QString& in_cProject, const ProjectValue& in_cEntry,
                                                    const ProjectFile::Property& in_cPageProperty, const QString& in_cStartup)
{
    QTableWidget* pTable = m_pUi->tableWidget_otherProjects;
    const ProjectFile::Property* pFound =
        in_cEntry.configuration ? in_cEntry.configuration->findProperty(currentPropertyName()) : nullptr;
    const ProjectFile::Property cProperty = pFound ? *pFound : ProjectFile::Property();
    const bool bInherited = cProperty.state & g_nInherited;
    const bool bStartup = in_cProject == in_cStartup;
    const bool bSame = in_cPageProperty.value == in_cEntry.value;
    const QString cProjectTip =
        ((bInherited ? QStringLiteral("\nInherited from SDK") : QString()) + QStringLiteral("\nDouble-click to change active project."))
            .trimmed();

    auto* pProject = new QTableWidgetItem(in_cProject);
    pProject->setFlags(pProject->flags() & ~Qt::ItemIsEditable);
    pProject->setData(Qt::UserRole, bStartup);
    setFontStyle(pProject, bStartup, bInherited);
    pProject->setToolTip(cProjectTip);
    auto* pConfiguration = new QTableWidgetItem(in_cEntry.configuration ? in_cEntry.configuration->displayName() : QString());
    pConfiguration->setFlags(pConfiguration->flags() & ~Qt::ItemIsEditable);
    // Read back as a QPointer by the methods that write to this row's project, so that a
    // configuration deleted since then is noticed.
    pConfiguration->setData(Qt::UserRole, QVariant::fromValue(in_cEntry.configuration));
    setFontStyle(pConfiguration, false, bInherited);
    pConfiguration->setToolTip(cProjectTip);
    auto* pValue = new QTableWidgetItem(text(in_cEntry.value));
    if (cProperty.permission == 1)
        makeReadOnly(pValue);
    setFontStyle(pValue, bSame, bInherited);
    pValue->setToolTip(((bInherited ? QStringLiteral("\nSDK Default") : QString())
                        + QStringLiteral("\nDouble-click to edit this value.")).trimmed());
    if (!bStartup) {
        pValue->setData(Qt::UserRole, bSame);
        // Setting a check state is what makes the box appear. Rows start unchecked, so a rebuild
        // clears earlier marks.
        pProject->setCheckState(Qt::Unchecked);
    } else {
        // Item cells are checkable by default. Without the flag checkedConfigurations passes the
        // startup row over.
        pProject->setFlags(pProject->flags() & ~Qt::ItemIsUserCheckable);
    }
    pTable->setItem(in_nRow, ProjectColumn, pProject);
    pTable->setItem(in_nRow, ConfigurationColumn, pConfiguration);
    pTable->setItem(in_nRow, ValueColumn, pValue);
    pTable->setItem(in_nRow, 3, new QTableWidgetItem);
    // The same choice as in the property tables. The buttons go into a map of their own, because a
    // click here leads to editProjectValue and another project's configuration.
    if (!cProperty.options.empty()) {
        pTable->setCellWidget(in_nRow, ValueColumn, makeOptionsBox(cProperty, pValue));
    } else if (cProperty.permission == 2) {
        QPushButton* pButton = makeDotsButton();
        pTable->setCellWidget(in_nRow, 3, pButton);
        m_cProjectExpansionButtons.insert(pButton, pValue);
        connect(pButton, &QPushButton::clicked, this, &BuildConfigurationWidget::onProjectExpansionClicked,
                Qt::UniqueConnection);
    }
}

void BuildConfigurationWidget::onOtherCheckAllClicked()
{
    checkOtherProjects(CheckAll);
}

void BuildConfigurationWidget::onOtherCheckSameClicked()
{
    checkOtherProjects(CheckSame);
}

void BuildConfigurationWidget::onOtherCheckNoneClicked()
{
    checkOtherProjects(CheckNone);
}

// Sets each row anew and does not add to earlier marks: with "Same", rows of equal value are
// checked and the others unchecked. The startup project's row is skipped, as a check state would
// give it a box.
void BuildConfigurationWidget::checkOtherProjects(int in_nHow)
{
    disconnectOtherProjects();
    QTableWidget* pTable = m_pUi->tableWidget_otherProjects;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        QTableWidgetItem* pProject = pTable->item(nRow, ProjectColumn);
        const QTableWidgetItem* pValue = pTable->item(nRow, ValueColumn);
        if (!pProject || pProject->data(Qt::UserRole).toBool())
            continue;
        const bool bCheck = in_nHow == CheckAll || (in_nHow == CheckSame && pValue && pValue->data(Qt::UserRole).toBool());
        pProject->setCheckState(bCheck ? Qt::Checked : Qt::Unchecked);
    }
    connectOtherProjects();
}

// Stores a value edited in another project's row. It goes to the page's own configuration, to the
// edited row's and to those of the checked rows, and the page's table is then brought up to date.
void BuildConfigurationWidget::onOtherProjectsItemChanged(QTableWidgetItem* in_pItem)
{
    QTableWidget* pTable = m_pUi->tableWidget_otherProjects;
    // Check marks raise the same signal from the project column and must not be taken for a new
    // value.
    if (!in_pItem || in_pItem->column() != ValueColumn || currentTable()->currentRow() < 0 || !m_pBuildConfiguration)
        return;
    const int nRow = in_pItem->row();
    const QString cName = currentPropertyName();
    const QTableWidgetItem* pConfigurationCell = pTable->item(nRow, ConfigurationColumn);
    const QPointer<BuildConfiguration> pConfiguration =
        pConfigurationCell ? pConfigurationCell->data(Qt::UserRole).value<QPointer<BuildConfiguration>>() : nullptr;
    const ProjectFile::Property* pProperty = pConfiguration ? pConfiguration->findProperty(cName) : nullptr;
    if (!pProperty)
        return;
    const QString cValue = valueOf(pTable, nRow, ValueColumn);
    ProjectFile::Property cCopy = *pProperty;
    cCopy.value = cValue.toStdString();
    disconnectOtherProjects();
    writeProperty(m_pBuildConfiguration, cName, cCopy);
    QList<QPointer<BuildConfiguration>> cTargets = checkedConfigurations();
    // The edited row counts whether it is checked or not. If it is checked, it is in the list
    // twice and is written twice with the same value.
    cTargets.prepend(pConfiguration);
    for (const QPointer<BuildConfiguration>& pTarget : cTargets) {
        // The page's own configuration was written above. The others are changed through a copy of
        // their own property, so only the value is carried over.
        const ProjectFile::Property* pOwn =
            pTarget && pTarget != m_pBuildConfiguration ? pTarget->findProperty(cName) : nullptr;
        if (!pOwn)
            continue;
        ProjectFile::Property cOwnCopy = *pOwn;
        cOwnCopy.value = cCopy.value;
        writeProperty(pTarget, cName, cOwnCopy);
    }
    QTableWidget* pPropertyTable = currentTable();
    for (int nPropertyRow = 0; nPropertyRow < pPropertyTable->rowCount(); ++nPropertyRow) {
        QTableWidgetItem* pNameCell = pPropertyTable->item(nPropertyRow, 0);
        QTableWidgetItem* pValueCell = pPropertyTable->item(nPropertyRow, 1);
        if (!pNameCell || !pValueCell || pNameCell->text() != cName)
            continue;
        // The property tables are still connected here, so a text that differs also runs
        // onItemChanged.
        pValueCell->setText(cValue);
        // The row is asked from the cell, because a table sorted by value may have moved it when
        // the text changed.
        decorateRow(pPropertyTable, pValueCell->row());
    }
    connectOtherProjects();
    emit updateButtons();
}

// The first two columns make the project the startup project, and the value column opens its cell
// for editing.
void BuildConfigurationWidget::onOtherProjectsItemDoubleClicked(QTableWidgetItem* in_pItem)
{
    if (!in_pItem)
        return;
    QTableWidget* pTable = m_pUi->tableWidget_otherProjects;
    const QTableWidgetItem* pProject = pTable->item(in_pItem->row(), ProjectColumn);
    switch (in_pItem->column()) {
    case ProjectColumn:
    case ConfigurationColumn:
        if (pProject)
            setStartupProjectByName(pProject->text());
        break;
    case ValueColumn:
        pTable->editItem(in_pItem);
        break;
    default:
        break;
    }
}

// The first project with this display name is taken; without a match nothing changes.
void BuildConfigurationWidget::setStartupProjectByName(const QString& in_cName)
{
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        if (pProject->displayName() == in_cName) {
            SessionManager::setStartupProject(pProject);
            return;
        }
}

void BuildConfigurationWidget::onProjectExpansionClicked()
{
    auto* pButton = qobject_cast<QPushButton*>(sender());
    if (QTableWidgetItem* pCell = m_cProjectExpansionButtons.value(pButton))
        editProjectValue(pCell);
}

// The counterpart of editValue for another project's row: the dialog starts from that project's
// property, with its type and default, and not from the page's.
void BuildConfigurationWidget::editProjectValue(QTableWidgetItem* in_pCell)
{
    QTableWidget* pTable = m_pUi->tableWidget_otherProjects;
    const int nRow = in_pCell->row();
    const QString cName = currentPropertyName();
    const QTableWidgetItem* pConfigurationCell = pTable->item(nRow, ConfigurationColumn);
    const QPointer<BuildConfiguration> pConfiguration =
        pConfigurationCell ? pConfigurationCell->data(Qt::UserRole).value<QPointer<BuildConfiguration>>() : nullptr;
    const ProjectFile::Property* pProperty = pConfiguration ? pConfiguration->findProperty(cName) : nullptr;
    if (currentTable()->currentRow() < 0 || !pProperty)
        return;
    // The page itself can be deleted in the dialog's loop, so it is guarded and tested before any
    // member is read.
    const QPointer<BuildConfigurationWidget> pSelf(this);
    const std::optional<QString> cValue = askListValue(this, cName, *pProperty, in_pCell->text());
    // A refresh in the dialog's loop rebuilds the rows: the cell counts only when it is still there.
    if (!pSelf || !m_cProjectExpansionButtons.values().contains(in_pCell))
        return;
    // onOtherProjectsItemChanged stores the value. The refresh it asks for is queued, so in_pCell
    // is still there for the lines below.
    if (cValue)
        in_pCell->setText(*cValue);
    pTable->setCurrentCell(in_pCell->row(), ValueColumn);
    pTable->setFocus();
}

void BuildConfigurationWidget::onExpandShrinkClicked()
{
    s_bExpanded = !s_bExpanded;
    applyExpansion(s_bExpanded);
}

// Shows the group only when it is expanded and the current property exists and does not belong to
// the project. It sets no flag, so it can be called just to refresh the page.
void BuildConfigurationWidget::applyExpansion(bool in_bExpanded)
{
    m_pUi->toolButton_expandShrink->setIcon(QIcon(tr(in_bExpanded ? g_cShrinkIcon : g_cExpandIcon)));
    const ProjectFile::Property* pProperty =
        m_pBuildConfiguration ? m_pBuildConfiguration->findProperty(currentPropertyName()) : nullptr;
    m_pUi->groupBox_appliesTo->setVisible(in_bExpanded && pProperty && !(pProperty->state & g_nProjectProperty));
}

// s_bExpanded may have been switched on another page in the meantime; this page takes the change
// over when its project becomes the startup project.
void BuildConfigurationWidget::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    if (m_pBuildConfiguration && in_pProject == m_pBuildConfiguration->project())
        applyExpansion(s_bExpanded);
}

} // namespace Vrn
} // namespace Morvanth
