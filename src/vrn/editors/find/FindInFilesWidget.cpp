/*
 * Searches the files of the open projects for a text and shows the hits in a tree, one entry per
 * file with a row per hit. Typing starts a job on a thread pool, which works on a copied
 * SearchInput and reports blocks of ResultItems through a watcher; the slots add them to the tree
 * on the widget's side. m_pNewest tells the latest search from cancelled ones that still report.
 * m_pCurrent follows the entry or hit of the current editor and must be cleared before its row is
 * deleted. Edits in that editor rebuild its file's entry through m_pLive.
 */
#include "vrn/editors/find/FindInFilesWidget.h"

#include "vrn/editors/find/LiveSearch.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/FutureProgress.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/ProgressManager.h"
#include "cpptools/CppModelManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/TextDocument.h"
#include "utils/RunExtensions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Morvanth::Vrn::Editors {

namespace {

// File entries carry the path and the modified flag, hit rows the path, line and column. The "Too
// many in file" row carries none, so its path reads as empty and openHit refuses it.
enum Role { PathRole = 512, LineRole = 513, ColumnRole = 514, ModifiedRole = 515 };

// Null for a missing editor and for one whose widget is not a QPlainTextEdit; callers take null as
// "no text to follow".
QPlainTextEdit* textWidget(const Core::IEditor* in_pEditor)
{
    return in_pEditor ? qobject_cast<QPlainTextEdit*>(in_pEditor->widget()) : nullptr;
}

// Keeps very short or purely numeric texts from searching the projects: "ab" and "123" are
// refused, "a12" passes.
bool isSearchable(const QString& in_cText)
{
    return in_cText.size() >= 3 && std::any_of(in_cText.begin(), in_cText.end(), [](QChar c) { return c.isLetter(); });
}

// The cursor's line (from 1) and its column as a 1-based UTF-8 byte offset, like the hits'.
QPair<int, int> cursorPosition(const QPlainTextEdit* in_pWidget)
{
    const QTextCursor cCursor = in_pWidget->textCursor();
    // Bytes are counted because the search runs on UTF-8: with the cursor right after the first
    // letter of "é = 1", the left part is one character but two bytes, which gives column 3.
    const QString cLeft = cCursor.block().text().left(cCursor.positionInBlock());
    return {cCursor.blockNumber() + 1, cLeft.toUtf8().size() + 1};
}

} // namespace

FindInFilesWidget::FindInFilesWidget(QWidget* in_pParent)
    : QWidget(in_pParent), m_pField(new QLineEdit), m_pTree(new QTreeWidget), m_pLive(std::make_unique<LiveSearch>())
{
    qRegisterMetaType<ResultItem>();
    m_pField->setObjectName(QStringLiteral("searchField"));
    m_pField->setPlaceholderText(tr("Search in Projects"));
    m_pTree->setObjectName(QStringLiteral("resultTree"));
    m_pTree->setColumnCount(1);
    m_pTree->setColumnWidth(0, 200);
    m_pTree->header()->hide();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pField);
    pLayout->addWidget(m_pTree);
    setMinimumWidth(200);

    // textEdited reports the user's typing and not setText, so findAllReferences has to start its
    // search itself.
    connect(m_pField, &QLineEdit::textEdited, this, &FindInFilesWidget::onTextEdited);
    connect(m_pField, &QLineEdit::returnPressed, this, [this] { startSearch(m_pField->text()); });
    connect(m_pTree, &QTreeWidget::itemClicked, this, &FindInFilesWidget::onTreeItemClicked);
    connect(Core::EditorManager::instance(), &Core::EditorManager::currentEditorChanged, this,
            &FindInFilesWidget::onCurrentEditorChanged);
    connect(Core::EditorManager::instance(), &Core::EditorManager::editorStateChanged, this,
            &FindInFilesWidget::onEditorStateChanged);
    connect(Core::EditorManager::instance(), &Core::EditorManager::editorsClosed, this,
            &FindInFilesWidget::refreshModifiedMarks);
    connect(ProjectExplorer::SessionManager::instance(), &ProjectExplorer::SessionManager::projectRemoved, this,
            &FindInFilesWidget::onProjectRemoved);
    // The tree gets its first root only in resetTree below, so the row walks reached from here
    // test m_pRoot first.
    onCurrentEditorChanged(Core::EditorManager::currentEditor());
    connectTreeSelection();
    resetTree(tr("Results appear here"));
}

