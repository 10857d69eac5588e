#include "vrn/wizards/NewFile.h"

#include "vrn/projects/Project.h"

#include "coreplugin/BaseFileWizardFactory.h"
#include "coreplugin/EditorManager.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"
#include "utils/MimeDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace Morvanth::Vrn::Editors::NewFile {

namespace {

QString tr(const char* in_pText)
{
    return QCoreApplication::translate("Morvanth::Vrn::Editors::NewFile", in_pText);
}

// An existing file is left as it is; false with the reason when a new one could not be written.
bool writeNew(const QString& in_cName, const QByteArray& in_cText, QString* out_pError)
{
    if (QFileInfo::exists(in_cName))
        return true;
    QFile cFile(in_cName);
    if (!cFile.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text)
        || cFile.write(in_cText) != in_cText.size() || !cFile.flush()) {
        *out_pError = cFile.errorString();
        cFile.remove();
        return false;
    }
    return true;
}

} // namespace

Projects::Project* targetProject()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::ProjectTree::currentProject();
    if (!pProject)
        pProject = ProjectExplorer::SessionManager::startupProject();
    return qobject_cast<Projects::Project*>(pProject);
}

bool createAndOpen(const QString& in_cMimeType, const QString& in_cStart, const QByteArray& in_cText,
                   QWidget* in_pParent)
{
    const Utils::MimeType cType = Utils::mimeTypeForName(in_cMimeType);
    // An existing file is opened as it is, so there is nothing to confirm.
    const QString cChosen = QFileDialog::getSaveFileName(in_pParent, tr("New File"), in_cStart, cType.filterString(),
                                                         nullptr,
                                                         QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (cChosen.isEmpty())
        return false;
    // The suffix of the file's kind is added as the C file wizards add theirs.
    const QFileInfo cChosenInfo(cChosen);
    const QString cName = Core::BaseFileWizardFactory::buildFileName(cChosenInfo.path(), cChosenInfo.fileName(),
                                                                      cType.preferredSuffix());
    QString cError;
    if (!writeNew(cName, in_cText, &cError)) {
        QMessageBox cBox(QMessageBox::Warning, tr("New File"),
                         tr("Cannot write the file \"%1\": %2").arg(QDir::toNativeSeparators(cName), cError),
                         QMessageBox::Ok, in_pParent);
        cBox.setTextFormat(Qt::PlainText);
        cBox.exec();
        return false;
    }
    // Looked up after the dialog, which may have closed the project.
    if (Projects::Project* pProject = targetProject())
        pProject->addFile(cName, true, false);
    Core::EditorManager::openEditor(cName);
    return true;
}

} // namespace Morvanth::Vrn::Editors::NewFile
