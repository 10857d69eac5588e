#pragma once

#include "coreplugin/IOptionsPage.h"

#include <QPointer>

class QCheckBox;

namespace ProjectExplorer {

// Tools > Options > Build & Run > General: the project explorer's settings.
class ProjectExplorerSettingsPage : public Core::IOptionsPage
{
    Q_OBJECT

public:
    explicit ProjectExplorerSettingsPage(QObject* in_pParent = nullptr);

    QWidget* widget() override;
    void apply() override;
    void finish() override;

private:
    QPointer<QWidget> m_pWidget;
    QCheckBox* m_pSaveBeforeBuild = nullptr;
};

} // namespace ProjectExplorer
