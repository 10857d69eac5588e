/*
 * Keeps a form and a document's property table in step, in both directions. A change in a field
 * runs storeProperty(), which compares the fields with the entry named by m_cCurrentName and
 * writes the differences; choosing a row or typing a known name moves m_cCurrentName and refills
 * the fields from the table. Because filling a field emits the same signals as typing in it,
 * refills stand between disconnectFields() and connectFields(), and new code that fills fields
 * must do the same. The choices in the alias box come from the start-up project's active build
 * configuration.
 */
#include "vrn/editors/properties/PropertiesEditorDlg.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/editors/properties/ListWidgetItem.h"
#include "vrn/projects/PropertiesDocument.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Morvanth::Vrn::Editors {

namespace {

// Row text that stands for an empty option. It is compared with the row texts when options are
// stored, so it is not translated, and an option with exactly this text is not written.
const char g_cBlank[] = "<blank>";

// Row text that stands for an empty alias. Since it is translated, code that shows it and code
// that compares with it both have to go through this function; storeProperty() turns it back into
// an empty string.
QString defaultAlias()
{
    return PropertiesEditorDlg::tr("<default>");
}

// The button has no parent yet; the layout it is added to gives it one once that layout belongs to
// the form.
QPushButton* iconButton(const char* in_pName, const char* in_pIcon)
{
    auto* pButton = new QPushButton;
    pButton->setObjectName(QLatin1String(in_pName));
    pButton->setFixedWidth(30);
    pButton->setIcon(QIcon(QLatin1String(in_pIcon)));
    return pButton;
}

// Sorting is on, so the order of the rows says nothing about the order in the table, and a row can
// move when its text is edited.
QListWidget* listWidget(const char* in_pName)
{
    auto* pList = new QListWidget;
    pList->setObjectName(QLatin1String(in_pName));
    pList->setAlternatingRowColors(true);
    pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    pList->setSortingEnabled(true);
    return pList;
}

// The caller picks the vertical part: top beside tall fields such as the description, centred
// beside one-line fields.
QLabel* fieldLabel(const QString& in_cText, const char* in_pName, Qt::Alignment in_nVertical)
{
    auto* pLabel = new QLabel(in_cText);
    pLabel->setObjectName(QLatin1String(in_pName));
    pLabel->setAlignment(Qt::AlignRight | in_nVertical);
    return pLabel;
}

// Options as written to the file: neither the "<blank>" row nor empty texts.
std::vector<std::string> writtenOptions(const std::vector<std::string>& in_cOptions)
{
    std::vector<std::string> cResult;
    for (const std::string& cOption : in_cOptions) {
        if (!cOption.empty() && cOption != g_cBlank)
            cResult.push_back(cOption);
    }
    return cResult;
}

// Compares regardless of order, because the list widget sorts its rows. The arguments are copies,
// so sorting them leaves the caller's vectors alone. Repeats still count: {"a", "a"} differs from
// {"a"}.
bool sameOptions(std::vector<std::string> in_cFirst, std::vector<std::string> in_cSecond)
{
    std::sort(in_cFirst.begin(), in_cFirst.end());
    std::sort(in_cSecond.begin(), in_cSecond.end());
    return in_cFirst == in_cSecond;
}

} // namespace

// The widgets must exist before refreshAliases() fills the alias box, and the field slots are
// connected after that, so the first fill does not run them.
PropertiesEditorDlg::PropertiesEditorDlg(QWidget* in_pParent) : QWidget(in_pParent)
{
    buildForm();
    refreshAliases();
    connectFields();
    connect(m_pNameDelete, &QPushButton::clicked, this, &PropertiesEditorDlg::onNameDeleteClicked);
    connect(m_pNameNew, &QPushButton::clicked, this, &PropertiesEditorDlg::onNameNewClicked);
    connect(m_pOptionsAdd, &QPushButton::clicked, this, &PropertiesEditorDlg::onOptionsAddClicked);
    connect(m_pOptionsRemove, &QPushButton::clicked, this, &PropertiesEditorDlg::onOptionsRemoveClicked);
    // The project is looked up once, here: the project tree's current one, or else the start-up
    // project. Later changes of its active target arrive through onTargetChanged().
    ProjectExplorer::Project* pProject = ProjectExplorer::ProjectTree::currentProject();
    if (!pProject)
        pProject = ProjectExplorer::SessionManager::startupProject();
    if (pProject && pProject->activeTarget()) {
        connect(pProject, &ProjectExplorer::Project::activeTargetChanged, this, &PropertiesEditorDlg::onTargetChanged);
        trackTarget(pProject->activeTarget());
    }
}