// Running jobs work on their own copies; they end at their next file.
FindInFilesWidget::~FindInFilesWidget()
{
    // The map holds superseded searches too, until their finished signal has been handled.
    for (Watcher* pWatcher : m_cSearchTexts.keys())
        pWatcher->cancel();
}

// Does nothing for an empty text or one the field already shows, so asking twice for the same text
// keeps the present results.
void FindInFilesWidget::findAllReferences(const QString& in_cText)
{
    if (in_cText.isEmpty() || m_pField->text() == in_cText)
        return;
    m_pField->setText(in_cText);
    startSearch(in_cText);
}

void FindInFilesWidget::resetTree(const QString& in_cRootText)
{
    // Clearing deletes the rows, so m_pCurrent would point at a deleted one if it were kept. The
    // new root doubles as the caption that shows the state of the search.
    m_pTree->clear();
    m_pCurrent = nullptr;
    m_pRoot = new QTreeWidgetItem(m_pTree, QStringList(in_cRootText));
    m_pTree->expandAll();
    m_pTree->resizeColumnToContents(0);
}

// Ends the running searches and resets the per-search state before the text is checked, so a text
// too short to search still clears the old results. The file list and unsaved texts are collected
// here, then handed to the job by value; blocks come back through onResultsReadyAt and the end
// through onFinished.
void FindInFilesWidget::startSearch(const QString& in_cText)
{
    for (auto it = m_cSearchTexts.cbegin(); it != m_cSearchTexts.cend(); ++it) {
        if (it.key()->isRunning())
            it.key()->cancel();
    }
    // A cancelled job may still deliver blocks and its finished signal. With m_pNewest changed,
    // those blocks are ignored and onFinished merely releases the watcher.
    m_pNewest = nullptr;
    m_cClosedFiles.clear();
    m_nDropped = 0;
    delete m_pTask;
    m_bWasExpanded = false;
    m_pLive->reset();
    resetTree(tr("Results appear here"));
    if (!isSearchable(in_cText))
        return;

    SearchInput cInput = searchInput(in_cText);
    cInput.blockSize = m_nBlockSize;
    // Kept so that onProjectRemoved can tell which searched files have lost their project.
    m_cFiles = cInput.files;
    resetTree(tr("Searching %1 files...").arg(m_cFiles.size()));
    auto* pWatcher = new Watcher(this);
    // The slots are connected and the watcher is entered as the newest before setFuture, since the
    // job may already have results by then and the slots look up both the text and m_pNewest.
    connect(pWatcher, &Watcher::finished, this, &FindInFilesWidget::onFinished);
    connect(pWatcher, &Watcher::resultsReadyAt, this, &FindInFilesWidget::onResultsReadyAt);
    m_cSearchTexts.insert(pWatcher, in_cText);
    m_pNewest = pWatcher;
    const QFuture<ResultItem> cFuture = Utils::runAsync<ResultItem>(
        CppTools::CppModelManager::sharedThreadPool(),
        [cInput](QFutureInterface<ResultItem>& io_cFuture) { search(io_cFuture, cInput); });
    pWatcher->setFuture(cFuture);
    // A long text is cut in the title, which shares the status bar with the locator.
    const QString cShown = in_cText.size() > maxTitleText ? in_cText.left(maxTitleText - 1) + QChar(0x2026) : in_cText;
    m_pTask = Core::ProgressManager::addTask(cFuture, tr("Searching Projects for \"%1\"").arg(cShown),
                                             "Find.Task.Search");
}

