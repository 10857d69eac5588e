/*
 * Presents a QTextDocument as a file that can be edited, and keeps text marks on their lines while
 * the text changes. Opening and reloading both go through readFile() and replaceKeepingMarks(),
 * whereas ordinary edits reach the marks through onContentsChange(). Text is written as UTF-8 and
 * read as such unless a codec is given. A hash of the bytes last read or written lets
 * isLoadedFrom() recognise a file with the same content.
 */
#include "texteditor/TextDocument.h"

#include "texteditor/TextMark.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPlainTextDocumentLayout>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTextCodec>
#include <QTextDocument>

namespace TextEditor {

TextDocument::TextDocument(QObject* in_pParent) : Core::IDocument(in_pParent), m_pDocument(new QTextDocument(this))
{
    // QPlainTextEdit works only with a document that has this layout.
    m_pDocument->setDocumentLayout(new QPlainTextDocumentLayout(m_pDocument));
    setMimeType(QStringLiteral("text/plain"));
    connect(m_pDocument, &QTextDocument::contentsChanged, this, &Core::IDocument::contentsChanged);
    connect(m_pDocument, &QTextDocument::modificationChanged, this, &Core::IDocument::changed);
    // The layout makes the document tell where each change was, which the marks follow.
    connect(m_pDocument, &QTextDocument::contentsChange, this, &TextDocument::onContentsChange);
}

void TextDocument::onContentsChange(int in_nPosition, int /*in_nRemoved*/, int in_nAdded)
{
    // The difference to the stored count tells how many lines the edit added: 10 lines becoming 12
    // gives 2, and joining two lines gives -1.
    const int nLines = m_pDocument->blockCount();
    if (!m_bReplacing)
        for (TextMark* pMark : qAsConst(m_cMarks))
            pMark->followEdit(in_nPosition, in_nPosition + in_nAdded, nLines - m_nLines);
    // Also kept up to date during a replacement, or the next edit would be measured from the old
    // text.
    m_nLines = nLines;
}

// While the text is replaced, the marks answer the lines they had before.
void TextDocument::replaceKeepingMarks(const QString& in_cText)
{
    QHash<TextMark*, int> cLines;
    for (TextMark* pMark : qAsConst(m_cMarks))
        cLines.insert(pMark, pMark->lineNumber());
    // Setting the text is reported as a change of the whole content. The flag keeps
    // onContentsChange() from moving the marks by it, as they are put back by line number below.
    m_bReplacing = true;
    m_pDocument->setPlainText(in_cText);
    m_bReplacing = false;
    // The change's slots may have taken marks out or put new ones in.
    {
        // Holds back this document's signals during the moves, so that one marksChanged() stands
        // for them all. The scope ends before that emit, which would otherwise be blocked too.
        const QSignalBlocker cQuiet(this);
        for (TextMark* pMark : qAsConst(m_cMarks))
            pMark->move(cLines.value(pMark, pMark->lineNumber()));
    }
    emit marksChanged();
}

// The marks outlive the document: they only forget it.
TextDocument::~TextDocument()
{
    for (TextMark* pMark : qAsConst(m_cMarks))
        pMark->attach(nullptr);
}

bool TextDocument::addMark(TextMark* in_pMark)
{
    // A mark belongs to one document at a time and must be removed from it before it can be added
    // to another.
    if (!in_pMark || in_pMark->document())
        return false;
    m_cMarks.append(in_pMark);
    in_pMark->attach(this);
    return true;
}

void TextDocument::removeMark(TextMark* in_pMark)
{
    if (!m_cMarks.removeOne(in_pMark))
        return;
    in_pMark->attach(nullptr);
    emit marksChanged();
}

QTextDocument* TextDocument::document() const
{
    return m_pDocument;
}

QString TextDocument::plainText() const
{
    return m_pDocument->toPlainText();
}

void TextDocument::setPlainText(const QString& in_cText)
{
    // Counts as an ordinary edit for the marks, unlike the replacement in readFile().
    m_pDocument->setPlainText(in_cText);
}

bool TextDocument::readFile(QString* out_pErrorString, const QString& in_cFileName, QTextCodec* in_pCodec)
{
    QFile cFile(in_cFileName);
    // Failing here leaves the text, the marks and the hash as they were.
    if (!cFile.open(QIODevice::ReadOnly)) {
        if (out_pErrorString)
            *out_pErrorString = tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(in_cFileName), cFile.errorString());
        return false;
    }
    const QByteArray cBytes = cFile.readAll();
    replaceKeepingMarks(in_pCodec ? in_pCodec->toUnicode(cBytes) : QString::fromUtf8(cBytes));
    m_pDocument->setModified(false);
    // The hash covers the raw bytes, not the decoded text, so it can be compared with a file
    // whatever codec was used.
    m_cFileHash = QCryptographicHash::hash(cBytes, QCryptographicHash::Sha256);
    return true;
}

