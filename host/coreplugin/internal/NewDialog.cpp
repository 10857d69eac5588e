/*
 * Presents wizard factories as a two-level tree and reports the selected one. setWizardFactories
 * builds the tree and a hash from wizard items to factories; headings are not in that hash.
 * currentWizard() looks the current item up there, and the description, the Choose... button and
 * the activation of an item all depend on its result. The factories are held through QPointer, so
 * the dialog does not own them.
 */
#include "coreplugin/internal/NewDialog.h"

#include "coreplugin/IWizardFactory.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMap>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Core {
namespace Internal {

NewDialog::NewDialog(QWidget* in_pParent)
    : QDialog(in_pParent), m_pTree(new QTreeWidget), m_pDescription(new QTextBrowser),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Cancel)),
      m_pChoose(m_pButtons->addButton(tr("&Choose..."), QDialogButtonBox::AcceptRole))
{
    setObjectName(QStringLiteral("NewDialog"));
    m_pTree->setObjectName(QStringLiteral("wizardTree"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(false);
    m_pDescription->setObjectName(QStringLiteral("descriptionBrowser"));
    m_pDescription->setOpenLinks(false);
    m_pChoose->setEnabled(false);
    auto* pLists = new QHBoxLayout;
    pLists->addWidget(m_pTree, 1);
    pLists->addWidget(m_pDescription, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pLists);
    pLayout->addWidget(m_pButtons);
    resize(760, 480);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &NewDialog::onCurrentItemChanged);
    // A heading can be activated too; currentWizard() is null for it and the dialog stays open.
    connect(m_pTree, &QTreeWidget::itemActivated, this, [this] {
        if (currentWizard())
            accept();
    });
}

void NewDialog::setWizardFactories(const QList<IWizardFactory*>& in_cFactories)
{
    QList<IWizardFactory*> cSorted = in_cFactories;
    // Sorting by category first makes the loop below create the headings in category order.
    // Factories equal in both keys keep the order they were given in.
    std::stable_sort(cSorted.begin(), cSorted.end(), [](const IWizardFactory* in_pA, const IWizardFactory* in_pB) {
        if (in_pA->category() != in_pB->category())
            return in_pA->category() < in_pB->category();
        return in_pA->displayName() < in_pB->displayName();
    });
    m_pTree->clear();
    m_cFactories.clear();
    QMap<QString, QTreeWidgetItem*> cHeadings;
    for (IWizardFactory* pFactory : qAsConst(cSorted)) {
        // Headings are found by category(), not by the text shown, so the first factory of a
        // category in sorted order decides the heading's text.
        QTreeWidgetItem*& pHeading = cHeadings[pFactory->category()];
        if (!pHeading) {
            pHeading = new QTreeWidgetItem(m_pTree, {pFactory->displayCategory()});
            // Without Qt::ItemIsSelectable a heading cannot be selected like a wizard.
            pHeading->setFlags(Qt::ItemIsEnabled);
            QFont cFont = pHeading->font(0);
            cFont.setBold(true);
            pHeading->setFont(0, cFont);
        }
        auto* pItem = new QTreeWidgetItem(pHeading, {pFactory->displayName()});
        pItem->setIcon(0, pFactory->icon());
        m_cFactories.insert(pItem, pFactory);
    }
    m_pTree->expandAll();
    // Making the first wizard current also fills the description and enables Choose..., through
    // onCurrentItemChanged. With no factories there is nothing to select.
    if (!cSorted.isEmpty())
        m_pTree->setCurrentItem(m_cFactories.key(cSorted.first()));
}

IWizardFactory* NewDialog::currentWizard() const
{
    // A heading or a missing current item is not a key of the hash, so value() gives a null
    // QPointer.
    return m_cFactories.value(m_pTree->currentItem()).data();
}

void NewDialog::onCurrentItemChanged(QTreeWidgetItem*)
{
    IWizardFactory* pFactory = currentWizard();
    // Descriptions are rich text whose line breaks are meant as such.
    m_pDescription->setHtml(pFactory ? QString(pFactory->description()).replace(QLatin1Char('\n'), QLatin1String("<br/>"))
                                     : QString());
    m_pChoose->setEnabled(pFactory);
}

} // namespace Internal
} // namespace Core
