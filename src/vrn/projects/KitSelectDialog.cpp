/*
 * Lets the user pick an installed kit for a project and hands back that kit's URI. The constructor
 * sets the notes and the save box by whether a group is given, then fills the list; a row keeps
 * its kit's URI under Qt::UserRole, where both getters read it back. An empty string stands for no
 * choice.
 */
#include "vrn/projects/KitSelectDialog.h"

#include "config/Configurations.h"

#include "ui_kitselectdialog.h"

#include <QPushButton>

#include <cstring>

namespace Morvanth::Vrn::Projects {

using Config::Configurations;

namespace {

// A kit built for x86 that is also installed, same group, version and build, for another target.
bool hasOtherBuild(const Configurations::Kit* in_pKit, const Configurations::KitList& in_cKits)
{
    // A kit for another target returns here, so of a matching pair it is the x86 entry that drops
    // out of the list.
    if (std::strcmp(in_pKit->info.target, "x86") != 0)
        return false;
    for (const Configurations::Kit* pOther : in_cKits)
        if (pOther != in_pKit && std::strcmp(pOther->info.group, in_pKit->info.group) == 0 &&
            pOther->info.version == in_pKit->info.version && pOther->info.build == in_pKit->info.build)
            return true;
    return false;
}

} // namespace

KitSelectDialog::KitSelectDialog(QWidget* in_pParent, const std::string& in_cGroup)
    : QDialog(in_pParent), m_pForm(new Ui::KitSelectDialog)
{
    m_pForm->setupUi(this);
    m_pForm->label_groupUUID_note->setVisible(in_cGroup.empty());
    m_pForm->label_replaceDevkit_note->setVisible(!in_cGroup.empty());
    m_pForm->checkBox_save->setVisible(!in_cGroup.empty());
    connect(m_pForm->listWidget, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Enter takes the current row: OK is the button that stands out.
    m_pForm->buttonBox->button(QDialogButtonBox::Ok)->setDefault(true);
    fillList(in_cGroup);
}

KitSelectDialog::~KitSelectDialog()
{
    delete m_pForm;
}

void KitSelectDialog::fillList(const std::string& in_cGroup)
{
    const Configurations::KitList& cKits = Configurations::instance()->kits(false);
    for (const Configurations::Kit* pKit : cKits) {
        if (!in_cGroup.empty() && in_cGroup != pKit->info.group)
            continue;
        if (hasOtherBuild(pKit, cKits))
            continue;
        auto pItem = new QListWidgetItem(QString::fromUtf8(pKit->info.name), m_pForm->listWidget);
        pItem->setToolTip(QString::fromUtf8(pKit->path));
        pItem->setData(Qt::UserRole, QString::fromUtf8(pKit->info.uri));
    }
    // With a current row from the start, accepting at once takes the first kit. On an empty list
    // no item becomes current, and selectedKit returns an empty string.
    m_pForm->listWidget->setCurrentRow(0);
}

bool KitSelectDialog::isEmpty() const
{
    return m_pForm->listWidget->count() == 0;
}

void KitSelectDialog::setProjectName(const QString& in_cName)
{
    setWindowTitle(tr("Missing Information In %1 Project").arg(in_cName));
    m_pForm->label_description->setText(tr("<p>The project <b>%1</b> needs to be associated with an SDK. Please choose "
                                           "one from those below.</p>")
                                            .arg(in_cName.toHtmlEscaped()));
}

void KitSelectDialog::setWarningVisible(bool in_bVisible)
{
    m_pForm->label_replaceDevkit_note->setVisible(in_bVisible);
}

std::string KitSelectDialog::preselectedKit() const
{
    // isHidden tells what was set on the label itself, so this works before the dialog is shown,
    // when isVisible would still be false. The constructor leaves one of the two notes showing;
    // with a group, a result therefore needs setWarningVisible(false) first.
    if (m_pForm->listWidget->count() != 1 || !m_pForm->label_groupUUID_note->isHidden() ||
        !m_pForm->label_replaceDevkit_note->isHidden())
        return std::string();
    return m_pForm->listWidget->item(0)->data(Qt::UserRole).toString().toStdString();
}

std::string KitSelectDialog::selectedKit() const
{
    const QListWidgetItem* pItem = m_pForm->listWidget->currentItem();
    return pItem ? pItem->data(Qt::UserRole).toString().toStdString() : std::string();
}

bool KitSelectDialog::saveInProjectFiles() const
{
    return m_pForm->checkBox_save->isChecked();
}

} // namespace Morvanth::Vrn::Projects
