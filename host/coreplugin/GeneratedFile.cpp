/*
 * Holds a file's content as text, as UTF-8 bytes or both, and converts between them as late as
 * possible. A pending flag marks bytes not yet decoded; contents() decodes and caches them, while
 * write() goes through bytes(), which skips the conversion for pure ASCII.
 */
#include "coreplugin/GeneratedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace Core {

namespace {

bool isAscii(const QByteArray& in_cBytes)
{
    const char* pData = in_cBytes.constData();
    const int nSize = in_cBytes.size();
    int i = 0;
    // Tests eight bytes at once for a set top bit; memcpy avoids unaligned reads. For 19 bytes
    // this takes two words, and the loop below checks the last three.
    for (quint64 nWord; i + int(sizeof nWord) <= nSize; i += int(sizeof nWord)) {
        std::memcpy(&nWord, pData + i, sizeof nWord);
        if (nWord & 0x8080808080808080ull)
            return false;
    }
    for (; i < nSize; ++i) {
        if (pData[i] & 0x80)
            return false;
    }
    return true;
}

} // namespace

const QString& GeneratedFile::contents() const
{
    // Decodes on first use into mutable members, so this const method does change the object; the
    // bytes are kept for bytes().
    if (m_bUtf8Pending) {
        m_cContents = QString::fromUtf8(m_cUtf8.constData(), m_cUtf8.size());
        m_bUtf8Pending = false;
    }
    return m_cContents;
}

void GeneratedFile::setContents(const QString& in_cContents)
{
    m_cContents = in_cContents;
    m_cUtf8.clear();
    m_bUtf8Pending = false;
}

void GeneratedFile::setUtf8Contents(const QByteArray& in_cBytes)
{
    m_cContents.clear();
    m_cUtf8 = in_cBytes;
    m_bUtf8Pending = true;
}

// ASCII comes back unchanged from the text; other bytes go through it, as a text given as such would.
QByteArray GeneratedFile::bytes() const
{
    // After setContents() the byte array is null, so the text is used.
    return !m_cUtf8.isNull() && isAscii(m_cUtf8) ? m_cUtf8 : contents().toUtf8();
}

bool GeneratedFile::write(QString* out_pErrorMessage) const
{
    const QFileInfo cInfo(m_cPath);
    if (!QDir().mkpath(cInfo.absolutePath())) {
        if (out_pErrorMessage)
            *out_pErrorMessage = QCoreApplication::translate("BaseFileWizard", "Unable to create the directory %1.")
                                     .arg(QDir::toNativeSeparators(cInfo.absolutePath()));
        return false;
    }
    // Writes to a temporary file that replaces the target only on commit(), so a failed write
    // leaves an existing file as it was.
    QSaveFile cFile(m_cPath);
    QByteArray cBytes = bytes();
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
