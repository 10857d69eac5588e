/*
 * Holds the home page's shared texts and looks up its site addresses in the host's settings. The
 * constants are built once during static initialisation, so the static initialisers of other
 * source files must not rely on them. The addresses are instead read from the settings on each
 * call.
 */
#include "vrn/welcome/WelcomeConstants.h"

#include "coreplugin/ICore.h"

namespace Morvanth::Vrn::Welcome {

namespace {

QString imageElement(const char* in_pName)
{
    return QStringLiteral("<img src=\":/morvanth/vrn/welcome/res/%1.png\"/>").arg(QLatin1String(in_pName));
}

} // namespace

const QString SessionLinkScheme = QStringLiteral("session://");
const QString CloneLinkScheme = QStringLiteral("clone://");
const QString RenameLinkScheme = QStringLiteral("rename://");
const QString DeleteLinkScheme = QStringLiteral("delete://");
const QString SessionLinkImage = imageElement("session");
const QString CloneLinkImage = imageElement("clone");
const QString RenameLinkImage = imageElement("rename");
const QString DeleteLinkImage = imageElement("delete");
const QString ProjectLinkImage = imageElement("project");
const QString KitResPrefix = QStringLiteral("kitres://");
const QString SdkProfileKey = QStringLiteral("SDKprofile");
const QString SdkShowAllKey = QStringLiteral("SDKshowAll");
const QString ActivityFilePattern = QStringLiteral("*_IDE_ACTIVITY_LATEST.CSV");
const QStringList OfficialVersions =
    QStringLiteral("1.0.1.146|2.0.0.59|2.1.0.19|2.1.1.31|2.1.1.32|2.2.0.39|2.2.0.68|2.3.0.115|2.3.1.120|2.3.2.126|"
                   "2.4.0.158|2.4.1.4")
        .split(QLatin1Char('|'));

// "BlogPage", for example, is looked up as "Welcome/BlogPage"; a missing key yields an invalid
// variant and so an empty string.
QString configuredAddress(const char* in_pName)
{
    return Core::ICore::settings()->value(QStringLiteral("Welcome/") + QLatin1String(in_pName)).toString();
}

QString gettingStartedPage()
{
    return configuredAddress("GettingStartedPage");
}

} // namespace Morvanth::Vrn::Welcome
