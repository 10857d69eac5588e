/*
 * Builds a wizard page from a name field and a folder field, and lets the wizard go on according
 * to their trimmed text. Typing, the setters and the folder dialog all end in the same line edits,
 * whose change signals make the wizard ask isComplete() again. The page keeps no copy of the
 * values, so the getters read the fields.
 */
#include "utils/FileWizardPage.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Utils {

FileWizardPage::FileWizardPage(QWidget* in_pParent)
    : QWizardPage(in_pParent), m_pNameLabel(new QLabel(tr("Name:"))), m_pPathLabel(new QLabel(tr("Path:"))),
      m_pName(new QLineEdit), m_pPath(new QLineEdit), m_pBrowse(new QPushButton(tr("Browse...")))
{
    m_pName->setObjectName(QStringLiteral("nameLineEdit"));
    m_pPath->setObjectName(QStringLiteral("pathLineEdit"));
    m_pBrowse->setObjectName(QStringLiteral("browseButton"));
    auto* pPathRow = new QHBoxLayout;
    pPathRow->addWidget(m_pPath);
    pPathRow->addWidget(m_pBrowse);
    // The widgets were made without a parent; this layout, set on the page, gives them to the
    // page, which then deletes them.
    auto* pForm = new QFormLayout(this);
    pForm->addRow(m_pNameLabel, m_pName);
    pForm->addRow(m_pPathLabel, pPathRow);
    connect(m_pName, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(m_pPath, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    connect(m_pBrowse, &QPushButton::clicked, this, &FileWizardPage::onBrowse);
}

QString FileWizardPage::fileName() const
{
    return m_pName->text().trimmed();
}

void FileWizardPage::setFileName(const QString& in_cName)
{
    m_pName->setText(in_cName);
}

QString FileWizardPage::path() const
{
    return m_pPath->text().trimmed();
}

void FileWizardPage::setPath(const QString& in_cPath)
{
    m_pPath->setText(in_cPath);
}

void FileWizardPage::setFileNameLabel(const QString& in_cLabel)
{
    m_pNameLabel->setText(in_cLabel);
}

void FileWizardPage::setPathLabel(const QString& in_cLabel)
{
    m_pPathLabel->setText(in_cLabel);
}

// Spaces alone count as empty. Both kinds of slash are refused in the name on every system; the
// path is not checked for existence.
bool FileWizardPage::isComplete() const
{
    const QString cName = fileName();
    return !cName.isEmpty() && !path().isEmpty() && !cName.contains(QLatin1Char('/'))
           && !cName.contains(QLatin1Char('\\'));
}

void FileWizardPage::onBrowse()
{
    const QString cFolder = QFileDialog::getExistingDirectory(this, tr("Choose the Location"), path(),
                                                              QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty string, and the typed path then stays.
    if (!cFolder.isEmpty())
        setPath(QDir::toNativeSeparators(cFolder));
}

} // namespace Utils
