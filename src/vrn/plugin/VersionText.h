#pragma once

#include <QString>

namespace Morvanth::Vrn::Plugin {

// The IDE's build number: the version text's last part and the gate of the user decorations.
constexpr int buildNumber = 3477073;

// "64bit Version: " with the product version and installation id from the version file, then the build
// number, as "64bit Version: 2.5.12.3477073"; "64bit Version: 0.0.0.3477073" when the file cannot be loaded.
QString versionText();
// The same from a given version file.
QString versionTextFrom(const QString& in_cFile);
// The version file "ide.xml" in the folder above the IDE program's folder: the installation folder of a
// self-contained install (<install>/bin/ide -> <install>/ide.xml), the build folder in a build tree.
QString versionFilePath();

} // namespace Morvanth::Vrn::Plugin
