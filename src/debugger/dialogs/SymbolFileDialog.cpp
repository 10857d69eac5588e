/*
 * Builds a small form that collects one file path and one core name, and keeps OK in step with the
 * path in the field. A change of the text, whether typed, browsed or set by a caller, runs
 * onSymbolFileChanged, which sets the OK button and the reason line and then has fitHeight make
 * room for them. Paths pass through Platform in both directions: the field holds the display form,
 * while the file test, the browse start and symbolFile() use the form converted back.
 * setSymbolFile also moves the browse folder, so a setDirectory call that is to last must come
 * after it.
 */
#include "debugger/dialogs/SymbolFileDialog.h"

#include "platform/NativePath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace Morvanth::Debugger {

SymbolFileDialog::SymbolFileDialog(QWidget* in_pParent)
    : QDialog(in_pParent), m_pSymbolFile(new QLineEdit(this)), m_pCoreName(new QComboBox(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_pReason(new QLabel(this))
{
    setWindowTitle(tr("Select Symbol File"));
    m_pSymbolFile->setObjectName(QStringLiteral("lineEditSymbolFile"));
    m_pCoreName->setObjectName(QStringLiteral("comboBoxCoreName"));
    m_pCoreName->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto pBrowse = new QPushButton(tr("..."), this);
    pBrowse->setObjectName(QStringLiteral("pushButtonSymbolFile"));
    pBrowse->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    pBrowse->setMaximumWidth(25);
    m_pButtons->setObjectName(QStringLiteral("buttonBox"));
    m_pButtons->setMaximumWidth(200);
    auto pFileLabel = new QLabel(tr("Symbol File:"), this);
    pFileLabel->setObjectName(QStringLiteral("labelSymbolFile"));
    auto pCoreLabel = new QLabel(tr("Core Name:"), this);
    pCoreLabel->setObjectName(QStringLiteral("labelCoreName"));

    auto pLayout = new QVBoxLayout(this);
    auto pFileRow = new QHBoxLayout;
    pFileRow->addWidget(pFileLabel);
    pFileRow->addWidget(m_pSymbolFile);
    pFileRow->addWidget(pBrowse);
    auto pCoreRow = new QHBoxLayout;
    pCoreRow->addWidget(pCoreLabel);
    pCoreRow->addWidget(m_pCoreName);
    pCoreRow->addWidget(m_pButtons);
    pLayout->addLayout(pFileRow);
    pLayout->addLayout(pCoreRow);
    m_pReason->setObjectName(QStringLiteral("labelReason"));
    m_pReason->setTextFormat(Qt::PlainText);
    m_pReason->setWordWrap(true);
    pLayout->addWidget(m_pReason);
    // Takes up the spare height, so that the rows stay together at the top when the dialog is made
    // taller.
    pLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    setTabOrder(m_pSymbolFile, pBrowse);
    setTabOrder(pBrowse, m_pCoreName);
    resize(400, 72);

    connect(pBrowse, &QPushButton::clicked, this, &SymbolFileDialog::onBrowseClicked);
    connect(m_pSymbolFile, &QLineEdit::textChanged, this, &SymbolFileDialog::onSymbolFileChanged);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The new field is empty and has sent no textChanged, so this call sets the first state: OK
    // disabled and the reason shown.
    onSymbolFileChanged(m_pSymbolFile->text());
}

void SymbolFileDialog::setDirectory(const QString& in_cFolder)
{
    m_cDirectory = in_cFolder;
}

void SymbolFileDialog::setSymbolFile(const QString& in_cPath)
{
    m_pSymbolFile->setText(Platform::displayPath(in_cPath));
    // Everything before the last separator: "/work/app/program.elf" gives "/work/app", but
    // "/work/app" gives "/work".
    m_cDirectory = QFileInfo(in_cPath).absolutePath();
}

void SymbolFileDialog::setCores(const std::vector<std::string>& in_cNames, const std::string& in_cCurrent)
{
    for (const std::string& cName : in_cNames)
        m_pCoreName->addItem(QString::fromStdString(cName));
    // findText gives -1 when no name matches. The selection then stays as it is, which after
    // filling an empty box is the first name.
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
    // A path already in the field wins over m_cDirectory as the place to start.
    const QString cStart = m_pSymbolFile->text().isEmpty() ? m_cDirectory : symbolFile();
    const QString cPath = QFileDialog::getOpenFileName(this, tr("Select Symbol File"), cStart,
                                                       tr("Symbols (*.elf);; All Files (*.*)"));
    // Cancelling gives an empty string, and the field keeps its text.
    if (!cPath.isEmpty())
        setSymbolFile(cPath);
}

// The field shows the user's form of the path; the test reads it back in the form files are opened with. While
// OK is not offered, the line below says why.
void SymbolFileDialog::onSymbolFileChanged(const QString& in_cText)
{
    const QFileInfo cInfo(Platform::fromDisplayPath(in_cText));
    QString cReason;
    if (in_cText.isEmpty())
        cReason = tr("Enter the path of a symbol file.");
    else if (cInfo.suffix().isEmpty())
        cReason = tr("The file name has no suffix (a symbol file is named like \"program.elf\").");
    else if (!cInfo.exists())
        cReason = tr("The file \"%1\" does not exist.").arg(in_cText);
    // An empty reason is the one sign that the path passed the tests, so a new test only has to
    // set cReason.
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(cReason.isEmpty());
    m_pReason->setText(cReason);
    // A hidden label takes no room in the layout, so this has to come before fitHeight measures.
    m_pReason->setVisible(!cReason.isEmpty());
    fitHeight();
}

// A reason wrapped over more lines than the dialog has room for makes it taller, never clipped.
void SymbolFileDialog::fitHeight()
{
    QLayout* pLayout = layout();
    // Has the layout take in a changed text or visibility first; the heights read below could
    // otherwise be those from before the change.
    pLayout->activate();
    const int nNeeded = pLayout->hasHeightForWidth() ? pLayout->totalHeightForWidth(width())
                                                     : pLayout->totalMinimumSize().height();
    // The minimum follows the need both ways, but the dialog itself only grows. At 72 high with 96
    // needed it becomes 96; when the need falls back to 72 the minimum drops and the height stays
    // 96.
    setMinimumHeight(qMax(pLayout->totalMinimumSize().height(), nNeeded));
    if (height() < nNeeded)
        resize(width(), nNeeded);
}

void SymbolFileDialog::resizeEvent(QResizeEvent* in_pEvent)
{
    QDialog::resizeEvent(in_pEvent);
    // Wrapping depends on the width alone. Skipping changes of height also keeps the resize in
    // fitHeight, which leaves the width as it is, from calling fitHeight again.
    if (in_pEvent->size().width() != in_pEvent->oldSize().width())
        fitHeight();
}

} // namespace Morvanth::Debugger
