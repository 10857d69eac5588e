/*
 * Carries a wizard request's settings as one value: the constructor copies them in, and the
 * getters only read them.
 */
#pragma once

#include "coreplugin/Id.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

namespace Core {

// What the host hands a wizard's dialog: the default folder, the platform and the flags of the request.
class WizardDialogParameters
{
public:
    // Each enumerator needs a bit of its own, so that several fit into one DialogParameterFlags
    // value.
    enum DialogParameterEnum { ForceCapitalLetterForFileName = 0x01 };
    Q_DECLARE_FLAGS(DialogParameterFlags, DialogParameterEnum)

    WizardDialogParameters(const QString& in_cDefaultPath, Id in_cPlatform, const QSet<Id>& in_cRequiredFeatures,
                           DialogParameterFlags in_nFlags, const QVariantMap& in_cExtraValues)
        : m_cDefaultPath(in_cDefaultPath), m_cSelectedPlatform(in_cPlatform), m_cRequiredFeatures(in_cRequiredFeatures),
          m_nParameterFlags(in_nFlags), m_cExtraValues(in_cExtraValues)
    {
    }

    // The getters that return a reference point into this object; a caller that outlives it must
    // take a copy.
    const QString& defaultPath() const { return m_cDefaultPath; }
    Id selectedPlatform() const { return m_cSelectedPlatform; }
    const QSet<Id>& requiredFeatures() const { return m_cRequiredFeatures; }
    DialogParameterFlags flags() const { return m_nParameterFlags; }
    const QVariantMap& extraValues() const { return m_cExtraValues; }

private:
    QString m_cDefaultPath;
    Id m_cSelectedPlatform;
    QSet<Id> m_cRequiredFeatures;
    DialogParameterFlags m_nParameterFlags;
    QVariantMap m_cExtraValues;
};

} // namespace Core

// Lets enumerators be joined with | into DialogParameterFlags instead of a plain int. It stands
// outside the namespace, hence the full name.
Q_DECLARE_OPERATORS_FOR_FLAGS(Core::WizardDialogParameters::DialogParameterFlags)
