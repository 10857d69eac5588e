#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QTreeWidget;
class QDialogButtonBox;

namespace Morvanth::Vrn::Plugin {

// The product's header with its version and the tree of installed kits: each kit with its description and
// the kits it depends on, sorted by name. Kit templates are not listed yet.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* in_pParent);
    ~AboutDialog() override;

    QTreeWidget* treeWidget() const;
    QLabel* header() const;

private:
    struct Form;
    void buildForm();
    void fillTree();

    std::unique_ptr<Form> m_pForm;
};

} // namespace Morvanth::Vrn::Plugin
