#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace Core {

// A wizard that creates a project or files. Factories come from the registered creators: all of them are
// made on the first call of allWizardFactories after the creators changed, and the host owns them.
class IWizardFactory : public QObject
{
    Q_OBJECT

public:
    using FactoryCreator = std::function<QList<IWizardFactory*>()>;

    IWizardFactory();

    static void registerFactoryCreator(const FactoryCreator& in_cCreator);
    static QList<IWizardFactory*> allWizardFactories();
    // Deletes the factories made so far; the creators make new ones on the next allWizardFactories.
    static void clearWizardFactories();
    static bool isWizardRunning();

    Id id() const;
    void setId(Id in_cId);
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    QString description() const;
    void setDescription(const QString& in_cDescription);

    // Runs the wizard for the folder; no other wizard runs meanwhile.
    void runWizard(const QString& in_cPath, QWidget* in_pParent);

protected:
    virtual void runWizardImpl(const QString& in_cPath, QWidget* in_pParent) = 0;

private:
    Id m_cId;
    QString m_cDisplayName;
    QString m_cDescription;
};

} // namespace Core
