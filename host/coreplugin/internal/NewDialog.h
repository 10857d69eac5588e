#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

class QDialogButtonBox;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace Core {

class IWizardFactory;

namespace Internal {

// Lists wizards under their display categories (sorted by category, then by display name) with the chosen
// one's description; Choose... accepts the selected wizard.
class NewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewDialog(QWidget* in_pParent = nullptr);

    void setWizardFactories(const QList<IWizardFactory*>& in_cFactories);
    // Null when none is chosen or the chosen one was deleted meanwhile.
    IWizardFactory* currentWizard() const;

private:
    void onCurrentItemChanged(QTreeWidgetItem* in_pCurrent);

    QTreeWidget* m_pTree;
    QTextBrowser* m_pDescription;
    QDialogButtonBox* m_pButtons;
    QPushButton* m_pChoose;
    QHash<QTreeWidgetItem*, QPointer<IWizardFactory>> m_cFactories;
};

} // namespace Internal
} // namespace Core