// Creates the widgets without parents and nests their layouts; installing the outermost layout on
// the form makes the form their parent and owner. A margin of -1 leaves that side at the style's
// default.
void PropertiesEditorDlg::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Morvanth__Vrn__Editors__PropertiesEditorDlg"));
    resize(587, 400);
    setMinimumSize(580, 400);
    setWindowTitle(tr("Form"));

    auto* pNameLabel = new QLabel(tr("Name:"));
    pNameLabel->setObjectName(QStringLiteral("label_name"));
    QFont cBold = pNameLabel->font();
    cBold.setBold(true);
    cBold.setWeight(75);
    pNameLabel->setFont(cBold);
    m_pName = new QLineEdit;
    m_pName->setObjectName(QStringLiteral("lineEdit_name"));
    m_pName->setMaximumWidth(210);
    m_pNameNew = iconButton("pushButton_name_new", ":/morvanth/debugger/res/add.png");
    m_pNameDelete = iconButton("pushButton_name_delete", ":/morvanth/debugger/res/remove.png");
    m_pNames = listWidget("listWidget_name");
    m_pNames->setMaximumWidth(280);

    auto* pNameRow = new QHBoxLayout;
    pNameRow->setObjectName(QStringLiteral("horizontalLayout"));
    pNameRow->addWidget(m_pName);
    pNameRow->addWidget(m_pNameNew);
    pNameRow->addWidget(m_pNameDelete);
    auto* pNameButtons = new QHBoxLayout;
    pNameButtons->setObjectName(QStringLiteral("horizontalLayout_name_buttons"));
    pNameButtons->setContentsMargins(-1, 0, -1, -1);
    auto* pNameColumn = new QVBoxLayout;
    pNameColumn->setObjectName(QStringLiteral("verticalLayout_name"));
    pNameColumn->setSpacing(6);
    pNameColumn->setContentsMargins(0, -1, -1, -1);
    pNameColumn->addWidget(pNameLabel);
    pNameColumn->addLayout(pNameRow);
    pNameColumn->addWidget(m_pNames);
    pNameColumn->addLayout(pNameButtons);

    auto* pArrow = new QFrame;
    pArrow->setObjectName(QStringLiteral("frame_arrow"));
    pArrow->setMinimumWidth(20);
    pArrow->setStyleSheet(QStringLiteral("image: url(:/morvanth/vrn/debugger/res/location_16.png);"));
    pArrow->setFrameShape(QFrame::StyledPanel);
    pArrow->setFrameShadow(QFrame::Raised);
    auto* pLine = new QFrame;
    pLine->setObjectName(QStringLiteral("line"));
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLine->setMidLineWidth(5);

    m_pDescription = new QTextEdit;
    m_pDescription->setObjectName(QStringLiteral("textEdit_description"));
    m_pDefault = new QLineEdit;
    m_pDefault->setObjectName(QStringLiteral("lineEdit_default"));
    m_pAlias = new QComboBox;
    m_pAlias->setObjectName(QStringLiteral("comboBox_alias"));
    m_pAlias->setEditable(true);
    m_pAlias->setInsertPolicy(QComboBox::InsertAlphabetically);
    // A first row that does not last: the constructor's refreshAliases() clears the box and starts
    // it with the default row.
    m_pAlias->addItem(QStringLiteral("<none>"));
    m_pOptions = listWidget("listWidget_options");
    m_pOptions->setMinimumWidth(200);
    m_pOptionsAdd = iconButton("pushButton_options_add", ":/morvanth/debugger/res/add.png");
    m_pOptionsRemove = iconButton("pushButton_options_remove", ":/morvanth/debugger/res/remove.png");
    auto* pOptionButtons = new QVBoxLayout;
    pOptionButtons->setObjectName(QStringLiteral("verticalLayout_options_buttons"));
    pOptionButtons->setSpacing(0);
    pOptionButtons->addWidget(m_pOptionsAdd);
    pOptionButtons->addWidget(m_pOptionsRemove);
    pOptionButtons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* pAliasLabel = fieldLabel(tr("<b>Append To</b>:"), "label_alias", Qt::AlignVCenter);
    pAliasLabel->setToolTip(
        tr("<html><head/><body><p>Appends property to another property (if specified).</p></body></html>"));
    // Labels stand in column 0, fields in column 2 and the option buttons in column 4.
    auto* pGrid = new QGridLayout;
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    pGrid->setSpacing(6);
    pGrid->setContentsMargins(0, -1, 0, -1);
    pGrid->addWidget(fieldLabel(tr("<b>Description</b>:"), "label_description", Qt::AlignTop), 0, 0);
    pGrid->addWidget(m_pDescription, 0, 2);
    pGrid->addWidget(fieldLabel(tr("<b>Default</b>:"), "label_default", Qt::AlignVCenter), 1, 0);
    pGrid->addWidget(m_pDefault, 1, 2);
    pGrid->addWidget(pAliasLabel, 2, 0);
    pGrid->addWidget(m_pAlias, 2, 2);
    pGrid->addWidget(fieldLabel(tr("<b>Options</b>:"), "label_options", Qt::AlignTop), 3, 0);
    pGrid->addWidget(m_pOptions, 3, 2);
    pGrid->addLayout(pOptionButtons, 3, 4);

    auto* pMain = new QHBoxLayout;
    pMain->setObjectName(QStringLiteral("horizontalLayout_main"));
    pMain->setContentsMargins(-1, -1, 6, -1);
    pMain->addLayout(pNameColumn);
    pMain->addWidget(pArrow);
    pMain->addWidget(pLine);
    pMain->addLayout(pGrid);

    auto* pNote = new QLabel(
        tr("<html><head/><body><p><span style=\" font-weight:600; text-decoration: underline;\">Note</span><br/>"
           "Project property definitions can be added and removed here. Properties will appear automatically in a "
           "build configuration accessible via the Projects pane.</p></body></html>"));
    pNote->setObjectName(QStringLiteral("label_note"));
    pNote->setWordWrap(true);
    auto* pTop = new QVBoxLayout(this);
    pTop->setObjectName(QStringLiteral("verticalLayout"));
    pTop->setSpacing(20);
    pTop->addLayout(pMain);
    pTop->addWidget(pNote);

    // The tab order is set last because Qt needs both widgets of a pair in the same window, which
    // holds once the layouts have given them the form as parent.
    setTabOrder(m_pName, m_pNameNew);
    setTabOrder(m_pNameNew, m_pNameDelete);
    setTabOrder(m_pNameDelete, m_pNames);
    setTabOrder(m_pNames, m_pDefault);
    setTabOrder(m_pDefault, m_pOptions);
    setTabOrder(m_pOptions, m_pOptionsAdd);
    setTabOrder(m_pOptionsAdd, m_pOptionsRemove);
}

