#pragma once

#include "coreplugin/Id.h"

#include "utils/FileName.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

namespace ProjectExplorer {

// What a project is built and run with: a named set of values (tool chain, device type, sys root, ...)
// under kit information ids. A registered kit reports its changes through the kit manager.
class Kit
{
public:
    explicit Kit(Core::Id in_cId = Core::Id());
    // A kit as toMap stored it.
    explicit Kit(const QVariantMap& in_cData);

    Core::Id id() const;
    bool isValid() const;
    QString displayName() const;
    QString unexpandedDisplayName() const;
    void setUnexpandedDisplayName(const QString& in_cName);
    bool isAutoDetected() const;
    void setAutoDetected(bool in_bAutoDetected);
    bool isSdkProvided() const;
    void setSdkProvided(bool in_bSdkProvided);
    Utils::FileName iconPath() const;
    void setIconPath(const Utils::FileName& in_cPath);
    QIcon icon() const;

    QVariant value(Core::Id in_cKey, const QVariant& in_cDefault = QVariant()) const;
    bool hasValue(Core::Id in_cKey) const;
    void setValue(Core::Id in_cKey, const QVariant& in_cValue);
    void removeKey(Core::Id in_cKey);

    // Makes the values the kit has now sticky: the user cannot change them.
    void makeSticky();
    bool isSticky(Core::Id in_cKey) const;

    QVariantMap toMap() const;

    // Differs between kits and after each change of a kit (a copy keeps it, with the same values).
    quint64 revision() const;

private:
    void changed();

    Core::Id m_cId;
    QString m_cDisplayName;
    bool m_bAutoDetected = false;
    bool m_bSdkProvided = false;
    Utils::FileName m_cIconPath;
    QHash<Core::Id, QVariant> m_cData;
    QSet<Core::Id> m_cSticky;
    quint64 m_nRevision;
};

} // namespace ProjectExplorer