Core::IDocument::OpenResult TextDocument::open(QString* out_pErrorString, const QString& in_cFileName,
                                               const QString& in_cRealFileName)
{
    // The text is read from one name and the document filed under the other; the path is set only
    // after a successful read.
    if (!readFile(out_pErrorString, in_cRealFileName))
        return ReadError;
    setFilePath(Utils::FileName::fromString(in_cFileName));
    return Success;
}

bool TextDocument::save(QString* out_pErrorString, const QString& in_cFileName, bool)
{
    // An empty name means the document's own path. After a save under another name the document
    // belongs to that file.
    const QString cFileName = in_cFileName.isEmpty() ? filePath().toString() : in_cFileName;
    QSaveFile cFile(cFileName);
    const QByteArray cBytes = plainText().toUtf8();
    // QSaveFile writes to a temporary file, and commit() puts it in place of the target. A failed
    // open or write ends the condition before the commit, so the old file stays whole.
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cBytes) < 0 || !cFile.commit()) {
        if (out_pErrorString)
            *out_pErrorString = tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(cFileName), cFile.errorString());
        return false;
    }
    m_pDocument->setModified(false);
    m_cFileHash = QCryptographicHash::hash(cBytes, QCryptographicHash::Sha256);
    setFilePath(Utils::FileName::fromString(cFileName));
    return true;
}

// Ignoring an outside change keeps the text and marks it modified, since it differs from the file now.
bool TextDocument::reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType in_nType)
{
    if (in_nFlag == FlagIgnore) {
        if (in_nType == TypeContents)
            m_pDocument->setModified(true);
        return true;
    }
    return reloadWith(out_pErrorString, nullptr);
}

bool TextDocument::reloadWith(QString* out_pErrorString, QTextCodec* in_pCodec)
{
    // The two signals come as a pair, even when reading fails, so a listener that prepares on the
    // first can rely on the second.
    emit aboutToReload();
    const bool bRead = readFile(out_pErrorString, filePath().toString(), in_pCodec);
    emit reloadFinished(bRead);
    return bRead;
}

bool TextDocument::isModified() const
{
    return m_pDocument->isModified();
}

bool TextDocument::isSaveAsAllowed() const
{
    return true;
}

bool TextDocument::setContents(const QByteArray& in_cContents)
{
    setPlainText(QString::fromUtf8(in_cContents));
    return true;
}

bool TextDocument::isLoadedFrom(const QString& in_cFile) const
{
    QFile cFile(in_cFile);
    // The hash is empty until a file has been read or saved, and then no file matches.
    if (m_cFileHash.isEmpty() || !QFileInfo(in_cFile).isFile() || !cFile.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash cHash(QCryptographicHash::Sha256);
    // The file is read through the hash, not loaded as text; addData() returns false if it cannot
    // be read to its end.
    return cHash.addData(&cFile) && cHash.result() == m_cFileHash;
}

} // namespace TextEditor
