#pragma once

#include "coreplugin/Id.h"

#include <QObject>
#include <QVariantMap>

namespace ProjectExplorer {

class Project;
class Target;

// What targets, build, deploy and run configurations and build steps have in common: an id, and a display
// name that falls back to a default one. Stored as a map.
class ProjectConfiguration : public QObject
{
    Q_OBJECT

public:
    Core::Id id() const;
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    QString defaultDisplayName() const;
    void setDefaultDisplayName(const QString& in_cName);
    bool usesDefaultDisplayName() const;

    virtual bool isActive() const = 0;
    virtual Project* project() const = 0;

    virtual QVariantMap toMap() const;
    // False when the map is not one of this kind of configuration.
    virtual bool fromMap(const QVariantMap& in_cMap);

    static Core::Id idFromMap(const QVariantMap& in_cMap);

signals:
    void displayNameChanged();

protected:
    ProjectConfiguration(QObject* in_pParent, Core::Id in_cId);

private:
    Core::Id m_cId;
    QString m_cDisplayName;
    QString m_cDefaultDisplayName;
};

} // namespace ProjectExplorer
