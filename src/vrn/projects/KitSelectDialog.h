#pragma once

#include <QDialog>

#include <string>

namespace Morvanth::Vrn::Projects {

namespace Ui {
class KitSelectDialog;
}

// Asks which installed kit a project of the workspace uses: the usable kits (of one kit group when a group
// identity is given), of a kit installed for x86 and another target only the other build. Reports the chosen
// kit's identity and whether the choice is to be saved in the project files.
class KitSelectDialog : public QDialog
{
    Q_OBJECT

public:
    KitSelectDialog(QWidget* in_pParent, const std::string& in_cGroup);
    ~KitSelectDialog() override;

    bool isEmpty() const;
    void setProjectName(const QString& in_cName);
    void setWarningVisible(bool in_bVisible);
    // The only kit listed, when no note asks the user to look first; else empty.
    std::string preselectedKit() const;
    std::string selectedKit() const;
    bool saveInProjectFiles() const;

private:
    void fillList(const std::string& in_cGroup);

    Ui::KitSelectDialog* m_pForm;
};

} // namespace Morvanth::Vrn::Projects
