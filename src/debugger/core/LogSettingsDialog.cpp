/*
 * Shows a log file's name, size limit and policies in a form and hands them back through getters.
 * The setters fill the widgets and the getters read them again, so the form holds most of the
 * state. The size limit is the exception: its bytes and shown text are remembered beside it.
 */
#include "debugger/core/LogSettingsDialog.h"

#include "ui_logsettingsdialog.h"

#include <QFileDialog>

namespace Morvanth::Debugger {

namespace {

constexpr quint64 kMegabyte = 1000000;

QString withBackslashes(QString in_cText)
{
    return in_cText.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

LogSettingsDialog::LogSettingsDialog(QWidget* in_pParent) : QDialog(in_pParent), m_pForm(new Ui::LogSettingsDialog)
{
    m_pForm->setupUi(this);
    connect(m_pForm->pushButton_browse, &QPushButton::clicked, this, &LogSettingsDialog::onBrowseClicked);
}

LogSettingsDialog::~LogSettingsDialog()
{
    // The form object is no QObject child and has to be deleted here; the widgets it points to
    // belong to the dialog.
    delete m_pForm;
}

void LogSettingsDialog::setFileName(const QString& in_cFileName)
{
    m_pForm->lineEdit->setText(withBackslashes(in_cFileName));
}

QString LogSettingsDialog::fileName() const
{
    return m_pForm->lineEdit->text().replace(QLatin1Char('\\'), QLatin1Char('/'));
}

void LogSettingsDialog::setSizeLimit(quint64 in_nBytes)
{
    m_nSizeLimit = in_nBytes;
    m_cSizeText = QString::number(in_nBytes / kMegabyte);
    m_pForm->lineEdit_size->setText(m_cSizeText);
}

quint64 LogSettingsDialog::sizeLimit() const
{
    const QString text = m_pForm->lineEdit_size->text();
    // Keeps the bytes that the division dropped: a limit of 1500000 is shown as "1" and comes back
    // as 1500000 while the text stays "1". Typing "2" gives 2000000.
    if (text == m_cSizeText)
        return m_nSizeLimit;
    bool ok = false;
    const quint64 megabytes = text.toULongLong(&ok, 10);
    return ok ? megabytes * kMegabyte : 0;
}

void LogSettingsDialog::setSessionMode(int in_nMode)
{
    checkOne(sessionButtons(), in_nMode);
}

int LogSettingsDialog::sessionMode() const
{
    return checkedIndex(sessionButtons());
}

void LogSettingsDialog::setOverflowMode(int in_nMode)
{
    checkOne(overflowButtons(), in_nMode);
}

int LogSettingsDialog::overflowMode() const
{
    return checkedIndex(overflowButtons());
}

void LogSettingsDialog::onBrowseClicked()
{
    const QString chosen =
        QFileDialog::getSaveFileName(this, tr("Log Filename"), m_pForm->lineEdit->text(),
                                     tr("Log Files (*.log);; All Files (*.*)"), nullptr,
                                     QFileDialog::DontUseNativeDialog);
    // A cancelled file dialog returns an empty string, which leaves the field as it was.
    if (!chosen.isEmpty())
        m_pForm->lineEdit->setText(withBackslashes(chosen));
}

// An exclusive group cannot uncheck its checked button, so it stops being exclusive meanwhile.
void LogSettingsDialog::checkOne(const QList<QAbstractButton*>& in_cButtons, int in_nIndex)
{
    // The list must not be empty and its buttons must share one group, because the group is taken
    // from the first button.
    QButtonGroup* group = in_cButtons.first()->group();
    group->setExclusive(false);
    for (int i = 0; i < in_cButtons.size(); ++i)
        in_cButtons[i]->setChecked(i == in_nIndex);
    group->setExclusive(true);
}

// The number of buttons when none is checked.
int LogSettingsDialog::checkedIndex(const QList<QAbstractButton*>& in_cButtons)
{
    int i = 0;
    while (i < in_cButtons.size() && !in_cButtons[i]->isChecked())
        ++i;
    return i;
}

QList<QAbstractButton*> LogSettingsDialog::sessionButtons() const
{
    return {m_pForm->radioButton_session_new, m_pForm->radioButton_session_clear,
            m_pForm->radioButton_session_append};
}

QList<QAbstractButton*> LogSettingsDialog::overflowButtons() const
{
    return {m_pForm->radioButton_limit_create, m_pForm->radioButton_limit_discard};
}

} // namespace Morvanth::Debugger
