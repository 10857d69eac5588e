#include "coreplugin/BaseFileWizard.h"

#include "coreplugin/BaseFileWizardFactory.h"

#include <QPointer>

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