// The document is not owned. Setting one fills the name list and selects its first row, which in
// turn loads that property into the fields.
void PropertiesEditorDlg::setDocument(Projects::PropertiesDocument* in_pDocument)
{
    m_pDocument = in_pDocument;
    if (m_pDocument)
        reloadNames();
}

// Rebuilds the rows from the table's keys. The name slots stay connected here on purpose of the
// last step: selecting row 0 runs onNameCurrentItemChanged(), which fills the fields. With an
// empty table there is no row to select.
void PropertiesEditorDlg::reloadNames()
{
    if (!m_pDocument)
        return;
    m_pNames->clear();
    for (const QString& cName : m_pDocument->m_cProperties.keys())
        m_pNames->addItem(new ListWidgetItem(cName));
    m_pNames->setCurrentRow(0);
}

// Connects the signals that a program-driven refill would also emit. Unique connections make a
// repeated call harmless: a slot still runs once per signal. A signal added here needs its
// counterpart in disconnectFields().
void PropertiesEditorDlg::connectFields()
{
    const auto nUnique = Qt::UniqueConnection;
    connect(m_pAlias, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PropertiesEditorDlg::onAliasCurrentIndexChanged, nUnique);
    connect(m_pAlias, &QComboBox::currentTextChanged, this, &PropertiesEditorDlg::onAliasCurrentTextChanged, nUnique);
    connect(m_pNames, &QListWidget::currentItemChanged, this, &PropertiesEditorDlg::onNameCurrentItemChanged, nUnique);
    connect(m_pOptions, &QListWidget::itemChanged, this, &PropertiesEditorDlg::onOptionsItemChanged, nUnique);
    connect(m_pName, &QLineEdit::textChanged, this, &PropertiesEditorDlg::onNameTextChanged, nUnique);
    connect(m_pDescription, &QTextEdit::textChanged, this, &PropertiesEditorDlg::onDescriptionTextChanged, nUnique);
    connect(m_pDefault, &QLineEdit::textChanged, this, &PropertiesEditorDlg::onDefaultTextChanged, nUnique);
}