// The files of all open projects, once each, and the texts of the unsaved text documents.
FindInFilesWidget::SearchInput FindInFilesWidget::searchInput(const QString& in_cText)
{
    SearchInput cInput;
    cInput.needle = in_cText.toUtf8();
    // A file listed by two projects would otherwise be searched twice, get two entries and count
    // twice in the caption.
    QSet<QString> cSeen;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        for (const Utils::FileName& cFile : pProject->files(ProjectExplorer::Project::AllFiles)) {
            const QString cPath = cFile.toString();
            if (!cSeen.contains(cPath)) {
                cSeen.insert(cPath);
                cInput.files.append(cPath);
            }
        }
    }
    // Unsaved texts are copied now because the job runs on another thread, where the documents
    // must not be read. A modified document outside the projects has no effect, as search looks
    // these texts up by the paths in the file list.
    for (Core::IDocument* pDocument : Core::DocumentManager::modifiedDocuments()) {
        if (auto* pText = qobject_cast<TextEditor::TextDocument*>(pDocument))
            cInput.modified.insert(pText->filePath().toString(), pText->plainText().toUtf8());
    }
    return cInput;
}

// Runs on a pool thread and touches nothing but its arguments. Cancelling is noticed between
// files, not within one, and drops the block collected so far. Files without hits yield no result,
// so the result count is a count of files with hits.
void FindInFilesWidget::search(QFutureInterface<ResultItem>& io_cFuture, const SearchInput& in_cInput)
{
    const int nFiles = in_cInput.files.size();
    io_cFuture.setProgressRange(0, nFiles);
    QVector<ResultItem> cBlock;
    QElapsedTimer cSinceReport;
    cSinceReport.start();
    for (int nIndex = 0; nIndex < nFiles; ++nIndex) {
        if (io_cFuture.isCanceled())
            return;
        io_cFuture.setProgressValue(nIndex + 1);
        const QString& cPath = in_cInput.files.at(nIndex);
        ResultItem cItem;
        const auto itModified = in_cInput.modified.constFind(cPath);
        if (itModified != in_cInput.modified.constEnd()) {
            cItem = searchText(cPath, itModified.value(), in_cInput.needle, true);
        } else {
            QFile cFile(cPath);
            // A file that cannot be opened, for instance one deleted since it was listed, is
            // passed over without a message.
            if (!cFile.open(QIODevice::ReadOnly))
                continue;
            cItem = searchText(cPath, cFile.readAll(), in_cInput.needle, false);
        }
        if (!cItem.hits.isEmpty())
            cBlock.append(cItem);
        // A positive block size makes the blocks depend on the number of files with hits;
        // otherwise the elapsed time decides, which limits how often the tree has to be updated.
        const bool bFull = in_cInput.blockSize > 0 ? cBlock.size() >= in_cInput.blockSize
                                                   : cSinceReport.elapsed() >= blockMilliseconds;
        // The timer is not restarted while there is nothing to report, so the first hit after a
        // long stretch without any goes out at once.
        if (bFull && !cBlock.isEmpty()) {
            io_cFuture.reportResults(cBlock);
            cBlock.clear();
            cSinceReport.restart();
        }
    }
    if (!cBlock.isEmpty())
        io_cFuture.reportResults(cBlock);
    io_cFuture.setProgressValue(nFiles);
}

