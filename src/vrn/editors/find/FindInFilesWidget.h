#pragma once

#include <QByteArray>
#include <QFutureInterface>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
template <typename T>
class QFutureWatcher;

namespace Core {
class FutureProgress;
class IEditor;
}

namespace Morvanth::Vrn::Editors {

class LiveSearch;

// The "Find In Projects" pane: searches the files of all open projects for a text on the shared pool and lists
// the lines that hold it per file; follows the current editor and updates its file's entry as it is edited.
class FindInFilesWidget : public QWidget
{
    Q_OBJECT

public:
    struct ResultHit
    {
        int line = 0;
        // From 1, in bytes of the line's UTF-8 text.
        int column = 0;
        QString text;
    };
    struct ResultItem
    {
        QString filePath;
        bool modified = false;
        QList<ResultHit> hits;
    };
    // What a search works on, copied when it starts: it touches nothing of the pane or the documents.
    struct SearchInput
    {
        QStringList files;
        QByteArray needle;
        // Unsaved documents' texts by path.
        QHash<QString, QByteArray> modified;
        // Files with hits reported together; 0: those found within blockMilliseconds.
        int blockSize = 0;
    };

    // From this many hits on, a file lists none.
    static constexpr int tooManyHits = 50;
    // The characters of the search text a task's title shows.
    static constexpr int maxTitleText = 16;
    // How long a search gathers results before it reports them as one block.
    static constexpr int blockMilliseconds = 20;

    explicit FindInFilesWidget(QWidget* in_pParent = nullptr);
    ~FindInFilesWidget() override;

    // Searches for the text unless the search field already holds it.
    void findAllReferences(const QString& in_cText);
    void startSearch(const QString& in_cText);
    // The next searches report their results in blocks of that many files; 0 (the default) by time.
    void setResultBlockSize(int in_nFiles) { m_nBlockSize = in_nFiles; }

    // The search job; reports one result per file with hits, gathered in blocks.
    static void search(QFutureInterface<ResultItem>& io_cFuture, const SearchInput& in_cInput);
    // The hits in the text; at most tooManyHits are kept.
    static ResultItem searchText(const QString& in_cPath, const QByteArray& in_cText, const QByteArray& in_cNeedle,
                                 bool in_bModified);

private slots:
    void onCurrentEditorChanged(Core::IEditor* in_pEditor);
    void onFinished();
    void onResultsReadyAt(int in_nBegin, int in_nEnd);
    void onTextEdited(const QString& in_cText);
    void onEditorTextChanged();
    void onTreeItemClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onTreeCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem* in_pPrevious);
    void onEditorContentsChange(int in_nPosition, int in_nRemoved, int in_nAdded);
    void refreshModifiedMarks();
    void onEditorStateChanged(Core::IEditor* in_pEditor);
    void onProjectRemoved();

private:
    using Watcher = QFutureWatcher<ResultItem>;

    void resetTree(const QString& in_cRootText);
    void addResultItems(const QVector<ResultItem>& in_cItems, int in_nNeedleLength);
    QTreeWidgetItem* makeFileItem(const ResultItem& in_cItem, int in_nNeedleLength, Core::IEditor* in_pEditor);
    void addHitItems(QTreeWidgetItem* in_pFileItem, const ResultItem& in_cItem, int in_nCursorLine,
                     int in_nCursorColumn, int in_nNeedleLength);
    QTreeWidgetItem* findFileItem(const QString& in_cPath) const;
    static void setModifiedMark(QTreeWidgetItem* io_pFileItem, bool in_bModified);
    static bool isOpenModified(const QString& in_cPath);
    void detachEditor();
    void connectTreeSelection();
    bool openHit(QTreeWidgetItem* in_pItem, int in_nColumn);
    static SearchInput searchInput(const QString& in_cText);

    QLineEdit* m_pField;
    QTreeWidget* m_pTree;
    QTreeWidgetItem* m_pRoot = nullptr;
    QTreeWidgetItem* m_pCurrent = nullptr;
    bool m_bWasExpanded = false;
    QPointer<Core::IEditor> m_pEditor;
    QStringList m_cFiles;
    // The live watchers and the text each searches for; only the newest writes into the tree.
    QHash<Watcher*, QString> m_cSearchTexts;
    Watcher* m_pNewest = nullptr;
    // The newest search's task in the status bar; an older one goes when a newer search starts.
    QPointer<Core::FutureProgress> m_pTask;
    // Files of the newest search whose projects closed since it started, and how many results they had.
    QSet<QString> m_cClosedFiles;
    int m_nDropped = 0;
    int m_nBlockSize = 0;
    // The current editor's hits, followed per change.
    std::unique_ptr<LiveSearch> m_pLive;
};

} // namespace Morvanth::Vrn::Editors

Q_DECLARE_METATYPE(Morvanth::Vrn::Editors::FindInFilesWidget::ResultItem)
