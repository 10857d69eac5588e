/*
 * Makes wizard factories from registered creators on demand and runs one wizard at a time. A
 * shared registry holds the creators, the factories made and a flag that says whether these are
 * current. Registering a creator or clearing resets the flag, and the next allWizardFactories
 * makes the whole set anew.
 */
#include "coreplugin/IWizardFactory.h"

namespace Core {

namespace {

struct Registry
{
    QList<IWizardFactory::FactoryCreator> cCreators;
    QList<IWizardFactory*> cFactories;
    // Cleared while a wizard ran: deleted when it ends.
    QList<IWizardFactory*> cRetired;
    bool bMade = false;
    bool bRunning = false;
};

Registry& registry()
{
    static Registry s_cRegistry;
    return s_cRegistry;
}

void dropFactories(Registry& io_cRegistry)
{
    // The running wizard's factory may be in this list and is still on the call stack, so during a
    // run the factories are only set aside.
    if (io_cRegistry.bRunning)
        io_cRegistry.cRetired.append(io_cRegistry.cFactories);
    else
        qDeleteAll(io_cRegistry.cFactories);
    io_cRegistry.cFactories.clear();
}

} // namespace

IWizardFactory::IWizardFactory() = default;

void IWizardFactory::registerFactoryCreator(const FactoryCreator& in_cCreator)
{
    registry().cCreators.append(in_cCreator);
    // The old factories stay until the next allWizardFactories, which replaces them all; pointers
    // from earlier calls must not be kept beyond it.
    registry().bMade = false;
}

QList<IWizardFactory*> IWizardFactory::allWizardFactories()
{
    Registry& cRegistry = registry();
    if (!cRegistry.bMade) {
        dropFactories(cRegistry);
        for (const FactoryCreator& cCreator : qAsConst(cRegistry.cCreators))
            cRegistry.cFactories.append(cCreator());
        cRegistry.bMade = true;
    }
    return cRegistry.cFactories;
}

void IWizardFactory::clearWizardFactories()
{
    Registry& cRegistry = registry();
    dropFactories(cRegistry);
    cRegistry.bMade = false;
}

bool IWizardFactory::isWizardRunning()
{
    return registry().bRunning;
}

void IWizardFactory::runWizard(const QString& in_cPath, QWidget* in_pParent, const QVariantMap& in_cExtraValues)
{
    // A wizard started from within another is ignored without notice.
    if (registry().bRunning)
        return;
    registry().bRunning = true;
    m_cExtraValues = in_cExtraValues;
    runWizardImpl(in_cPath, in_pParent);
    registry().bRunning = false;
    // This factory may be among the retired ones, so no member may be used from here on.
    qDeleteAll(registry().cRetired);
    registry().cRetired.clear();
}

Id IWizardFactory::id() const
{
    return m_cId;
}

void IWizardFactory::setId(Id in_cId)
{
    m_cId = in_cId;
}

QString IWizardFactory::displayName() const
{
    return m_cDisplayName;
}

void IWizardFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

QString IWizardFactory::description() const
{
    return m_cDescription;
}

void IWizardFactory::setDescription(const QString& in_cDescription)
{
    m_cDescription = in_cDescription;
}

} // namespace Core