// Silences the field and name slots during a refill. Without this, a half-filled form would be
// stored into the current property. The four buttons stay connected, since filling fields does not
// click them.
void PropertiesEditorDlg::disconnectFields()
{
    disconnect(m_pAlias, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &PropertiesEditorDlg::onAliasCurrentIndexChanged);
    disconnect(m_pAlias, &QComboBox::currentTextChanged, this, &PropertiesEditorDlg::onAliasCurrentTextChanged);
    disconnect(m_pNames, &QListWidget::currentItemChanged, this, &PropertiesEditorDlg::onNameCurrentItemChanged);
    disconnect(m_pOptions, &QListWidget::itemChanged, this, &PropertiesEditorDlg::onOptionsItemChanged);
    disconnect(m_pName, &QLineEdit::textChanged, this, &PropertiesEditorDlg::onNameTextChanged);
    disconnect(m_pDescription, &QTextEdit::textChanged, this, &PropertiesEditorDlg::onDescriptionTextChanged);
    disconnect(m_pDefault, &QLineEdit::textChanged, this, &PropertiesEditorDlg::onDefaultTextChanged);
}

// The start-up project's active build configuration lists the properties a property can append to; those of
// property files are left out.
void PropertiesEditorDlg::refreshAliases()
{
    m_pAlias->clear();
    m_pAlias->addItem(defaultAlias());
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    auto* pConfiguration =
        qobject_cast<BuildConfiguration*>(pTarget ? pTarget->activeBuildConfiguration() : nullptr);
    // Without an active build configuration of this plugin's type, the box keeps just the default
    // row.
    if (!pConfiguration)
        return;
    const Projects::ProjectFile::Properties cProperties = pConfiguration->properties();
    QStringList cNames = cProperties.keys();
    std::sort(cNames.begin(), cNames.end());
    for (const QString& cName : qAsConst(cNames)) {
        if (!(cProperties.find(cName)->state & 4))
            m_pAlias->addItem(cName);
    }
}

// False as well when the document is gone or the name is empty, so a true result is enough to look
// the name up in the table.
bool PropertiesEditorDlg::isProperty(const QString& in_cName) const
{
    return m_pDocument && !in_cName.isEmpty() && m_pDocument->m_cProperties.contains(in_cName);
}

