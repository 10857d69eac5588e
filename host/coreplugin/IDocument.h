#pragma once

#include "coreplugin/Id.h"

#include "utils/FileName.h"

#include <QObject>

namespace Core {

class InfoBar;

// A file the IDE has open: its path, MIME type and modified state, and how it is read, saved and reloaded.
// The document manager watches registered documents and calls reload when their file changes outside.
class IDocument : public QObject
{
    Q_OBJECT

public:
    enum OpenResult { Success = 0, ReadError = 1, CannotHandle = 2 };
    enum ChangeTrigger { TriggerInternal, TriggerExternal };
    enum ChangeType { TypeContents, TypeRemoved };
    enum ReloadFlag { FlagReload, FlagIgnore };
    enum ReloadBehavior { BehaviorAsk, BehaviorSilent };

    explicit IDocument(QObject* in_pParent = nullptr);

    virtual OpenResult open(QString* out_pErrorString, const QString& in_cFileName, const QString& in_cRealFileName);
    virtual bool save(QString* out_pErrorString, const QString& in_cFileName = QString(), bool in_bAutoSave = false);
    virtual bool reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType in_nType);
    // Silent for an unmodified document changed outside; asks otherwise.
    virtual ReloadBehavior reloadBehavior(ChangeTrigger in_nTrigger, ChangeType in_nType) const;

    virtual bool isModified() const;
    virtual bool isSaveAsAllowed() const;
    virtual bool isFileReadOnly() const;
    virtual bool shouldAutoSave() const;
    // Replaces the content by the bytes of an editor made for contents; false when the document cannot.
    virtual bool setContents(const QByteArray& in_cContents);
    // Whether the file holds the bytes the document last read from its file or saved; false when the
    // document does not know them.
    virtual bool isLoadedFrom(const QString& in_cFile) const;
    // Tells apart documents of the same name (the tool tip of a document that is no file); empty for none.
    QString uniqueDisplayName() const { return m_cUniqueDisplayName; }
    void setUniqueDisplayName(const QString& in_cName) { m_cUniqueDisplayName = in_cName; }

    Id id() const;
    void setId(Id in_cId);
    const Utils::FileName& filePath() const;
    virtual void setFilePath(const Utils::FileName& in_cPath);
    QString displayName() const;
    void setPreferredDisplayName(const QString& in_cName);
    QString mimeType() const;
    void setMimeType(const QString& in_cMimeType);
    // A document that is no file of the user's (an editor's own content).
    bool isTemporary() const { return m_bTemporary; }
    void setTemporary(bool in_bTemporary) { m_bTemporary = in_bTemporary; }

    // The messages shown above the document's editors; made on first use, owned by the document.
    InfoBar* infoBar();

signals:
    void changed();
    void contentsChanged();
    void filePathChanged(const Utils::FileName& in_cOld, const Utils::FileName& in_cNew);
    void aboutToReload();
    void reloadFinished(bool in_bSuccess);

private:
    Id m_cId;
    Utils::FileName m_cFilePath;
    QString m_cPreferredDisplayName;
    QString m_cUniqueDisplayName;
    QString m_cMimeType;
    bool m_bTemporary = false;
    InfoBar* m_pInfoBar = nullptr;
};

} // namespace Core
