/*
 * Sets up a wizard dialog that collects the pages of the wizard extensions while it is constructed
 * and holds them until they are added. It refers to its factory through a guarded pointer, so
 * factory() can still be asked after the factory is gone. The dialog becomes the parent of the
 * collected pages.
 */
#include "coreplugin/BaseFileWizard.h"

#include "coreplugin/BaseFileWizardFactory.h"
#include "coreplugin/IFileWizardExtension.h"

#include <QPointer>
#include <QWizardPage>

namespace Core {

class BaseFileWizard::Guard
{
public:
    QPointer<const BaseFileWizardFactory> pFactory;
};

BaseFileWizard::BaseFileWizard(const BaseFileWizardFactory* in_pFactory, const QVariantMap& in_cExtraValues,
                               QWidget* in_pParent)
    : Utils::Wizard(in_pParent), m_pFactory(new Guard{in_pFactory}), m_cExtraValues(in_cExtraValues)
{
    setOption(QWizard::NoCancelButton, false);
    setOption(QWizard::NoDefaultButton, false);
    takeExtensionPages(in_pFactory);
}

// The extensions' pages wait, hidden, until the factory adds them after its own.
void BaseFileWizard::takeExtensionPages(const BaseFileWizardFactory* in_pFactory)
{
    for (IFileWizardExtension* pExtension : IFileWizardExtension::allExtensions()) {
        for (QWizardPage* pPage : pExtension->extensionPages(in_pFactory)) {
            // With the wizard as parent, a page that is never added is still deleted together with
            // the wizard.
            pPage->setParent(this);
            pPage->hide();
            m_cExtensionPages.append(pPage);
        }
    }
}

BaseFileWizard::~BaseFileWizard()
{
    delete m_pFactory;
}

const BaseFileWizardFactory* BaseFileWizard::factory() const
{
    return m_pFactory->pFactory.data();
}

void BaseFileWizard::addExtensionPage(QWizardPage* in_pPage)
{
    m_cExtensionPages.append(in_pPage);
    addPage(in_pPage);
}

} // namespace Core