// A name the box does not list is put in as edit text. If the box stayed on the default row
// instead, the next storeProperty() would read that row and erase the alias.
void PropertiesEditorDlg::showAlias(const QString& in_cAlias)
{
    const QString cText = in_cAlias.isEmpty() ? defaultAlias() : in_cAlias;
    const int nIndex = m_pAlias->findText(cText, Qt::MatchExactly);
    if (nIndex >= 0)
        m_pAlias->setCurrentIndex(nIndex);
    else
        m_pAlias->setEditText(cText);
}

void PropertiesEditorDlg::markModified()
{
    if (m_pDocument)
        m_pDocument->setModified();
}

// Stores what differs from the current property; the document is marked modified only then.
void PropertiesEditorDlg::storeProperty()
{
    if (!isProperty(m_cCurrentName))
        return;
    // A reference into the table, so the assignments below change the entry itself.
    Projects::ProjectFile::Property& cProperty = *m_pDocument->m_cProperties.find(m_cCurrentName);
    bool bChanged = false;
    // Assigns when the value differs and notes the change, so several differing fields lead to one
    // call of markModified().
    const auto store = [&bChanged](std::string& io_cStored, const std::string& in_cValue) {
        if (io_cStored != in_cValue) {
            io_cStored = in_cValue;
            bChanged = true;
        }
    };
    store(cProperty.description, m_pDescription->toPlainText().toStdString());
    store(cProperty.defaultValue, m_pDefault->text().toStdString());
    const QString cAlias = m_pAlias->currentText();
    store(cProperty.alias, cAlias == defaultAlias() ? std::string() : cAlias.toStdString());
    std::vector<std::string> cOptions;
    for (int nRow = 0; nRow < m_pOptions->count(); ++nRow)
        cOptions.push_back(m_pOptions->item(nRow)->text().toStdString());
    // Both sides are filtered before they are compared, so showing a property does not change it.
    // Stored {"b", "", "a"} appears as three rows, one of them "<blank>"; both sides reduce to "a"
    // and "b", and the entry keeps its empty option and its order. Once "c" is added the lists
    // differ, and "a", "b" and "c" are stored without the empty one.
    cOptions = writtenOptions(cOptions);
    if (!sameOptions(cOptions, writtenOptions(cProperty.options))) {
        cProperty.options = cOptions;
        bChanged = true;
    }
    if (bChanged)
        markModified();
}

// Choosing a row can report both an index and a text change. The second call then finds nothing
// different and does not mark the document again.
void PropertiesEditorDlg::onAliasCurrentIndexChanged(int)
{
    storeProperty();
}

// Covers names typed into the editable box, which need not match a row.
void PropertiesEditorDlg::onAliasCurrentTextChanged(const QString&)
{
    storeProperty();
}

// The alias box follows the build configuration; the current property and the document stay as they are.
void PropertiesEditorDlg::onBuildConfigurationChanged()
{
    // Refilling the box passes through other texts, which must not be stored as the property's
    // alias.
    disconnectFields();
    refreshAliases();
    const Projects::ProjectFile::Property* pProperty =
        isProperty(m_cCurrentName) ? m_pDocument->m_cProperties.find(m_cCurrentName) : nullptr;
    // Shows the alias from the table again; a name that has no entry gets the default row.
    showAlias(pProperty ? QString::fromStdString(pProperty->alias) : QString());
    connectFields();
}

void PropertiesEditorDlg::onDefaultTextChanged(const QString&)
{
    storeProperty();
}

void PropertiesEditorDlg::onDescriptionTextChanged()
{
    storeProperty();
}

