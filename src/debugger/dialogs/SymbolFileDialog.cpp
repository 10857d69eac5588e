#include "debugger/dialogs/SymbolFileDialog.h"

#include "platform/NativePath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Morvanth::Debugger {

SymbolFileDialog::SymbolFileDialog(QWidget* in_pParent)
    : QDialog(in_pParent), m_pSymbolFile(new QLineEdit(this)), m_pCoreName(new QComboBox(this))
{
    setWindowTitle(tr("Select Symbol File"));
    m_pSymbolFile->setObjectName(QStringLiteral("lineEditSymbolFile"));
    m_pCoreName->setObjectName(QStringLiteral("comboBoxCoreName"));
    auto pBrowse = new QPushButton(tr("..."), this);
    pBrowse->setObjectName(QStringLiteral("pushButtonSymbolFile"));
    pBrowse->setMaximumWidth(25);
    auto pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));

    auto pLayout = new QGridLayout(this);
    pLayout->addWidget(new QLabel(tr("Symbol File:"), this), 0, 0);
    pLayout->addWidget(m_pSymbolFile, 0, 1);
    pLayout->addWidget(pBrowse, 0, 2);
    pLayout->addWidget(new QLabel(tr("Core Name:"), this), 1, 0);
    pLayout->addWidget(m_pCoreName, 1, 1);
    pLayout->addWidget(pButtons, 1, 2);
    resize(400, 72);

    connect(pBrowse, &QPushButton::clicked, this, &SymbolFileDialog::onBrowseClicked);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SymbolFileDialog::setDirectory(const QString& in_cFolder)
{
    m_cDirectory = in_cFolder;
}

void SymbolFileDialog::setSymbolFile(const QString& in_cPath)
{
    m_pSymbolFile->setText(Platform::displayPath(in_cPath));
    m_cDirectory = QFileInfo(in_cPath).absolutePath();
}

void SymbolFileDialog::setCores(const std::vector<std::string>& in_cNames, const std::string& in_cCurrent)
{
    for (const std::string& cName : in_cNames)
        m_pCoreName->addItem(QString::fromStdString(cName));
    const int nCurrent = m_pCoreName->findText(QString::fromStdString(in_cCurrent), Qt::MatchExactly);
    if (nCurrent >= 0)
        m_pCoreName->setCurrentIndex(nCurrent);
}

std::string SymbolFileDialog::coreName() const
{
    return m_pCoreName->currentText().toStdString();
}

QString SymbolFileDialog::symbolFile() const
{
    return Platform::fromDisplayPath(m_pSymbolFile->text());
}

void SymbolFileDialog::onBrowseClicked()
{
    const QString cStart = m_pSymbolFile->text().isEmpty() ? m_cDirectory : symbolFile();
    const QString cPath = QFileDialog::getOpenFileName(this, tr("Select Symbol File"), cStart,
                                                       tr("Symbols (*.elf);; All Files (*.*)"));
    if (!cPath.isEmpty())
        setSymbolFile(cPath);
}

} // namespace Morvanth::Debugger
