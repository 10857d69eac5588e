#include "coreplugin/GeneratedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Core {

bool GeneratedFile::write(QString* out_pErrorMessage) const
{
    const QFileInfo cInfo(m_cPath);
    if (!QDir().mkpath(cInfo.absolutePath())) {
        if (out_pErrorMessage)
            *out_pErrorMessage = QCoreApplication::translate("BaseFileWizard", "Unable to create the directory %1.")
                                     .arg(QDir::toNativeSeparators(cInfo.absolutePath()));
        return false;
    }
    QSaveFile cFile(m_cPath);
    QByteArray cBytes = m_cContents.toUtf8();
    if (!m_bBinary)
        cBytes.replace("\r\n", "\n");
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cBytes) != cBytes.size() || !cFile.commit()) {
        if (out_pErrorMessage)
            *out_pErrorMessage = QCoreApplication::translate("BaseFileWizard", "Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(m_cPath), cFile.errorString());
        return false;
    }
    return true;
}

} // namespace Core