FindInFilesWidget::ResultItem FindInFilesWidget::searchText(const QString& in_cPath, const QByteArray& in_cText,
                                                            const QByteArray& in_cNeedle, bool in_bModified)
{
    ResultItem cItem;
    cItem.filePath = in_cPath;
    cItem.modified = in_bModified;
    if (in_cNeedle.isEmpty())
        return cItem;
    int nLineStart = 0;
    int nLine = 1;
    int nFound = in_cText.indexOf(in_cNeedle);
    while (nFound >= 0 && cItem.hits.size() < tooManyHits) {
        // Lines before the hit are skipped without decoding.
        int nLineEnd = in_cText.indexOf('\n', nLineStart);
        while (nLineEnd >= 0 && nLineEnd < nFound) {
            nLineStart = nLineEnd + 1;
            ++nLine;
            nLineEnd = in_cText.indexOf('\n', nLineStart);
        }
        // The last line may lack a line end and then reaches to the end of the text. The loop
        // below accepts a hit at nEnd itself, as a needle beginning with a line end is found
        // there; if it were left out, neither loop would move on.
        const int nEnd = nLineEnd < 0 ? in_cText.size() : nLineEnd;
        const QString cLineText = QString::fromUtf8(in_cText.constData() + nLineStart, nEnd - nLineStart).trimmed();
        // Hits inside the line, overlapping ones too; a needle never spans a line end unless it holds one.
        while (nFound >= 0 && nFound <= nEnd && cItem.hits.size() < tooManyHits) {
            // The column counts from the untrimmed line, although the shown text has lost its
            // indentation, because openHit looks the hit up in the real line.
            cItem.hits.append({nLine, nFound - nLineStart + 1, cLineText});
            nFound = in_cText.indexOf(in_cNeedle, nFound + 1);
        }
    }
    return cItem;
}

void FindInFilesWidget::onResultsReadyAt(int in_nBegin, int in_nEnd)
{
    // The watcher is taken from sender(), so this slot works only when called through a watcher's
    // signal. The range is half-open: in_nEnd is one past the last new result.
    auto* pWatcher = static_cast<Watcher*>(sender());
    if (pWatcher != m_pNewest)
        return;
    QVector<ResultItem> cItems;
    cItems.reserve(in_nEnd - in_nBegin);
    for (int nIndex = in_nBegin; nIndex < in_nEnd; ++nIndex) {
        ResultItem cItem = pWatcher->resultAt(nIndex);
        // The job's copied file list still holds files of projects closed meanwhile. Their results
        // are left out here and counted, so that onFinished can subtract them.
        if (m_cClosedFiles.contains(cItem.filePath))
            ++m_nDropped;
        else
            cItems.append(std::move(cItem));
    }
    addResultItems(cItems, m_cSearchTexts.value(pWatcher).toUtf8().size());
}

void FindInFilesWidget::onFinished()
{
    auto* pWatcher = static_cast<Watcher*>(sender());
    // Taking the text out of the map marks this watcher as done for startSearch and the
    // destructor.
    const QString cText = m_cSearchTexts.take(pWatcher);
    if (pWatcher == m_pNewest) {
        m_pNewest = nullptr;
        // Both results skipped on arrival and rows removed by onProjectRemoved are in m_nDropped:
        // with 12 results, 2 rows removed and 1 skipped, the caption says 9 files.
        const int nResults = pWatcher->future().resultCount() - m_nDropped;
        m_pRoot->setText(0, nResults == 0 ? tr("No Matches for '%1'").arg(cText)
                                          : tr("Found '%1' in %2 files").arg(cText).arg(nResults));
        m_pTree->expandAll();
        m_pTree->resizeColumnToContents(0);
        // A document may have been saved or changed since its text was copied for the job, so the
        // marks are compared with the open editors again.
        refreshModifiedMarks();
        if (m_pCurrent) {
            // Making a hit row current would call openHit and move the user's cursor and focus, so
            // the slot is detached while the row is set from code.
            disconnect(m_pTree, &QTreeWidget::currentItemChanged, this, &FindInFilesWidget::onTreeCurrentItemChanged);
            m_pTree->setCurrentItem(m_pCurrent);
            connectTreeSelection();
            m_pTree->scrollToItem(m_pCurrent);
        }
    }
    // Released once this handling has returned.
    pWatcher->deleteLater();
}