// The fields keep the deleted property's values, so New makes it again.
void PropertiesEditorDlg::onNameDeleteClicked()
{
    if (!m_pDocument)
        return;
    const QString cName = m_pName->text();
    // A name that is not in the table removes nothing and leaves the document's modified state
    // alone.
    if (m_pDocument->m_cProperties.remove(cName))
        markModified();
    // Deleting the selected row makes the list select another one. With the slots connected, that
    // would load the other property over the values that are to stay in the fields.
    disconnectFields();
    for (QListWidgetItem* pItem : m_pNames->findItems(cName, Qt::MatchExactly | Qt::MatchCaseSensitive))
        delete pItem;
    // Drops the row the list may have selected in place of the deleted one.
    m_pNames->setCurrentRow(-1);
    // Sets the buttons for a name that no longer has an entry: New on, Delete off. The argument is
    // m_cCurrentName itself, passed by reference, so the slots must still be disconnected here;
    // otherwise clearing the selection could empty it during the call.
    onNameTextChanged(m_cCurrentName);
    connectFields();
}

// Makes an entry for the typed name from what the fields hold now. The entry comes first, because
// storeProperty() ignores names without one and so does the slot run by selecting the new row.
void PropertiesEditorDlg::onNameNewClicked()
{
    if (!m_pDocument || m_cCurrentName.isEmpty())
        return;
    const QString cName = m_cCurrentName;
    m_pDocument->m_cProperties[cName].alias.clear();
    // Marked here too: if the fields are all empty, storeProperty() finds no difference from the
    // fresh entry and would not mark the document.
    markModified();
    storeProperty();
    auto* pItem = new ListWidgetItem(cName);
    m_pNames->addItem(pItem);
    // Runs onNameCurrentItemChanged(), which reads the entry back into the fields, turns New off
    // and turns Delete on.
    m_pNames->setCurrentItem(pItem);
}

// Loads the selected property, or empties the fields if no row is selected. The previous property
// needs no saving here, since its edits were stored as they were made.
void PropertiesEditorDlg::onNameCurrentItemChanged(QListWidgetItem* in_pCurrent, QListWidgetItem*)
{
    if (!m_pDocument)
        return;
    if (!in_pCurrent) {
        // Cleared before the fields are emptied, so that no property is current while they are
        // blank. When a typed name caused this, onNameTextChanged() sets the name again
        // afterwards.
        m_cCurrentName.clear();
        m_pNameNew->setEnabled(true);
        m_pNameDelete->setEnabled(false);
        disconnectFields();
        m_pDescription->clear();
        m_pDefault->clear();
        m_pAlias->clear();
        m_pOptions->clear();
        connectFields();
        return;
    }
    const QString cName = in_pCurrent->text();
    if (!isProperty(cName))
        return;
    disconnectFields();
    // Needed on each load, because the branch for no selection leaves the alias box without any
    // rows, even the default one.
    refreshAliases();
    m_cCurrentName = cName;
    m_pNameNew->setEnabled(false);
    m_pNameDelete->setEnabled(true);
    // A copy, so the fields are filled from values that do not depend on the table entry.
    const Projects::ProjectFile::Property cProperty = m_pDocument->m_cProperties.value(cName);
    // Setting the text moves the cursor to the end, so it is left alone when the user's own typing
    // selected this row.
    if (m_pName->text() != cName)
        m_pName->setText(cName);
    m_pDescription->setPlainText(QString::fromStdString(cProperty.description));
    m_pDefault->setText(QString::fromStdString(cProperty.defaultValue));
    showAlias(QString::fromStdString(cProperty.alias));
    m_pOptions->clear();
    // An empty option would be an invisible row, so {"", "on"} is listed as "<blank>" and "on".
    for (const std::string& cOption : cProperty.options) {
        auto* pItem = new QListWidgetItem(cOption.empty() ? QString::fromLatin1(g_cBlank) : QString::fromStdString(cOption));
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
        m_pOptions->addItem(pItem);
    }
    connectFields();
}

