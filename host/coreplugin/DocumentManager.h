#pragma once

#include "utils/FileName.h"
#include "utils/FileStamp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

namespace Utils {
class FileSystemWatcher;
}

namespace Core {

class IDocument;

// Keeps the open documents. A watched document whose file changes outside the IDE is reloaded (asking
// first when the document has changes of its own). Saving modified documents asks the user in a message
// box. Created on first use and never deleted; used on the GUI thread.
class DocumentManager : public QObject
{
    Q_OBJECT

public:
    static DocumentManager* instance();

    static void addDocument(IDocument* in_pDocument, bool in_bAddWatcher = true);
    static void addDocuments(const QList<IDocument*>& in_cDocuments, bool in_bAddWatcher = true);
    // True when the document was watched.
    static bool removeDocument(IDocument* in_pDocument);
    // The watched document's file as the IDE read it, stamped before the read: a change after that stamp is
    // a change made outside, reported as the watcher reports one.
    static void setFileStamp(IDocument* in_pDocument, const Utils::FileStamp& in_cStamp);
    static QList<IDocument*> modifiedDocuments();

    // Asked before the next save replaces the document's file, which the user may not know is another one
    // now; empty for none. A save to the file clears it.
    static void setSaveQuestion(IDocument* in_pDocument, const QString& in_cQuestion);
    static QString saveQuestion(const IDocument* in_pDocument);
    // Saves the document, so that its own write is not taken for an outside change; a document with a save
    // question saves to its file only when the user answers Save.
    static bool saveDocument(IDocument* in_pDocument, const QString& in_cFileName = QString());
    // Saves without asking, except a document's save question; false when one could not be saved. A declined
    // save question sets *out_pCanceled; the other documents are still saved.
    static bool saveModifiedDocumentsSilently(const QList<IDocument*>& in_cDocuments, bool* out_pCanceled = nullptr,
                                              QList<IDocument*>* out_pFailedToSave = nullptr);
    static bool saveAllModifiedDocumentsSilently(bool* out_pCanceled = nullptr,
                                                 QList<IDocument*>* out_pFailedToSave = nullptr);
    // Asks whether to save the modified ones among the documents: Save All saves them (true when all were
    // saved), Do Not Save leaves them (true), Cancel sets *out_pCanceled (false). With an always-save message,
    // a check box offers to save without asking from then on (*io_pAlwaysSave).
    static bool saveModifiedDocuments(const QList<IDocument*>& in_cDocuments, const QString& in_cMessage = QString(),
                                      bool* out_pCanceled = nullptr, const QString& in_cAlwaysSaveMessage = QString(),
                                      bool* io_pAlwaysSave = nullptr, QList<IDocument*>* out_pFailedToSave = nullptr);
    static bool saveAllModifiedDocuments(const QString& in_cMessage = QString(), bool* out_pCanceled = nullptr,
                                         const QString& in_cAlwaysSaveMessage = QString(), bool* io_pAlwaysSave = nullptr,
                                         QList<IDocument*>* out_pFailedToSave = nullptr);

    // The folder new projects go to by default, kept in the user settings; empty until one is set.
    static Utils::FileName projectsDirectory();
    static void setProjectsDirectory(const Utils::FileName& in_cFolder);
    // Whether the project wizards start in the projects folder.
    static bool useProjectsDirectory();
    static void setUseProjectsDirectory(bool in_bUse);

    // The folder a new file is proposed in: the current project's folder (the project explorer keeps it), else
    // the current document's folder, else the projects folder.
    static QString fileDialogInitialDirectory();
    static void setCurrentProjectDirectory(const QString& in_cFolder);

signals:
    void documentRenamed(Core::IDocument* in_pDocument, const QString& in_cFrom, const QString& in_cTo);

private:
    DocumentManager();
    ~DocumentManager() override;

    // *out_pDeclined set when the user did not confirm the save question.
    static bool saveDocument(IDocument* in_pDocument, const QString& in_cFileName, bool* out_pDeclined);
    static bool confirmReplace(IDocument* in_pDocument);
    void watch(IDocument* in_pDocument);
    void unwatch(IDocument* in_pDocument);
    void onFileChanged(const QString& in_cPath);
    void checkChangedFiles();
    void reloadDocument(IDocument* in_pDocument, bool in_bRemoved);
    void rewatch(IDocument* in_pDocument, const QString& in_cOldPath);

    QList<IDocument*> m_cDocuments;
    QSet<IDocument*> m_cWatched;
    QHash<QString, Utils::FileStamp> m_cKnownStates; // per watched path, as the IDE last read or wrote it
    QSet<QString> m_cChangedFiles;
    Utils::FileSystemWatcher* m_pWatcher;
};

} // namespace Core
