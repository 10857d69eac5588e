#pragma once

#include "coreplugin/internal/TextOutputPane.h"

namespace Core {
namespace Internal {

// The General Messages pane: shows what MessageManager::write was given, also before the pane existed.
class MessageOutputPane : public TextOutputPane
{
    Q_OBJECT

public:
    explicit MessageOutputPane(QObject* in_pParent = nullptr);

    // Also forgets the messages that MessageManager keeps.
    void clearContents() override;
};

} // namespace Internal
} // namespace Core
