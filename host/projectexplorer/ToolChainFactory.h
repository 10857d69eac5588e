#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace ProjectExplorer {

class ToolChain;

// Detects, creates and restores the tool chains of one type. A factory registers itself when constructed
// and leaves the list when destroyed.
class ToolChainFactory
{
public:
    ToolChainFactory();
    virtual ~ToolChainFactory();

    static const QList<ToolChainFactory*> allToolChainFactories();

    QString displayName() const;
    Core::Id supportedToolChainType() const;
    QList<Core::Id> supportedLanguages() const;

    // New tool chains found on the machine that are not among those known already.
    virtual QList<ToolChain*> autoDetect(const QList<ToolChain*>& in_cAlreadyKnown);
    virtual bool canCreate();
    virtual ToolChain* create(Core::Id in_cLanguage);
    // By default: the map's type is the factory's.
    virtual bool canRestore(const QVariantMap& in_cMap);
    virtual ToolChain* restore(const QVariantMap& in_cMap);

    static QByteArray idFromMap(const QVariantMap& in_cMap);
    static Core::Id typeIdFromMap(const QVariantMap& in_cMap);

protected:
    void setDisplayName(const QString& in_cName);
    void setSupportedToolChainType(Core::Id in_cType);
    void setSupportedLanguages(const QList<Core::Id>& in_cLanguages);

private:
    QString m_cDisplayName;
    Core::Id m_cType;
    QList<Core::Id> m_cLanguages;
};

} // namespace ProjectExplorer
