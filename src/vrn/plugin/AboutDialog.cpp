/*
 * Shows a product header with the version and a tree of the installed kits. The constructor builds
 * the widgets first, then completes the header text, sets the sort column and fills the tree,
 * since the later steps use the pointers that buildForm() puts into Form. Each kit becomes a bold
 * top-level row with its description below it; a kit without a flag from g_nBrokenKit also gets
 * rows for its dependencies and its project templates.
 */
#include "vrn/plugin/AboutDialog.h"

#include "config/Configurations.h"
#include "config/SettingsWidget.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/plugin/VersionText.h"
#include "vrn/wizards/ProjectWizardFactory.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Morvanth::Vrn::Plugin {

namespace {

// Column numbers of the tree. The order must match the header labels in buildForm(), and
// ColumnCount has to stay last because it serves as the number of columns.
enum Column { Name, Description, Version, Platform, Status, Location, ColumnCount };

// One of these flags is enough to keep a kit's dependencies and templates out of the tree; the
// kit's own row is still shown with its status.
constexpr std::uint16_t g_nBrokenKit =
    DK_FLAG_NO_DEFINITION | DK_FLAG_ID_MISSING | DK_FLAG_INCOMPATIBLE | DK_FLAG_DUPLICATE;

// A relative path is resolved against the current directory.
QString nativePath(const char* in_pPath)
{
    return QDir::toNativeSeparators(QFileInfo(QString::fromUtf8(in_pPath)).absoluteFilePath());
}

// Name, description, build text, platform, status and kit file of a kit or a kit it depends on.
void setRecord(QTreeWidgetItem* in_pRow, const DK_INFO& in_cInfo, bool in_bTopLevel)
{
    in_pRow->setText(Name, QString::fromUtf8(in_cInfo.name));
    in_pRow->setText(Description, QString::fromUtf8(in_cInfo.description));
    in_pRow->setText(Version, QString::fromUtf8(in_cInfo.build_text));
    in_pRow->setText(Platform, QString::fromUtf8(in_cInfo.target));
    Config::SettingsWidget::setSdkStatus(in_pRow, Status, in_cInfo.flags, in_bTopLevel);
    in_pRow->setText(Location, nativePath(in_cInfo.file));
}

// The kit's project templates with their folders.
void addTemplates(QTreeWidgetItem* in_pKit, const DK_INFO& in_cInfo)
{
    const Plugin* pPlugin = Plugin::instance();
    // Without a plugin instance the kit just gets no template rows.
    if (!pPlugin)
        return;
    for (const Projects::Wizards::ProjectWizardFactory* pWizard : pPlugin->projectWizards(in_cInfo.uri)) {
        auto* pRow = new QTreeWidgetItem(in_pKit);
        pRow->setText(Name, pWizard->displayName());
        pRow->setText(Platform, QStringLiteral("template"));
        // A fixed text, not taken from the kit's flags; fillTree() asks for templates only when
        // none of the g_nBrokenKit flags is set.
        pRow->setText(Status, AboutDialog::tr("OK"));
        pRow->setForeground(Status, QBrush(Qt::darkGreen));
        pRow->setText(Location, QDir::toNativeSeparators(pWizard->path()));
    }
}

} // namespace

