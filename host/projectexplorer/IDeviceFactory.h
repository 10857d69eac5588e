#pragma once

#include "projectexplorer/IDevice.h"

#include <QList>
#include <QObject>

#include <functional>

namespace ProjectExplorer {

// Makes and restores the devices of one device type. A factory registers itself when constructed and
// leaves the list when destroyed.
class IDeviceFactory : public QObject
{
    Q_OBJECT

public:
    ~IDeviceFactory() override;

    static const QList<IDeviceFactory*> allDeviceFactories();
    static IDeviceFactory* find(Core::Id in_cType);

    Core::Id deviceType() const;
    QString displayName() const;
    bool canCreate() const;

    // A new device the user describes; null when the user cancels or the type makes none this way.
    virtual IDevice::Ptr create() const;
    // By default: the map's device type is the factory's.
    virtual bool canRestore(const QVariantMap& in_cMap) const;
    // A device read from the map: by default a blank device from the construction function, then its
    // fromMap; null without a construction function.
    virtual IDevice::Ptr restore(const QVariantMap& in_cMap) const;

protected:
    explicit IDeviceFactory(Core::Id in_cType);

    void setDisplayName(const QString& in_cName);
    void setCanCreate(bool in_bCanCreate);
    void setConstructionFunction(const std::function<IDevice::Ptr()>& in_cConstructor);

private:
    Core::Id m_cType;
    QString m_cDisplayName;
    bool m_bCanCreate = false;
    std::function<IDevice::Ptr()> m_cConstructor;
};

} // namespace ProjectExplorer
