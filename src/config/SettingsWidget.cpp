/*
 * Shows the kits of the kit model as tree rows and lets the user check, add and remove kit
 * folders. A row holds no kit pointer: its location text is turned back into a folder and looked
 * up in the model whenever the kit is needed. Folders from the field, the dialog or the current
 * row go through checkRootLocation, which sets the Add button and the line under the field. That
 * check can itself change the current row, so the slots hold s_bChecking around it. Add and Remove
 * ask the model first and then bring the rows in line with it.
 */
#include "config/SettingsWidget.h"

#include "ui_settingswidget.h"

#include "common/FileFunctions.h"
#include "config/DevkitFunctions.h"
#include "platform/NativePath.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QTreeWidgetItemIterator>

#include <tinyxml2.h>

#include <algorithm>

using namespace Morvanth::Common::File;

namespace Morvanth::Config {

namespace {

// Used as column indexes of the tree, so the order here has to be that of its columns.
enum Column { NameColumn, LocationColumn, PlatformColumn, StatusColumn };

const char g_pTick[] = ":/morvanth/res/tick.png";
const char g_pWarning[] = ":/morvanth/res/warning.png";
const QColor g_cAmber(200, 170, 0);

// Keeps the folder check from running inside itself, in any instance.
bool s_bChecking = false;

std::string utf8(const QString& in_cText)
{
    return in_cText.toUtf8().toStdString();
}

QString qText(const std::string& in_cText)
{
    return QString::fromUtf8(in_cText.c_str(), int(in_cText.size()));
}

// The way back from the text addKitItem shows to the folder the kit model is asked for.
std::string rowFolder(const QTreeWidgetItem* in_pRow)
{
    return utf8(Platform::fromDisplayPath(in_pRow->text(LocationColumn)));
}

// Both texts are untranslated string literals, so the struct can be copied and kept freely;
// setSdkStatus translates them.
struct Status
{
    const char* text;
    const char* toolTip;
};

// The first matching flag wins, so the order of the tests is the order of importance: a kit
// flagged both valid and duplicate reads "Duplicate SDK". The context in the translation marks has
// to stay the full class name, because tr() looks the texts up under it.
Status statusOf(std::uint16_t in_nFlags, bool in_bComponentProblem)
{
    if (in_nFlags & DK_FLAG_DUPLICATE)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Duplicate SDK"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "More than one SDK has been discovered with the same identity.")};
    if (in_nFlags & DK_FLAG_NOT_AMD64)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Limited Platform - No Debug Support"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "The platform of the SDK does not match this version of IDE.  This typically\n"
                                  "occurs when mixing 32bit and 64bit components.  All components must be of the\n"
                                  "same type if you wish to debug using the components in this SDK.")};
    if (in_nFlags & DK_FLAG_INCOMPATIBLE)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Not for this IDE"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "A different version of IDE is required for this SDK.")};
    if (in_nFlags & DK_FLAG_NO_DEFINITION)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Invalid"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "The SDK does not have a definition that can be decoded.")};
    if (in_nFlags & DK_FLAG_ID_MISSING)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Corrupted"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "The structure and content of the SDK has been changed.  It is not compatible "
                                  "with the IDE.")};
    if (in_nFlags & DK_FLAG_CHANGED)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Changed by User"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "The SDK has been tampered with by the user and has therefore been disabled.")};
    // Has to come before the plain test for a valid kit, which would otherwise answer "OK" for
    // these too.
    if ((in_nFlags & DK_FLAG_VALID) && (in_nFlags & DK_FLAG_DEPRECATED_REDEFINED))
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Conflicted"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "Data defined within the SDK conflicts with other data within this SDK and has "
                                  "been discarded.")};
    if (in_nFlags & DK_FLAG_VALID)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "OK"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "No detectable issues.")};
    // Reached when the valid flag and all flags tested alone above are clear; the caller's
    // argument then picks the wording.
    if (!in_bComponentProblem)
        return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Deactivated"),
                QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                                  "Due to other component issues, this component has been deactivated.")};
    return {QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget", "Deactivated by Component"),
            QT_TRANSLATE_NOOP("Morvanth::Config::SettingsWidget",
                              "Due to component issues, the SDK has been deactivated.")};
}

