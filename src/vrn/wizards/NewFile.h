#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace Morvanth::Vrn::Projects {
class Project;
}

namespace Morvanth::Vrn::Editors::NewFile {

// The project new files go into: the current project of the project tree, else the start-up project, when it
// is of the plug-in's type.
Projects::Project* targetProject();

// Asks for a file name of the MIME type, starting at the folder or file; writes the text into a file that does
// not exist yet, adds the file to the target project and opens it. A file that cannot be written is reported
// and neither added nor opened. False when cancelled or not written.
bool createAndOpen(const QString& in_cMimeType, const QString& in_cStart, const QByteArray& in_cText,
                   QWidget* in_pParent);

} // namespace Morvanth::Vrn::Editors::NewFile
