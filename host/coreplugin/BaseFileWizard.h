#pragma once

#include "utils/Wizard.h"

#include <QList>
#include <QVariantMap>

namespace Core {

class BaseFileWizardFactory;

// The dialog of a file or project wizard; pages that extensions add come after the wizard's own.
class BaseFileWizard : public Utils::Wizard
{
    Q_OBJECT

public:
    BaseFileWizard(const BaseFileWizardFactory* in_pFactory, const QVariantMap& in_cExtraValues,
                   QWidget* in_pParent = nullptr);
    ~BaseFileWizard() override;

    // Null once the factory was deleted.
    const BaseFileWizardFactory* factory() const;
    const QVariantMap& extraValues() const { return m_cExtraValues; }

    // Appends the page after the wizard's own pages; the wizard owns it.
    void addExtensionPage(QWizardPage* in_pPage);
    const QList<QWizardPage*>& extensionPages() const { return m_cExtensionPages; }

private:
    void takeExtensionPages(const BaseFileWizardFactory* in_pFactory);

    class Guard;
    Guard* m_pFactory;
    QVariantMap m_cExtraValues;
    QList<QWizardPage*> m_cExtensionPages;
};

} // namespace Core
