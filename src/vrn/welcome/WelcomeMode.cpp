#include "vrn/welcome/WelcomeMode.h"

#include "coreplugin/Context.h"
#include "vrn/welcome/ProjectsPane.h"
#include "vrn/welcome/WelcomeScreen.h"

#include <QCoreApplication>

namespace Morvanth::Vrn::Welcome {

WelcomeMode::WelcomeMode(QObject* in_pParent) : Core::IMode(in_pParent)
{
    setContext(Core::Context(Core::Id("Zelk.WelcomeMode")));
    setDisplayName(QCoreApplication::translate("Morvanth::Vrn::Welcome::WelcomeScreen", "Home"));
    setPriority(101);
    setId(Core::Id("Welcome"));
    QIcon cIcon;
    cIcon.addFile(QStringLiteral(":/morvanth/vrn/welcome/res/welcome32.png"));
    cIcon.addFile(QStringLiteral(":/morvanth/vrn/welcome/res/welcome64.png"));
    cIcon.addFile(QStringLiteral(":/morvanth/vrn/welcome/res/welcome128.png"));
    setIcon(cIcon);
    m_pScreen = new WelcomeScreen(nullptr);
    setWidget(m_pScreen);
}

WelcomeMode::~WelcomeMode()
{
    delete m_pScreen;
}

ProjectsPane* WelcomeMode::projectsPane() const
{
    auto* pScreen = qobject_cast<WelcomeScreen*>(m_pScreen.data());
    return pScreen ? qobject_cast<ProjectsPane*>(pScreen->currentPage()) : nullptr;
}

void WelcomeMode::refresh(bool in_bSdks)
{
    if (ProjectsPane* pPane = projectsPane())
        pPane->refresh(in_bSdks);
}

void WelcomeMode::updateAwards()
{
    if (ProjectsPane* pPane = projectsPane())
        pPane->updateAwards();
}

void WelcomeMode::updateSdks()
{
    if (ProjectsPane* pPane = projectsPane())
        pPane->updateSdks();
}

} // namespace Morvanth::Vrn::Welcome