// Tests in another order than statusOf, so text and colour can come from different flags: a kit
// that is both a duplicate and not AMD64 reads "Duplicate SDK" in dark grey. Amber marks redefined
// data, and shows just for incompatible or valid kits that none of the earlier tests caught.
QColor colourOf(std::uint16_t in_nFlags)
{
    const bool redefined = in_nFlags & DK_FLAG_DEPRECATED_REDEFINED;
    if (in_nFlags & DK_FLAG_NOT_AMD64)
        return Qt::darkGray;
    if (in_nFlags & (DK_FLAG_DUPLICATE | DK_FLAG_ID_MISSING | DK_FLAG_NO_DEFINITION))
        return Qt::red;
    if (in_nFlags & DK_FLAG_INCOMPATIBLE)
        return redefined ? g_cAmber : QColor(Qt::darkGray);
    // Takes in the deactivated kits, which have no flag of their own.
    if (!(in_nFlags & DK_FLAG_VALID))
        return Qt::red;
    return redefined ? g_cAmber : QColor(Qt::darkGreen);
}

} // namespace

SettingsWidget::KitUsers SettingsWidget::s_cKitUsers;

// Shared by all instances. While no function is set, confirmRemoval finds no users and lets a kit
// go without asking.
void SettingsWidget::setKitUsers(KitUsers in_cUsers)
{
    s_cKitUsers = std::move(in_cUsers);
}

SettingsWidget::SettingsWidget(QWidget* in_pParent)
    : QWidget(in_pParent), m_pUi(new Ui::SettingsWidget), m_pConfigurations(Configurations::instance()),
      m_pRootRow(nullptr)
{
    m_pUi->setupUi(this);
    fixReasonLine();
    QTreeWidget* tree = m_pUi->treeWidget_kits;
    tree->clear();
    // These widths have to be set before refreshStatus, since fitColumns takes the present width
    // as the least one.
    tree->setColumnWidth(NameColumn, 270);
    tree->setColumnWidth(LocationColumn, 275);
    tree->setColumnWidth(PlatformColumn, 50);
    tree->setColumnWidth(StatusColumn, 100);
    m_pRootRow = tree->invisibleRootItem();
    for (const Configurations::Kit* kit : m_pConfigurations->kits(true))
        addKitItem(m_pRootRow, kit);
    // Replaces the "OK" that addKitItem gave each row by the kit's real status.
    refreshStatus();
    tree->expandAll();
    tree->sortItems(NameColumn, Qt::AscendingOrder);
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    // Choosing a row that is already current changes nothing, as with a single kit, so field and
    // buttons are set by a direct call.
    kitChanged();
    // Without a row kitChanged returns before its check, so the text the field starts with is
    // checked here.
    if (!tree->currentItem())
        checkRootLocation(fieldFolder());
}

// The line under the field keeps its size whatever it says, so that nothing around it moves: two lines of
// text at most, the width the field gives it, its icon's place kept while hidden.
void SettingsWidget::fixReasonLine()
{
    QLabel* reason = m_pUi->label_root_reason;
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The ignored width keeps a long message from widening the page.
    reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // With a line spacing of 17 the label gets 34 pixels, unless its minimum height is larger.
    reason->setFixedHeight(std::max(reason->minimumHeight(), 2 * reason->fontMetrics().lineSpacing()));
    QLabel* icon = m_pUi->label_root_reason_icon;
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The larger width and the larger height of both icons: 16x16 and 18x14 would give 18x16.
    icon->setFixedSize(QPixmap(QString::fromLatin1(g_pTick))
                           .size()
                           .expandedTo(QPixmap(QString::fromLatin1(g_pWarning)).size()));
    QSizePolicy policy = icon->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    icon->setSizePolicy(policy);
}

SettingsWidget::~SettingsWidget()
{
    // The form object has no parent to delete it; the widgets it points to belong to this widget.
    delete m_pUi;
}

