#pragma once

#include "coreplugin/Id.h"

#include <QWidget>

namespace Core {

// The right side pane's place in a mode. The host has no right pane: the place stays empty and hidden.
class RightPanePlaceHolder : public QWidget
{
    Q_OBJECT

public:
    explicit RightPanePlaceHolder(Id in_cMode, QWidget* in_pParent = nullptr);

    Id mode() const;

private:
    Id m_cMode;
};

} // namespace Core
