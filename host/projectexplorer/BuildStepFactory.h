#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace ProjectExplorer {

class BuildStep;
class BuildStepList;

// Makes build steps of one kind for the step lists it supports. A factory registers itself when
// constructed and leaves the list when destroyed.
class BuildStepFactory
{
public:
    BuildStepFactory();
    virtual ~BuildStepFactory();

    static const QList<BuildStepFactory*> allBuildStepFactories();
    // The step restored by the first factory that knows the map's id and the list; null when none does.
    static BuildStep* restoreStep(BuildStepList* in_pParent, const QVariantMap& in_cMap);

    Core::Id stepId() const;
    QString displayName() const;
    bool isRepeatable() const;
    bool canHandle(BuildStepList* in_pParent) const;
    BuildStep* create(BuildStepList* in_pParent) const;
    BuildStep* restore(BuildStepList* in_pParent, const QVariantMap& in_cMap) const;

protected:
    template <class Step>
    void registerStep(Core::Id in_cId)
    {
        m_cStepId = in_cId;
        m_cCreator = [in_cId](BuildStepList* in_pList) -> BuildStep* { return new Step(in_pList, in_cId); };
    }

    void setSupportedStepList(Core::Id in_cId);
    void setSupportedStepLists(const QList<Core::Id>& in_cIds);
    void setSupportedProjectType(Core::Id in_cId);
    void setSupportedDeviceType(Core::Id in_cId);
    void setSupportedDeviceTypes(const QList<Core::Id>& in_cIds);
    void setRepeatable(bool in_bRepeatable);
    void setDisplayName(const QString& in_cName);

private:
    Core::Id m_cStepId;
    std::function<BuildStep*(BuildStepList*)> m_cCreator;
    QList<Core::Id> m_cStepLists;
    Core::Id m_cProjectType;
    QList<Core::Id> m_cDeviceTypes;
    bool m_bRepeatable = true;
    QString m_cDisplayName;
};

} // namespace ProjectExplorer