// The entries are made whole first; then each run of them that shares a place among the sorted files goes
// there at once, so the tree is told once per run. Equal names keep the order they came in.
void FindInFilesWidget::addResultItems(const QVector<ResultItem>& in_cItems, int in_nNeedleLength)
{
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    const QString cCurrentPath = pEditor ? pEditor->document()->filePath().toString() : QString();
    QList<QTreeWidgetItem*> cNew;
    QList<QTreeWidgetItem*> cExpand;
    for (const ResultItem& cItem : in_cItems) {
        const bool bCurrentFile = pEditor && cItem.filePath == cCurrentPath;
        cNew.append(makeFileItem(cItem, in_nNeedleLength, bCurrentFile ? pEditor : nullptr));
        // An entry with too many hits holds nothing but the notice row, so it stays folded.
        if (bCurrentFile && cItem.hits.size() < tooManyHits)
            cExpand.append(cNew.last());
    }
    const auto before = [](const QTreeWidgetItem* in_pLeft, const QTreeWidgetItem* in_pRight) {
        return QString::compare(in_pLeft->text(0), in_pRight->text(0), Qt::CaseSensitive) < 0;
    };
    std::stable_sort(cNew.begin(), cNew.end(), before);
    int nFrom = 0;
    for (int nFirst = 0; nFirst < cNew.size();) {
        // Both lists are sorted, so the binary search can begin behind the previous run. It finds
        // the first child that sorts after the new entry, which puts an equal name behind those
        // present. With a.cpp and m.cpp in the tree and b.cpp, c.cpp and z.cpp new, b.cpp and
        // c.cpp go in together at 1, and z.cpp is then placed from index 3 on and lands at 4.
        int nLow = nFrom;
        int nHigh = m_pRoot->childCount();
        while (nLow < nHigh) {
            const int nMiddle = (nLow + nHigh) / 2;
            if (before(cNew.at(nFirst), m_pRoot->child(nMiddle)))
                nHigh = nMiddle;
            else
                nLow = nMiddle + 1;
        }
        int nLast = nFirst + 1;
        // The run grows while the next entry also belongs before the child at nLow; at the end of
        // the list, the whole rest belongs to it.
        while (nLast < cNew.size() && (nLow == m_pRoot->childCount() || before(cNew.at(nLast), m_pRoot->child(nLow))))
            ++nLast;
        m_pRoot->insertChildren(nLow, cNew.mid(nFirst, nLast - nFirst));
        nFrom = nLow + nLast - nFirst;
        nFirst = nLast;
    }
    // Expanding waits until the entries are in the tree, since setExpanded has no effect on an
    // item without a view. Clearing m_bWasExpanded lets detachEditor fold the entry again when its
    // editor is left.
    for (QTreeWidgetItem* pFileItem : cExpand) {
        m_bWasExpanded = false;
        pFileItem->setExpanded(true);
    }
}

// A file's entry with its hits; for the current editor's file the entry or the hit at the cursor becomes current.
QTreeWidgetItem* FindInFilesWidget::makeFileItem(const ResultItem& in_cItem, int in_nNeedleLength,
                                                 Core::IEditor* in_pEditor)
{
    auto* pFileItem = new QTreeWidgetItem;
    pFileItem->setData(0, PathRole, in_cItem.filePath);
    setModifiedMark(pFileItem, in_cItem.modified);
    // The notice replaces the hits, and m_pCurrent is left alone, so such an entry is not scrolled
    // to when the search ends.
    if (in_cItem.hits.size() >= tooManyHits) {
        new QTreeWidgetItem(pFileItem, QStringList(tr("Too many in file")));
        return pFileItem;
    }
    // Hit lines start at 1, so -1 matches no hit when the file is not the current editor's or its
    // widget is not a text widget.
    int nCursorLine = -1;
    int nCursorColumn = -1;
    if (in_pEditor) {
        // The file's entry is the fallback; addHitItems replaces it when a hit lies at the cursor.
        m_pCurrent = pFileItem;
        if (const QPlainTextEdit* pText = textWidget(in_pEditor)) {
            const QPair<int, int> cCursor = cursorPosition(pText);
            nCursorLine = cCursor.first;
            nCursorColumn = cCursor.second;
        }
    }
    addHitItems(pFileItem, in_cItem, nCursorLine, nCursorColumn, in_nNeedleLength);
    return pFileItem;
}

