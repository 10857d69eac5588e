#pragma once

#include "coreplugin/IMode.h"

#include <QPointer>
#include <QStringList>

namespace Morvanth::Vrn::Welcome {

class ProjectsPane;

// The IDE's home page as the mode "Welcome"; it owns its screen.
class WelcomeMode : public Core::IMode
{
    Q_OBJECT

public:
    explicit WelcomeMode(QObject* in_pParent = nullptr);
    ~WelcomeMode() override;

    // The embedded pictures that the mode and its home page show from the start.
    static QStringList pictures();

    // Each passes on to the projects pane; nothing happens once the screen is gone.
    void refresh(bool in_bSdks = true);
    void updateAwards();
    void updateSdks();

private:
    ProjectsPane* projectsPane() const;

    QPointer<QWidget> m_pScreen;
};

} // namespace Morvanth::Vrn::Welcome