// Follows the typed name. A known name selects its row and so loads that property; an unknown one
// clears the selection. With "ab" in the table, typing "ab" loads it and going on to "abc" empties
// the fields, ready for New. Typing further to "abcd" leaves the selection empty as it was, so
// values entered in the meantime stay.
void PropertiesEditorDlg::onNameTextChanged(const QString& in_cText)
{
    // Done first, while m_cCurrentName still names the property the fields belong to.
    if (isProperty(m_cCurrentName))
        storeProperty();
    const bool bProperty = isProperty(in_cText);
    m_pNameNew->setEnabled(!in_cText.isEmpty() && !bProperty);
    m_pNameDelete->setEnabled(bProperty);
    const QList<QListWidgetItem*> cRows =
        bProperty ? m_pNames->findItems(in_cText, Qt::MatchExactly | Qt::MatchCaseSensitive) : QList<QListWidgetItem*>();
    if (cRows.isEmpty())
        m_pNames->setCurrentItem(nullptr);
    else
        m_pNames->setCurrentItem(cRows.first());
    // Must come after the selection has changed: onNameCurrentItemChanged() clears this name if no
    // row is selected, and New needs the typed one.
    m_cCurrentName = in_cText;
}

// Adds an empty row and opens its editor. The empty text is not stored; the option reaches the
// table through onOptionsItemChanged() when the edit is committed.
void PropertiesEditorDlg::onOptionsAddClicked()
{
    auto* pItem = new QListWidgetItem;
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    m_pOptions->addItem(pItem);
    m_pOptions->setCurrentItem(pItem);
    m_pOptions->editItem(pItem);
    storeProperty();
}

void PropertiesEditorDlg::onOptionsRemoveClicked()
{
    // Deleting an item takes its row out of the list, and with no current row nothing is deleted.
    // No itemChanged signal follows, so the fields are stored explicitly.
    delete m_pOptions->currentItem();
    storeProperty();
}

// A text already listed in another row is not kept twice: the edited row goes once its editor has closed.
void PropertiesEditorDlg::onOptionsItemChanged(QListWidgetItem* in_pItem)
{
    const QString cText = in_pItem->text();
    const QList<QListWidgetItem*> cRows = m_pOptions->findItems(cText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QListWidgetItem* pOther = nullptr;
    // The edited row matches its own text too, so the search is for a different row with that
    // text. Changing "b" to "a" beside an existing "a" finds the older "a".
    for (QListWidgetItem* pRow : cRows) {
        if (pRow != in_pItem && !pOther)
            pOther = pRow;
    }
    if (cText.isEmpty() || !pOther) {
        // Keeps the row selected, as sorting may have moved it.
        m_pOptions->setCurrentItem(cRows.value(0, in_pItem));
        storeProperty();
        return;
    }
    // A persistent index follows the row if sorting moves it and turns invalid if the row goes,
    // for instance when another property is loaded before the timer fires. A plain row number
    // could then delete the wrong option.
    const QPersistentModelIndex cIndex(m_pOptions->model()->index(m_pOptions->row(in_pItem), 0));
    QTimer::singleShot(0, this, [this, cIndex] {
        // takeItem() hands the item to the caller, hence the delete. Storing waits until the row
        // is gone, so the duplicate is not written to the table.
        if (cIndex.isValid())
            delete m_pOptions->takeItem(cIndex.row());
        storeProperty();
    });
    m_pOptions->setCurrentItem(pOther);
}

void PropertiesEditorDlg::onTargetChanged(ProjectExplorer::Target* in_pTarget)
{
    trackTarget(in_pTarget);
    onBuildConfigurationChanged();
}

// Follows one target at a time: the former one is disconnected first, so its configuration changes
// no longer refill the alias box. Null ends the tracking.
void PropertiesEditorDlg::trackTarget(ProjectExplorer::Target* in_pTarget)
{
    if (m_pTarget)
        disconnect(m_pTarget, &ProjectExplorer::Target::activeBuildConfigurationChanged, this,
                   &PropertiesEditorDlg::onBuildConfigurationChanged);
    m_pTarget = in_pTarget;
    if (m_pTarget)
        connect(m_pTarget, &ProjectExplorer::Target::activeBuildConfigurationChanged, this,
                &PropertiesEditorDlg::onBuildConfigurationChanged, Qt::UniqueConnection);
}

} // namespace Morvanth::Vrn::Editors
