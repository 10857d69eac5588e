#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;

namespace Morvanth::Vrn::Projects {

namespace Ui {
class MessageDialog;
}

// The findings of a load or check in three sections: critical errors, warnings and advisories, general
// information (texts[0], [1], [2], rich text). A section whose text is empty is not shown.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(QWidget* in_pParent, const QString& in_cTitle, const QString in_cTexts[3]);
    ~MessageDialog() override;

private:
    static void setSection(QLabel* in_pIcon, QLabel* in_pTitle, QTextEdit* in_pText, const QString& in_cText);

    Ui::MessageDialog* m_pForm;
};

} // namespace Morvanth::Vrn::Projects
