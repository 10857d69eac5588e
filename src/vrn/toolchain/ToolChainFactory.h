#pragma once

#include "projectexplorer/ToolChainFactory.h"

#include <QCoreApplication>

namespace Morvanth {
namespace Vrn {

class ToolChain;

// Detects one tool chain per usable installed kit and restores saved ones.
class ToolChainFactory : public ProjectExplorer::ToolChainFactory
{
    Q_DECLARE_TR_FUNCTIONS(Morvanth::Vrn::ToolChainFactory)

public:
    ToolChainFactory();

    QList<ProjectExplorer::ToolChain*> autoDetect(const QList<ProjectExplorer::ToolChain*>& in_cAlreadyKnown) override;
    bool canCreate() override;
    ProjectExplorer::ToolChain* create(Core::Id in_cLanguage) override;
    bool canRestore(const QVariantMap& in_cMap) override;
    ProjectExplorer::ToolChain* restore(const QVariantMap& in_cMap) override;

    // New tool chains, one per usable kit in the kit model's order; the caller owns them.
    static QList<ToolChain*> detectToolChains();
};

} // namespace Vrn
} // namespace Morvanth
