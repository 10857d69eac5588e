/*
 * Supplies the base behaviour of a document. Opening, saving and replacing the content are refused
 * here, so a subclass overrides what it supports, while the id, path, names and MIME type are kept
 * in this class. The setters for the path, preferred name and MIME type emit changed only when the
 * value differs, so setting the same value again notifies nobody.
 */
#include "coreplugin/IDocument.h"

#include "coreplugin/InfoBar.h"

#include <QFileInfo>

namespace Core {

IDocument::IDocument(QObject* in_pParent) : QObject(in_pParent) {}

IDocument::OpenResult IDocument::open(QString*, const QString&, const QString&)
{
    return CannotHandle;
}

bool IDocument::save(QString*, const QString&, bool)
{
    return false;
}

bool IDocument::reload(QString*, ReloadFlag, ChangeType)
{
    // Unlike open and save, the default reports success, although it does nothing.
    return true;
}

IDocument::ReloadBehavior IDocument::reloadBehavior(ChangeTrigger in_nTrigger, ChangeType in_nType) const
{
    // A removed file leads to a question even when the document is unmodified.
    if (in_nType == TypeContents && in_nTrigger == TriggerExternal && !isModified())
        return BehaviorSilent;
    return BehaviorAsk;
}

bool IDocument::isModified() const
{
    return false;
}

bool IDocument::isSaveAsAllowed() const
{
    return false;
}

bool IDocument::isFileReadOnly() const
{
    const QFileInfo cInfo(m_cFilePath.toString());
    // A document without a path, or whose file does not exist yet, does not count as read-only.
    return !m_cFilePath.isEmpty() && cInfo.exists() && !cInfo.isWritable();
}

bool IDocument::shouldAutoSave() const
{
    return false;
}

Id IDocument::id() const
{
    return m_cId;
}

void IDocument::setId(Id in_cId)
{
    m_cId = in_cId;
}

const Utils::FileName& IDocument::filePath() const
{
    return m_cFilePath;
}

void IDocument::setFilePath(const Utils::FileName& in_cPath)
{
    if (m_cFilePath == in_cPath)
        return;
    // The old path is copied before it is overwritten because the signal carries both. Receivers
    // already find the new path in filePath(), and filePathChanged comes before changed.
    const Utils::FileName cOld = m_cFilePath;
    m_cFilePath = in_cPath;
    emit filePathChanged(cOld, m_cFilePath);
    emit changed();
}

QString IDocument::displayName() const
{
    return m_cPreferredDisplayName.isEmpty() ? m_cFilePath.fileName() : m_cPreferredDisplayName;
}

void IDocument::setPreferredDisplayName(const QString& in_cName)
{
    if (m_cPreferredDisplayName == in_cName)
        return;
    m_cPreferredDisplayName = in_cName;
    emit changed();
}

QString IDocument::mimeType() const
{
    return m_cMimeType;
}

void IDocument::setMimeType(const QString& in_cMimeType)
{
    if (m_cMimeType == in_cMimeType)
        return;
    m_cMimeType = in_cMimeType;
    emit changed();
}

InfoBar* IDocument::infoBar()
{
    if (!m_pInfoBar)
        m_pInfoBar = new InfoBar(this);
    return m_pInfoBar;
}

bool IDocument::setContents(const QByteArray&)
{
    return false;
}

bool IDocument::isLoadedFrom(const QString&) const
{
    return false;
}

} // namespace Core
