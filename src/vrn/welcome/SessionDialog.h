#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Morvanth::Vrn::Welcome {

// Asks for the name of a new, cloned or renamed session; "Switch To" accepts and asks to switch to it.
class SessionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SessionDialog(QWidget* in_pParent);
    ~SessionDialog() override;

    QString name() const;
    // Prefills the name, selected, so that typing replaces it.
    void setName(const QString& in_cName);
    bool switchRequested() const;
    // Without "Switch To" (a renamed session stays where it is).
    void hideSwitch();

public slots:
    void onSwitchClicked();

private:
    struct Form
    {
        QLabel* label = nullptr;
        QLineEdit* lineEdit = nullptr;
        QPushButton* pushButton_switch = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    };

    Form* m_pUi;
    bool m_bSwitch = false;
};

} // namespace Morvanth::Vrn::Welcome