void FindInFilesWidget::addHitItems(QTreeWidgetItem* in_pFileItem, const ResultItem& in_cItem, int in_nCursorLine,
                                    int in_nCursorColumn, int in_nNeedleLength)
{
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter);
    bool bCursorFound = false;
    for (const ResultHit& cHit : in_cItem.hits) {
        auto* pHit = new QTreeWidgetItem(in_pFileItem,
                                         QStringList(QStringLiteral("%1: %2").arg(cHit.line, 5).arg(cHit.text)));
        pHit->setData(0, PathRole, in_cItem.filePath);
        pHit->setData(0, LineRole, cHit.line);
        pHit->setData(0, ColumnRole, cHit.column);
        pHit->setFont(0, cFont);
        // Both ends count as inside, since the cursor stands behind a hit that openHit has
        // selected: a hit at column 5 with a 3-byte needle covers cursor columns 5 to 8. Where
        // overlapping hits both match, the first one wins.
        if (!bCursorFound && cHit.line == in_nCursorLine && cHit.column <= in_nCursorColumn
            && in_nCursorColumn <= cHit.column + in_nNeedleLength) {
            bCursorFound = true;
            m_pCurrent = pHit;
        }
    }
}

void FindInFilesWidget::setModifiedMark(QTreeWidgetItem* io_pFileItem, bool in_bModified)
{
    // The name is built from the stored path and not from the shown text, so repeated calls do not
    // pile up asterisks.
    const QString cName = QFileInfo(io_pFileItem->data(0, PathRole).toString()).fileName();
    io_pFileItem->setText(0, in_bModified ? cName + QLatin1Char('*') : cName);
    io_pFileItem->setData(0, ModifiedRole, in_bModified);
}

bool FindInFilesWidget::isOpenModified(const QString& in_cPath)
{
    // A file without an open editor counts as unmodified, because any_of over an empty list is
    // false.
    const QList<Core::IEditor*> cEditors = Core::DocumentModel::editorsForFilePath(in_cPath);
    return std::any_of(cEditors.begin(), cEditors.end(),
                       [](const Core::IEditor* in_pEditor) { return in_pEditor->document()->isModified(); });
}

// An entry is marked while an open document of the file is modified, as its editors show.
void FindInFilesWidget::refreshModifiedMarks()
{
    for (int nIndex = 0; m_pRoot && nIndex < m_pRoot->childCount(); ++nIndex) {
        QTreeWidgetItem* pFileItem = m_pRoot->child(nIndex);
        const bool bModified = isOpenModified(pFileItem->data(0, PathRole).toString());
        if (pFileItem->data(0, ModifiedRole).toBool() != bModified)
            setModifiedMark(pFileItem, bModified);
    }
}

// Updates the one entry of the editor's file; a null editor or a document without a path changes
// nothing.
void FindInFilesWidget::onEditorStateChanged(Core::IEditor* in_pEditor)
{
    const QString cPath = in_pEditor ? in_pEditor->document()->filePath().toString() : QString();
    QTreeWidgetItem* pFileItem = cPath.isEmpty() ? nullptr : findFileItem(cPath);
    const bool bModified = pFileItem && isOpenModified(cPath);
    if (pFileItem && pFileItem->data(0, ModifiedRole).toBool() != bModified)
        setModifiedMark(pFileItem, bModified);
}