// Holds plain pointers; the widgets belong to their Qt parents and are deleted with the dialog.
struct AboutDialog::Form
{
    QLabel* label_about = nullptr;
    QTreeWidget* treeWidget = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

AboutDialog::AboutDialog(QWidget* in_pParent) : QDialog(in_pParent), m_pForm(std::make_unique<Form>())
{
    buildForm();
    if (Helper::IdCheck* pIdentity = Helper::IdCheck::instance())
        pIdentity->refreshSwitches();
    m_pForm->label_about->setText(m_pForm->label_about->text() + versionText());
    // Set before the rows are added, so the kits appear by name and not in the order in which they
    // are delivered.
    m_pForm->treeWidget->sortByColumn(Name, Qt::AscendingOrder);
    fillTree();
}

// Defined here because the unique_ptr needs the complete Form type to delete it.
AboutDialog::~AboutDialog() = default;

QTreeWidget* AboutDialog::treeWidget() const
{
    return m_pForm->treeWidget;
}

QLabel* AboutDialog::header() const
{
    return m_pForm->label_about;
}

void AboutDialog::buildForm()
{
    setWindowTitle(tr("About Tarnwick Avt..."));
    setWindowIcon(QIcon(QStringLiteral(":/morvanth/res/morvanth.bmp")));
    resize(1148, 587);
    auto* pFrame = new QFrame(this);
    pFrame->setFrameShape(QFrame::StyledPanel);
    pFrame->setFrameShadow(QFrame::Raised);
    (new QGridLayout(this))->addWidget(pFrame, 0, 0);
    auto* pColumn = new QVBoxLayout(pFrame);
    pColumn->setSpacing(6);

    Form& cForm = *m_pForm;
    cForm.label_about = new QLabel(pFrame);
    cForm.label_about->setFont(QFont(QStringLiteral("Tarnwick Next Thin"), 12));
    cForm.label_about->setStyleSheet(QStringLiteral("image: url(:/morvanth/res/morvanth.png);"));
    cForm.label_about->setAlignment(Qt::AlignCenter);
    cForm.label_about->setMargin(30);
    cForm.label_about->setText(tr("<p align=\"center\"><img src=\":/morvanth/res/logo.png\"/></p>"
                                  "<p align=\"center\"><span style=\"font-size:24pt\">T</span>"
                                  "<span style=\"font-size:20pt\">arnwick </span>"
                                  "<span style=\"font-size:24pt\">A</span><span style=\"font-size:20pt\">vt </span>"
                                  "<span style=\"font-size:24pt\">S</span><span style=\"font-size:20pt\">tudio</span></p>"
                                  "<p align=\"center\">Copyright Tarnwick. All rights reserved.</p>"));
    pColumn->addWidget(cForm.label_about);

    cForm.treeWidget = new QTreeWidget(pFrame);
    cForm.treeWidget->setRootIsDecorated(true);
    // The user cannot collapse rows, so the tree stays as fillTree() expands it.
    cForm.treeWidget->setItemsExpandable(false);
    cForm.treeWidget->setSortingEnabled(true);
    cForm.treeWidget->setColumnCount(ColumnCount);
    cForm.treeWidget->setHeaderLabels({tr("Installed SDKs"), tr("Description"), tr("Version"), tr("Platform"),
                                       tr("Status"), tr("Location")});
    pColumn->addWidget(cForm.treeWidget);

    auto* pRow = new QHBoxLayout;
    pRow->addStretch();
    cForm.buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, pFrame);
    cForm.buttonBox->setMaximumWidth(100);
    connect(cForm.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The Close button has the reject role, so pressing it arrives here and closes the dialog
    // through reject().
    connect(cForm.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pRow->addWidget(cForm.buttonBox);
    pColumn->addLayout(pRow);
}

void AboutDialog::fillTree()
{
    for (const Config::Configurations::Kit* pKit : Config::Configurations::instance()->kits(true)) {
        auto* pRow = new QTreeWidgetItem;
        setRecord(pRow, pKit->info, true);
        // Replaces the description that setRecord() has just written with the kit's path. The
        // description moves to a child row of its own, so both can be read.
        pRow->setText(Description, nativePath(pKit->path));
        QFont cBold = pRow->font(Name);
        cBold.setBold(true);
        // A tree item keeps a font per column, so bold has to be set for each one.
        for (int i = 0; i < ColumnCount; ++i)
            pRow->setFont(i, cBold);
        (new QTreeWidgetItem(pRow))->setText(Description, QString::fromUtf8(pKit->info.description));
        if (!(pKit->info.flags & g_nBrokenKit)) {
            // The dependencies form a linked list that starts at the kit's own record and ends
            // with null. Their rows are filled as dependencies, not as top-level kits.
            for (const DK_INFO* pDependency = pKit->info.next; pDependency; pDependency = pDependency->next)
                setRecord(new QTreeWidgetItem(pRow), *pDependency, false);
            addTemplates(pRow, pKit->info);
        }
        // The tree takes ownership of the row together with its children.
        m_pForm->treeWidget->addTopLevelItem(pRow);
    }
    // Expanded before the columns are measured, so that the texts of child rows count towards the
    // widths.
    m_pForm->treeWidget->expandAll();
    for (int i = 0; i < ColumnCount; ++i)
        m_pForm->treeWidget->resizeColumnToContents(i);
}

} // namespace Morvanth::Vrn::Plugin
