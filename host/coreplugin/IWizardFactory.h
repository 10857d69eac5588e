#pragma once

#include "coreplugin/Id.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantMap>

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
    enum WizardKind { FileWizard = 0x01, ProjectWizard = 0x02 };
    enum WizardFlag { PlatformIndependent = 0x01, ForceCapitalLetterForFileName = 0x02 };
    Q_DECLARE_FLAGS(WizardFlags, WizardFlag)

    IWizardFactory();

    static void registerFactoryCreator(const FactoryCreator& in_cCreator);
    static QList<IWizardFactory*> allWizardFactories();
    // Deletes the factories made so far (those of a running wizard when it ends); the creators make new ones
    // on the next allWizardFactories.
    static void clearWizardFactories();
    static bool isWizardRunning();

    Id id() const;
    void setId(Id in_cId);
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    QString description() const;
    void setDescription(const QString& in_cDescription);
    // The category sorts the wizards; the display category is the heading they are listed under.
    QString category() const { return m_cCategory; }
    void setCategory(const QString& in_cCategory) { m_cCategory = in_cCategory; }
    QString displayCategory() const { return m_cDisplayCategory; }
    void setDisplayCategory(const QString& in_cCategory) { m_cDisplayCategory = in_cCategory; }
    QIcon icon() const { return m_cIcon; }
    void setIcon(const QIcon& in_cIcon) { m_cIcon = in_cIcon; }
    WizardFlags flags() const { return m_nFlags; }
    void setFlags(WizardFlags in_nFlags) { m_nFlags = in_nFlags; }
    // A wizard with supported project types makes projects.
    QSet<Id> supportedProjectTypes() const { return m_cProjectTypes; }
    void setSupportedProjectTypes(const QSet<Id>& in_cTypes) { m_cProjectTypes = in_cTypes; }
    WizardKind kind() const { return m_cProjectTypes.isEmpty() ? FileWizard : ProjectWizard; }

    // Runs the wizard for the folder; no other wizard runs meanwhile. The extra values reach the dialog.
    void runWizard(const QString& in_cPath, QWidget* in_pParent, const QVariantMap& in_cExtraValues = QVariantMap());

protected:
    // The extra values of the run in progress.
    const QVariantMap& extraValues() const { return m_cExtraValues; }
    virtual void runWizardImpl(const QString& in_cPath, QWidget* in_pParent) = 0;

private:
    Id m_cId;
    QString m_cDisplayName;
    QString m_cDescription;
    QString m_cCategory;
    QString m_cDisplayCategory;
    QIcon m_cIcon;
    WizardFlags m_nFlags;
    QSet<Id> m_cProjectTypes;
    QVariantMap m_cExtraValues;
};

} // namespace Core

Q_DECLARE_OPERATORS_FOR_FLAGS(Core::IWizardFactory::WizardFlags)
