/*
 * Shows up to three texts in one dialog: the constructor passes each to setSection, which fills
 * the section's text box or hides its icon, title and box together.
 */
#include "vrn/projects/MessageDialog.h"

#include "ui_messagedialog.h"

namespace Morvanth::Vrn::Projects {

MessageDialog::MessageDialog(QWidget* in_pParent, const QString& in_cTitle, const QString in_cTexts[3])
    : QDialog(in_pParent), m_pForm(new Ui::MessageDialog)
{
    m_pForm->setupUi(this);
    setWindowTitle(in_cTitle);
    setSection(m_pForm->label_errorIcon, m_pForm->label_errorTitle, m_pForm->textEdit_error, in_cTexts[0]);
    setSection(m_pForm->label_warningIcon, m_pForm->label_warningTitle, m_pForm->textEdit_warning, in_cTexts[1]);
    setSection(m_pForm->label_infoIcon, m_pForm->label_infoTitle, m_pForm->textEdit_info, in_cTexts[2]);
}

MessageDialog::~MessageDialog()
{
    delete m_pForm;
}

void MessageDialog::setSection(QLabel* in_pIcon, QLabel* in_pTitle, QTextEdit* in_pText, const QString& in_cText)
{
    if (!in_cText.isEmpty()) {
        in_pText->setText(in_cText);
        return;
    }
    // Hidden widgets take no room in a layout, so the sections that remain close up without a gap
    // or a stray title.
    in_pIcon->hide();
    in_pTitle->hide();
    in_pText->hide();
}

} // namespace Morvanth::Vrn::Projects
