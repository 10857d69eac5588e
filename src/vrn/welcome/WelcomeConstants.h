#pragma once

#include <QString>
#include <QStringList>

namespace Morvanth::Vrn::Welcome {

// Link schemes, link images, settings keys and the official versions shared by the home page.
extern const QString SessionLinkScheme;
extern const QString CloneLinkScheme;
extern const QString RenameLinkScheme;
extern const QString DeleteLinkScheme;
extern const QString SessionLinkImage;
extern const QString CloneLinkImage;
extern const QString RenameLinkImage;
extern const QString DeleteLinkImage;
extern const QString ProjectLinkImage;
extern const QString KitResPrefix;
extern const QString SdkProfileKey;
extern const QString SdkShowAllKey;
extern const QString ActivityFilePattern;
extern const QStringList OfficialVersions;

// Site addresses are host settings ("Welcome/<name>"); empty when not configured.
QString configuredAddress(const char* in_pName);
QString gettingStartedPage();

} // namespace Morvanth::Vrn::Welcome