// The parent takes ownership of the new row, which also becomes the current one. All texts are set
// before that, because kitChanged reads the location of the current row.
void SettingsWidget::addKitItem(QTreeWidgetItem* in_pParent, const Configurations::Kit* in_pKit)
{
    auto* row = new QTreeWidgetItem;
    row->setText(NameColumn,
                 QStringLiteral("%1 - %2").arg(QString::fromUtf8(in_pKit->info.name),
                                               QString::fromUtf8(in_pKit->info.build_text)));
    row->setText(LocationColumn, Platform::displayPath(qText(in_pKit->path)));
    row->setText(PlatformColumn, QString::fromUtf8(in_pKit->info.target));
    row->setText(StatusColumn, tr("OK"));
    // The identity is kept unseen with the name, where selectKitRow looks for it.
    row->setData(NameColumn, Qt::UserRole, QString::fromUtf8(in_pKit->info.uri));
    in_pParent->addChild(row);
    m_pUi->treeWidget_kits->setCurrentItem(row);
}

std::string SettingsWidget::fieldFolder() const
{
    return utf8(Platform::fromDisplayPath(m_pUi->lineEdit_root_location->text()));
}

// Takes the first row with this identity, whatever its case; without a match the current row
// stays.
void SettingsWidget::selectKitRow(const QString& in_cIdentity)
{
    for (QTreeWidgetItemIterator it(m_pUi->treeWidget_kits); *it; ++it) {
        if ((*it)->data(NameColumn, Qt::UserRole).toString().compare(in_cIdentity, Qt::CaseInsensitive) == 0) {
            m_pUi->treeWidget_kits->setCurrentItem(*it);
            return;
        }
    }
}

// Sorts the folder into one of three cases: a kit the model lists at this path, a copy of a kit it
// lists elsewhere, or a folder it does not know. The first two select the kit's row and disable
// Add; for the third the compatibility test decides.
void SettingsWidget::checkRootLocation(const std::string& in_cFolder)
{
    QString message;
    const char* icon = nullptr;
    if (in_cFolder.empty()) {
        showReason(message, icon);
        return;
    }
    const Configurations::Kit* kit = m_pConfigurations->findKitByPath(in_cFolder);
    if (!kit) {
        // The path is not listed, but the kit in it may be: its identity is read from the folder
        // and looked up. The handle is closed whether or not the information could be read.
        const DK_HANDLE handle = dk_open(nullptr, in_cFolder.c_str());
        if (handle != DK_INVALID_HANDLE) {
            DK_INFO info;
            if (dk_get_info(handle, &info) == DK_OK)
                kit = m_pConfigurations->findKit(info.uri);
            dk_close(handle);
        }
    }
    if (kit) {
        selectKitRow(QString::fromUtf8(kit->info.uri));
        m_pUi->pushButton_add->setEnabled(false);
        // Tells the two cases apart. With a kit listed at /opt/a and a copy of it in /opt/b,
        // entering /opt/b finds the kit by identity but nothing by path, so the warning names
        // /opt/a. The parameter is asked, not the field, since selecting the row can make
        // kitChanged write /opt/a there.
        if (m_pConfigurations->findKitByPath(in_cFolder)) {
            message = tr("SDK has been added.");
            icon = g_pTick;
        } else {
            message = tr("This SDK is already installed at \"%1\"; a copy of it cannot be added.")
                          .arg(Platform::displayPath(qText(kit->path)));
            icon = g_pWarning;
        }
    } else {
        const int result = m_pConfigurations->testCompatibility(in_cFolder);
        m_pUi->pushButton_add->setEnabled(result == DK_OK);
        if (result == DK_OK) {
            message = tr("SDK is compatible and can be added.");
            icon = g_pTick;
        } else if (result == DK_INCOMPATIBLE) {
            message = tr("SDK is not compatible with this IDE version.");
            icon = g_pWarning;
        } else if (fileExists(in_cFolder)) {
            // A path that does not exist gets no message, so the line stays blank while a path is
            // still being typed.
            message = refusalReason(in_cFolder, result);
            icon = g_pWarning;
        }
    }
    showReason(message, icon);
}

