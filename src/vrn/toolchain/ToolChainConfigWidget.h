#pragma once

#include <QWidget>

class QFormLayout;

namespace Morvanth {
namespace Vrn {

class ToolChain;

// The tool chain's page: the kit's description and folder.
class ToolChainConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ToolChainConfigWidget(ToolChain* in_pToolChain, QWidget* in_pParent = nullptr);

    ToolChain* toolChain() const { return m_pToolChain; }

private:
    ToolChain* m_pToolChain;
    QFormLayout* m_pLayout;
};

} // namespace Vrn
} // namespace Morvanth
