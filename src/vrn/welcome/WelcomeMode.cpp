/*
 * Registers the home page with the host as a mode and forwards update requests to the projects
 * pane inside its screen. Each request looks the pane up afresh through projectsPane() instead of
 * keeping a pointer, so it becomes a no-op when the screen or its current page is gone.
 */
#include "vrn/welcome/WelcomeMode.h"

#include "coreplugin/Context.h"
#include "coreplugin/ICore.h"
#include "vrn/plugin/PictureReadAhead.h"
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
    // F1 on the home page: the host asks the context whose widget holds the focus.
    setContextHelp(Core::HelpItem(QStringLiteral("Contents")));
    Core::ICore::addContextObject(this);
    // Takes the first three entries of pictures(), the 32, 64 and 128 pixel icons, so their place
    // at the head of that list matters.
    setIcon(Plugin::PictureReadAhead::icon(pictures().mid(0, 3)));
    m_pScreen = new WelcomeScreen(nullptr);
    setWidget(m_pScreen);
}

// The mode's icon sizes first, then the home page's pictures.
QStringList WelcomeMode::pictures()
{
    return {QStringLiteral(":/morvanth/vrn/welcome/res/welcome32.png"),
            QStringLiteral(":/morvanth/vrn/welcome/res/welcome64.png"),
            QStringLiteral(":/morvanth/vrn/welcome/res/welcome128.png"),
            QStringLiteral(":/morvanth/vrn/welcome/res/new.png"),
            QStringLiteral(":/morvanth/vrn/welcome/res/open.png"),
            QStringLiteral(":/morvanth/res/logo.png"),
            QStringLiteral(":/morvanth/res/tbanner.png")};
}

WelcomeMode::~WelcomeMode()
{
    // The screen was created without a parent, so it is deleted here; if something else destroyed
    // it first, the QPointer is already null and the delete does nothing.
    delete m_pScreen;
}

ProjectsPane* WelcomeMode::projectsPane() const
{
    // The screen is held as a plain QWidget, hence the cast back; a null pointer passes through it
    // as null.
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