// The results of files that no open project lists any more go; so do those a running search still finds.
void FindInFilesWidget::onProjectRemoved()
{
    QSet<QString> cOpen;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        for (const Utils::FileName& cFile : pProject->files(ProjectExplorer::Project::AllFiles))
            cOpen.insert(cFile.toString());
    }
    // The set lasts until the next startSearch and makes onResultsReadyAt skip blocks that still
    // name these files.
    for (const QString& cFile : qAsConst(m_cFiles)) {
        if (!cOpen.contains(cFile))
            m_cClosedFiles.insert(cFile);
    }
    int nRemoved = 0;
    // Walking backwards keeps the indexes of the rows not yet visited valid while rows are
    // deleted.
    for (int nIndex = m_pRoot ? m_pRoot->childCount() - 1 : -1; nIndex >= 0; --nIndex) {
        QTreeWidgetItem* pFileItem = m_pRoot->child(nIndex);
        if (cOpen.contains(pFileItem->data(0, PathRole).toString()))
            continue;
        // m_pCurrent may be the entry itself or one of its hits; both go with the delete.
        if (m_pCurrent == pFileItem || (m_pCurrent && m_pCurrent->parent() == pFileItem))
            m_pCurrent = nullptr;
        delete pFileItem;
        ++nRemoved;
    }
    m_nDropped += nRemoved;
    // While a search runs, the caption is left to onFinished, which takes the dropped results into
    // account.
    if (nRemoved == 0 || m_pNewest)
        return;
    if (m_pRoot->childCount() == 0)
        m_pRoot->setText(0, tr("Results appear here"));
    else
        m_pRoot->setText(0, tr("Found '%1' in %2 files").arg(m_pField->text()).arg(m_pRoot->childCount()));
}

QTreeWidgetItem* FindInFilesWidget::findFileItem(const QString& in_cPath) const
{
    for (int nIndex = 0; m_pRoot && nIndex < m_pRoot->childCount(); ++nIndex) {
        if (m_pRoot->child(nIndex)->data(0, PathRole).toString() == in_cPath)
            return m_pRoot->child(nIndex);
    }
    return nullptr;
}

// Undoes what onCurrentEditorChanged set up for the old editor, so it has to run while m_pEditor
// still names that editor. The entry is folded again unless it was already open when the editor
// became current.
void FindInFilesWidget::detachEditor()
{
    if (QPlainTextEdit* pText = textWidget(m_pEditor)) {
        disconnect(pText, &QPlainTextEdit::textChanged, this, &FindInFilesWidget::onEditorTextChanged);
        disconnect(pText->document(), &QTextDocument::contentsChange, this, &FindInFilesWidget::onEditorContentsChange);
        if (!m_bWasExpanded && m_pCurrent) {
            // m_pCurrent is either a file entry, which has children, or a hit row, whose parent is
            // the file entry.
            QTreeWidgetItem* pFileItem = m_pCurrent->childCount() > 0 ? m_pCurrent : m_pCurrent->parent();
            if (pFileItem)
                pFileItem->setExpanded(false);
        }
    }
    m_pCurrent = nullptr;
    m_bWasExpanded = false;
    m_pEditor = nullptr;
    m_pLive->reset();
}

void FindInFilesWidget::onCurrentEditorChanged(Core::IEditor* in_pEditor)
{
    detachEditor();
    QPlainTextEdit* pText = textWidget(in_pEditor);
    if (!pText)
        return;
    connect(pText, &QPlainTextEdit::textChanged, this, &FindInFilesWidget::onEditorTextChanged);
    connect(pText->document(), &QTextDocument::contentsChange, this, &FindInFilesWidget::onEditorContentsChange);
    refreshModifiedMarks();
    m_pCurrent = findFileItem(in_pEditor->document()->filePath().toString());
    if (m_pCurrent) {
        // The state is read before expanding, since detachEditor needs to know whether the user
        // had opened the entry.
        m_bWasExpanded = m_pCurrent->isExpanded();
        m_pCurrent->setExpanded(true);
        // The selection slot may stay connected here: a file entry has children, and
        // onTreeCurrentItemChanged opens only rows without any.
        m_pTree->setCurrentItem(m_pCurrent);
    }
    m_pEditor = in_pEditor;
}

