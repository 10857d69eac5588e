/*
 * Builds the page's form and keeps the error line and the wizard's buttons in step with its
 * fields. Edits of the name or path, and the setters that change a rule, end in onChanged(), which
 * shows errorText() and emits completeChanged(). QWizard then asks isComplete(), which evaluates
 * errorText() again, so the message and the button follow the same rules. Choosing a project goes
 * through onProjectChanged() first, which may replace the path.
 */
#include "utils/ProjectIntroPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace Utils {

ProjectIntroPage::ProjectIntroPage(QWidget* in_pParent)
    : QWizardPage(in_pParent), m_pDescription(new QLabel), m_pName(new QLineEdit), m_pPath(new QLineEdit),
      m_pBrowse(new QPushButton(tr("Browse..."))), m_pDefault(new QCheckBox(tr("Use as default project location"))),
      m_pProjectLabel(new QLabel(tr("Add to project:"))), m_pProjects(new QComboBox), m_pError(new QLabel)
{
    setTitle(tr("Introduction and Project Location"));
    // Wizard::progressTitles() prefers this property to the longer title.
    setProperty("shortTitle", tr("Location"));
    m_pDescription->setWordWrap(true);
    m_pName->setObjectName(QStringLiteral("nameLineEdit"));
    m_pPath->setObjectName(QStringLiteral("pathLineEdit"));
    m_pProjects->setObjectName(QStringLiteral("projectComboBox"));
    m_pError->setObjectName(QStringLiteral("errorLabel"));
    m_pError->setStyleSheet(QStringLiteral("color: red"));
    // The error quotes the name as typed; as plain text, markup in it is not interpreted.
    m_pError->setTextFormat(Qt::PlainText);
    m_pError->setWordWrap(true);
    m_pError->setTextFormat(Qt::PlainText);
    m_pError->setWordWrap(true);

    auto* pPathRow = new QHBoxLayout;
    pPathRow->addWidget(m_pPath);
    pPathRow->addWidget(m_pBrowse);
    auto* pForm = new QFormLayout;
    pForm->addRow(tr("Name:"), m_pName);
    pForm->addRow(tr("Create in:"), pPathRow);
    pForm->addRow(QString(), m_pDefault);
    pForm->addRow(m_pProjectLabel, m_pProjects);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pDescription);
    pLayout->addSpacing(12);
    pLayout->addLayout(pForm);
    pLayout->addStretch();
    pLayout->addWidget(m_pError);
    // Hides the project row and fills the error line for the first time: the name is still empty,
    // which is an error already.
    setForceSubProject(false);

    connect(m_pName, &QLineEdit::textChanged, this, &ProjectIntroPage::onChanged);
    connect(m_pPath, &QLineEdit::textChanged, this, &ProjectIntroPage::onChanged);
    connect(m_pBrowse, &QPushButton::clicked, this, &ProjectIntroPage::onBrowse);
    connect(m_pProjects, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ProjectIntroPage::onProjectChanged);
}

QString ProjectIntroPage::description() const
{
    return m_pDescription->text();
}

void ProjectIntroPage::setDescription(const QString& in_cDescription)
{
    m_pDescription->setText(in_cDescription);
}

QString ProjectIntroPage::projectName() const
{
    return m_pName->text();
}

void ProjectIntroPage::setProjectName(const QString& in_cName)
{
    m_pName->setText(in_cName);
    // Selected, so that the user's first key replaces the suggested name.
    m_pName->selectAll();
}

QString ProjectIntroPage::path() const
{
    // The field shows native separators, as setPath() writes them; callers get forward slashes
    // without surrounding blanks.
    return QDir::fromNativeSeparators(m_pPath->text().trimmed());
}

void ProjectIntroPage::setPath(const QString& in_cPath)
{
    m_pPath->setText(QDir::toNativeSeparators(in_cPath));
}

bool ProjectIntroPage::useAsDefaultPath() const
{
    return m_pDefault->isChecked();
}

void ProjectIntroPage::setUseAsDefaultPath(bool in_bUse)
{
    m_pDefault->setChecked(in_bUse);
}

bool ProjectIntroPage::forceSubProject() const
{
    return m_bForceSubProject;
}

void ProjectIntroPage::setForceSubProject(bool in_bForce)
{
    m_bForceSubProject = in_bForce;
    m_pProjectLabel->setVisible(in_bForce);
    m_pProjects->setVisible(in_bForce);
    onChanged();
}

// Filling the emptied box selects its first entry, so onProjectChanged() can run here with the
// folders set earlier. The closing onChanged() covers an index that stays the same, such as -1
// when both lists are empty.
void ProjectIntroPage::setProjectList(const QStringList& in_cNames)
{
    m_pProjects->clear();
    m_pProjects->addItems(in_cNames);
    onChanged();
}

// Folder i belongs to entry i of the project list. The current choice is applied again, so the
// folders may be set after the names; this overwrites a path typed before.
void ProjectIntroPage::setProjectDirectories(const QStringList& in_cFolders)
{
    m_cDirectories = in_cFolders;
    onProjectChanged(projectIndex());
}

int ProjectIntroPage::projectIndex() const
{
    return m_pProjects->currentIndex();
}

// Selecting the current index again emits no signal and leaves the path alone.
void ProjectIntroPage::setProjectIndex(int in_nIndex)
{
    m_pProjects->setCurrentIndex(in_nIndex);
}

// The first failing check gives the message. The order matters: the later checks can count on a
// name and a location that are not empty.
QString ProjectIntroPage::errorText() const
{
    const QString cName = projectName();
    if (cName.isEmpty())
        return tr("Name is empty.");
    // Refuses separators and wildcards, names made only of dots, and a blank at either end:
    // "my.app" passes, while "..", "a/b" and "app " fail.
    static const QRegularExpression s_cInvalid(QStringLiteral("[\\\\/:*?\"<>|]|^\\.+$|^\\s|\\s$"));
    if (s_cInvalid.match(cName).hasMatch())
        return tr("Name \"%1\" is not a valid name for a project folder.").arg(cName);
    if (path().isEmpty())
        return tr("The location is empty.");
    if (m_bForceSubProject && projectIndex() < 0)
        return tr("No project to add to.");
    // With location "/work" and name "demo" this looks for "/work/demo", be it a file or a folder.
    // A sub-project skips the test, so only the wizard's own check can refuse an existing folder.
    if (!m_bForceSubProject && QFileInfo::exists(QDir(path()).filePath(cName)))
        return tr("The project already exists.");
    return m_cNameCheck ? m_cNameCheck(cName, path()) : QString();
}

void ProjectIntroPage::setNameCheck(std::function<QString(const QString&, const QString&)> in_cCheck)
{
    m_cNameCheck = std::move(in_cCheck);
    onChanged();
}

bool ProjectIntroPage::isComplete() const
{
    return errorText().isEmpty();
}

void ProjectIntroPage::onBrowse()
{
    const QString cFolder = QFileDialog::getExistingDirectory(this, tr("Choose the Location"), path(),
                                                              QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty string, and the path stays as it was.
    if (!cFolder.isEmpty())
        setPath(cFolder);
}

// An index of -1, or one beyond the folders, keeps the path. onChanged() is still called directly,
// because setPath() emits nothing when the text is equal and the index itself counts in
// errorText().
void ProjectIntroPage::onProjectChanged(int in_nIndex)
{
    if (in_nIndex >= 0 && in_nIndex < m_cDirectories.size())
        setPath(m_cDirectories.at(in_nIndex));
    onChanged();
}

void ProjectIntroPage::onChanged()
{
    m_pError->setText(errorText());
    emit completeChanged();
}

} // namespace Utils
