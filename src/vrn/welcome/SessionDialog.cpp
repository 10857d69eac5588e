/*
 * Lays out a one-line name form by hand and keeps the answer for the caller to read once the
 * dialog closes. OK and "Switch To" both end in accept(), so the dialog result alone cannot tell
 * them apart; switchRequested() can. The text comes back from name() just as typed, with no
 * trimming and no check for an empty name.
 */
#include "vrn/welcome/SessionDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Morvanth::Vrn::Welcome {

SessionDialog::SessionDialog(QWidget* in_pParent) : QDialog(in_pParent), m_pUi(new Form)
{
    setObjectName(QStringLiteral("Morvanth__Vrn__Welcome__SessionDialog"));
    resize(336, 71);
    setWindowTitle(tr("Session"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pName = new QHBoxLayout;
    m_pUi->label = new QLabel(tr("Name:"), this);
    m_pUi->lineEdit = new QLineEdit(this);
    pName->addWidget(m_pUi->label);
    pName->addWidget(m_pUi->lineEdit);
    auto* pButtons = new QHBoxLayout;
    pButtons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pUi->pushButton_switch = new QPushButton(tr("&Switch To"), this);
    m_pUi->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    pButtons->addWidget(m_pUi->pushButton_switch);
    pButtons->addWidget(m_pUi->buttonBox);
    m_pUi->lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_pUi->pushButton_switch->setObjectName(QStringLiteral("pushButton_switch"));
    m_pUi->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    pLayout->addLayout(pName);
    pLayout->addLayout(pButtons);
    connect(m_pUi->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pUi->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pUi->pushButton_switch, &QPushButton::clicked, this, &SessionDialog::onSwitchClicked);
}

SessionDialog::~SessionDialog()
{
    // Frees just the struct of pointers; the widgets in it are children of the dialog, and Qt
    // deletes them with it.
    delete m_pUi;
}

QString SessionDialog::name() const
{
    return m_pUi->lineEdit->text();
}

void SessionDialog::setName(const QString& in_cName)
{
    m_pUi->lineEdit->setText(in_cName);
    m_pUi->lineEdit->selectAll();
}

void SessionDialog::hideSwitch()
{
    m_pUi->pushButton_switch->hide();
}

bool SessionDialog::switchRequested() const
{
    return m_bSwitch;
}

void SessionDialog::onSwitchClicked()
{
    // Set before accept(), because accept() emits the dialog's signals and a connected slot may
    // already ask switchRequested().
    m_bSwitch = true;
    accept();
}

} // namespace Morvanth::Vrn::Welcome