// The edited file's entry is searched again in the editor's text: in the changed lines while the hits are
// followed, else in the whole text.
void FindInFilesWidget::onEditorTextChanged()
{
    QPlainTextEdit* pText = textWidget(m_pEditor);
    const QString cNeedle = m_pField->text();
    if (!pText || cNeedle.isEmpty() || !m_pRoot)
        return;
    const QString cPath = m_pEditor->document()->filePath().toString();
    const QByteArray cUtf8Needle = cNeedle.toUtf8();
    // The followed hits are reused when document, path and needle are still the same; a change in
    // one of them calls for a full search of the document.
    ResultItem cItem = m_pLive->isValid(pText->document(), cPath, cUtf8Needle)
                           ? m_pLive->result()
                           : m_pLive->search(pText->document(), cPath, cUtf8Needle);
    cItem.modified = m_pEditor->document()->isModified();
    if (QTreeWidgetItem* pOld = findFileItem(cPath)) {
        // The old entry is replaced as a whole, so a pointer to it or to one of its hits has to go
        // first. addResultItems then sets m_pCurrent anew from the cursor.
        if (m_pCurrent == pOld || (m_pCurrent && m_pCurrent->parent() == pOld))
            m_pCurrent = nullptr;
        delete pOld;
    }
    if (cItem.hits.isEmpty())
        m_pCurrent = nullptr;
    else
        addResultItems({cItem}, cUtf8Needle.size());
}

// Qt sends contentsChange before textChanged, so m_pLive has taken in the edit when
// onEditorTextChanged asks for the hits.
void FindInFilesWidget::onEditorContentsChange(int in_nPosition, int, int in_nAdded)
{
    m_pLive->update(in_nPosition, in_nAdded);
}

void FindInFilesWidget::connectTreeSelection()
{
    // The unique connection keeps a second call from making the slot run twice per change; it
    // works because the slot is a member function and not a lambda.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &FindInFilesWidget::onTreeCurrentItemChanged,
            Qt::UniqueConnection);
}

// The hit's byte column is turned into characters of its line before the text is selected.
bool FindInFilesWidget::openHit(QTreeWidgetItem* in_pItem, int)
{
    const QString cPath = in_pItem->data(0, PathRole).toString();
    const int nLine = in_pItem->data(0, LineRole).toInt();
    // File entries have no line, which reads as 0, so they are refused here along with the notice
    // row.
    if (cPath.isEmpty() || nLine == 0)
        return false;
    const int nColumn = in_pItem->data(0, ColumnRole).toInt();
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    // An editor that already shows the file is used as it is; otherwise one is opened, with the
    // column passed counting from 0.
    if (!pEditor || pEditor->document()->filePath().toString() != cPath)
        pEditor = Core::EditorManager::openEditorAt(cPath, nLine, std::max(0, nColumn - 1));
    if (QPlainTextEdit* pText = textWidget(pEditor)) {
        QTextCursor cCursor(pText->document());
        cCursor.movePosition(QTextCursor::Start);
        cCursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, nLine - 1);
        const QByteArray cLine = cCursor.block().text().toUtf8();
        // In the line "é = foo", foo has byte column 6; the 5 bytes before it decode to 4
        // characters, so the cursor moves right by 4 and not by 5.
        const int nCharacters = QString::fromUtf8(cLine.left(std::max(0, nColumn - 1))).size();
        cCursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, nCharacters);
        cCursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, m_pField->text().size());
        pText->setTextCursor(cCursor);
    }
    return true;
}

void FindInFilesWidget::onTextEdited(const QString& in_cText)
{
    startSearch(in_cText);
}

void FindInFilesWidget::onTreeItemClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (in_pItem && in_pItem->childCount() > 0 && openHit(in_pItem, in_nColumn))
        m_pTree->setFocus();
}

void FindInFilesWidget::onTreeCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem*)
{
    // Rows with children are left out, so moving through file entries with the keyboard opens no
    // editor. The focus returns to the tree after a hit is opened, which lets the arrow keys go on
    // to the next one.
    if (in_pCurrent && in_pCurrent->childCount() == 0 && openHit(in_pCurrent, 0))
        m_pTree->setFocus();
}

} // namespace Morvanth::Vrn::Editors