void SettingsWidget::showReason(const QString& in_cMessage, const char* in_pIcon)
{
    m_pUi->label_root_reason_icon->setVisible(in_pIcon != nullptr);
    if (in_pIcon)
        m_pUi->label_root_reason_icon->setPixmap(QPixmap(QString::fromLatin1(in_pIcon)));
    m_pUi->label_root_reason->setText(in_cMessage);
    // The label has room for two lines, so the tool tip carries the whole text.
    m_pUi->label_root_reason->setToolTip(in_cMessage);
}

// Why the kit functions refused the existing path, as far as can be told from its description file.
QString SettingsWidget::refusalReason(const std::string& in_cFolder, int in_nResult) const
{
    // The tests go from the outside in, and each relies on the one before: folder, file present,
    // readable, not empty, well-formed, right root element. The result code is looked at last,
    // when the description file itself gives no reason.
    const QString folder = qText(in_cFolder);
    if (!QFileInfo(folder).isDir())
        return tr("\"%1\" is a file, not an SDK root folder.").arg(Platform::displayPath(folder));
    const QString description = QDir(folder).filePath(QStringLiteral("sdk.xml"));
    const QString shown = Platform::displayPath(description);
    QFile file(description);
    if (!file.exists())
        return tr("\"%1\" is not an SDK root folder: it has no SDK description file (sdk.xml).")
            .arg(Platform::displayPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return tr("The SDK description file \"%1\" cannot be read: %2.").arg(shown, file.errorString());
    const QByteArray text = file.readAll();
    tinyxml2::XMLDocument document;
    // Tested before parsing, which fails for empty text too and would call the file damaged. White
    // space alone counts as empty.
    if (text.trimmed().isEmpty())
        return tr("The SDK description file \"%1\" is empty.").arg(shown);
    if (document.Parse(text.constData(), std::size_t(text.size())) != tinyxml2::XML_SUCCESS)
        return tr("The SDK description file \"%1\" is damaged: it is not well-formed XML (line %2).")
            .arg(shown)
            .arg(document.ErrorLineNum());
    if (!document.FirstChildElement("root"))
        return tr("The SDK description file \"%1\" is damaged: it has no <root> element.").arg(shown);
    if (in_nResult == DK_CHECKSUM)
        return tr("The SDK in \"%1\" has been changed: its files do not match their checksums.")
            .arg(Platform::displayPath(folder));
    return tr("The SDK in \"%1\" could not be read.").arg(Platform::displayPath(folder));
}

void SettingsWidget::editRootLocationChanged()
{
    // The check can select a row, and kitChanged then writes that kit's path to the field. Without
    // this return a second check would run for that path and its message would take the place of
    // the first one.
    if (s_bChecking)
        return;
    s_bChecking = true;
    checkRootLocation(fieldFolder());
    s_bChecking = false;
}

void SettingsWidget::browseRootLocation()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Select Root kits folder"),
                                                             m_pUi->lineEdit_root_location->text(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty string; field and line stay as they were.
    if (folder.isEmpty())
        return;
    m_pUi->lineEdit_root_location->setText(Platform::displayPath(folder));
    // Called outright, because setting the text the field already has sends no change signal.
    checkRootLocation(utf8(folder));
}

// Brings field and buttons in line with the current row. When a running check selected the row,
// that check goes on to write the line, so none is started here.
void SettingsWidget::kitChanged()
{
    const QTreeWidgetItem* row = m_pUi->treeWidget_kits->currentItem();
    if (!row) {
        // The field keeps its text, which may be a folder not added yet.
        m_pUi->pushButton_add->setEnabled(false);
        m_pUi->pushButton_remove->setEnabled(false);
        return;
    }
    if (const Configurations::Kit* kit = m_pConfigurations->findKitByPath(rowFolder(row))) {
        m_pUi->lineEdit_root_location->setText(Platform::displayPath(qText(kit->path)));
        // Add is left to the check below, which disables it for a listed kit.
        m_pUi->pushButton_remove->setEnabled(true);
    } else {
        // The row's folder is not in the model, as for a row marked "Bad Location"; the empty
        // field then makes the check clear the line.
        m_pUi->lineEdit_root_location->clear();
        m_pUi->pushButton_add->setEnabled(false);
        m_pUi->pushButton_remove->setEnabled(false);
    }
    if (!s_bChecking) {
        s_bChecking = true;
        checkRootLocation(fieldFolder());
        s_bChecking = false;
    }
}

void SettingsWidget::addClicked()
{
    const std::string folder = fieldFolder();
    if (const Configurations::Kit* kit = m_pConfigurations->addKit(folder)) {
        const QString location = Platform::displayPath(qText(folder));
        // A row may already show this location, for instance one whose kit could not be found, and
        // would stand beside the new one. The rows are collected first and deleted after the walk,
        // so that the iterator does not stand on a row being deleted.
        QList<QTreeWidgetItem*> rows;
        for (QTreeWidgetItemIterator it(m_pUi->treeWidget_kits); *it; ++it)
            if ((*it)->text(LocationColumn).compare(location, Qt::CaseInsensitive) == 0)
                rows << *it;
        qDeleteAll(rows);
        addKitItem(m_pRootRow, kit);
        m_pUi->treeWidget_kits->sortItems(NameColumn, Qt::AscendingOrder);
        emit reported(tr("SDK \"%1\" at \"%2\" has been added.").arg(QString::fromUtf8(kit->info.name), location));
    } else {
        QMessageBox box(QMessageBox::Critical, tr("Tarnwick Software Development Kits (SDKs)"),
                        tr("The SDK you have referenced appears to have an issue.\n"
                           "Please contact technical support as it appears to be invalid."),
                        QMessageBox::Ok, this);
        box.exec();
    }
    // Runs after a refusal too; after a success it gives the new row its real status.
    refreshStatus();
}

// Compares exactly, unlike addClicked, because the text asked for was read from a row. Null when
// that row is gone.
QTreeWidgetItem* SettingsWidget::rowAt(const QString& in_cLocation) const
{
    for (QTreeWidgetItemIterator it(m_pUi->treeWidget_kits); *it; ++it)
        if ((*it)->text(LocationColumn) == in_cLocation)
            return *it;
    return nullptr;
}

// A kit that open projects use goes only when the user says so: they lose their targets with it.
bool SettingsWidget::confirmRemoval(const Configurations::Kit* in_pKit, const QString& in_cName)
{
    // An unset function counts as no users, and a kit without users goes unasked.
    const QStringList users = s_cKitUsers ? s_cKitUsers(in_pKit->info.uri) : QStringList();
    if (users.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, tr("Remove SDK"),
                    tr("The SDK \"%1\" is used by the open projects: %2.\n\n"
                       "Removing it unregisters it at once: these projects lose their targets and cannot be built "
                       "or run until the SDK is added again.\n\nRemove the SDK?")
                        .arg(in_cName, users.join(QStringLiteral(", "))),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Kit and project names are part of the text; as plain text they are shown literally even when
    // they look like markup.
    box.setTextFormat(Qt::PlainText);
    // Pressing Enter keeps the kit, and so does any answer but Yes.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void SettingsWidget::removeClicked()
{
    QTreeWidgetItem* row = m_pUi->treeWidget_kits->currentItem();
    if (!row || row->text(LocationColumn).isEmpty())
        return;
    // Copied before the question, since the row may be deleted while it is open; the copies serve
    // to find row and kit again.
    const QString location = row->text(LocationColumn);
    const std::string folder = rowFolder(row);
    Configurations::Kit* kit = m_pConfigurations->findKitByPath(folder);
    if (kit) {
        // Copied because the reports below still need the name after removeKit.
        const QString name = QString::fromUtf8(kit->info.name);
        if (!confirmRemoval(kit, name)) {
            emit reported(tr("SDK \"%1\" at \"%2\" was not removed.").arg(name, location));
            return;
        }
        // The question ran an event loop: the row and the kit are looked up again.
        kit = m_pConfigurations->findKitByPath(folder);
        row = rowAt(location);
        // Nothing is left to do when the kit went away during the question; when the model
        // refuses, the row stays.
        if (!kit || !m_pConfigurations->removeKit(kit))
            return;
        // The row can be null by now, and deleting null does nothing. It goes before relistKit,
        // which would otherwise put a second row beside it.
        delete row;
        // The model is asked again instead of relying on the answer of removeKit, so the message
        // tells what is really listed.
        const bool removed = !m_pConfigurations->findKitByPath(folder);
        relistKit(folder);
        const QString done =
            removed ? tr("SDK \"%1\" at \"%2\" has been removed from the installed SDKs.").arg(name, location)
                    : tr("SDK \"%1\" at \"%2\" is still installed: it could not be removed.").arg(name, location);
        // Comes after the row changes, because these can change the current row, and the check in
        // kitChanged would then overwrite the line.
        showReason(done, removed ? g_pTick : g_pWarning);
        emit reported(done);
    } else {
        // A row without a kit goes unasked and unreported, as nothing is unregistered.
        delete row;
        relistKit(folder);
    }
}

// A kit the kit model still lists at the folder gets its row again.
void SettingsWidget::relistKit(const std::string& in_cFolder)
{
    // Called after the old row is deleted, so the kit ends up with one row. The new row is
    // appended at the end, hence the sorting, and reads "OK" until the refresh.
    if (const Configurations::Kit* kit = m_pConfigurations->findKitByPath(in_cFolder)) {
        addKitItem(m_pRootRow, kit);
        m_pUi->treeWidget_kits->sortItems(NameColumn, Qt::AscendingOrder);
        refreshStatus();
    }
}

// Covers two levels. A top row with children is taken as a mere group and gets no status; the kits
// added here sit at the top without children and are updated themselves. The columns are fitted
// last, when all texts are final.
void SettingsWidget::refreshStatus()
{
    QTreeWidget* tree = m_pUi->treeWidget_kits;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (row->childCount() == 0)
            updateRowStatus(row);
        for (int c = 0; c < row->childCount(); ++c)
            updateRowStatus(row->child(c));
    }
    fitColumns();
}

// Each column at least as wide as its widest text and its heading, never narrower than its first width.
void SettingsWidget::fitColumns()
{
    QTreeWidget* tree = m_pUi->treeWidget_kits;
    for (int column = 0; column < tree->columnCount(); ++column) {
        // Read first, since fitting to the contents overwrites it. A column of 270 whose text
        // needs 310 becomes 310; one that needs 120 goes back to 270.
        const int nWidth = tree->columnWidth(column);
        tree->resizeColumnToContents(column);
        tree->setColumnWidth(column, std::max(nWidth, tree->columnWidth(column)));
    }
}

void SettingsWidget::updateRowStatus(QTreeWidgetItem* in_pRow)
{
    if (const Configurations::Kit* kit = m_pConfigurations->findKitByPath(rowFolder(in_pRow))) {
        // The last argument makes a kit without any flags read "Deactivated".
        setSdkStatus(in_pRow, StatusColumn, kit->info.flags, false);
        return;
    }
    // Sets the status cell alone; the other columns keep the tool tips they had.
    in_pRow->setText(StatusColumn, QStringLiteral("Bad Location"));
    in_pRow->setForeground(StatusColumn, QBrush(Qt::red));
    in_pRow->setToolTip(StatusColumn, QStringLiteral("SDK at specified location could not be found."));
}

void SettingsWidget::setSdkStatus(QTreeWidgetItem* in_pRow, int in_nColumn, std::uint16_t in_nFlags,
                                  bool in_bComponentProblem)
{
    const Status status = statusOf(in_nFlags, in_bComponentProblem);
    in_pRow->setText(in_nColumn, tr(status.text));
    const QString toolTip = tr(status.toolTip);
    // A row counts just the columns it has data for: with two filled in a tree of four, the tool
    // tip has to reach all four. A row not yet in a tree has no tree to ask and uses its own
    // count.
    const int columns = std::max(in_pRow->columnCount(),
                                 in_pRow->treeWidget() ? in_pRow->treeWidget()->columnCount() : 0);
    for (int c = 0; c < columns; ++c)
        in_pRow->setToolTip(c, toolTip);
    in_pRow->setForeground(in_nColumn, QBrush(colourOf(in_nFlags)));
}

} // namespace Morvanth::Config
