#include "DialogAnswerer.h"
#include "HostTestMain.h"

#include "texteditor/BaseTextEditor.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"

#include <QThread>

using namespace Core;

namespace {

void writeFile(const QString& in_cPath, const QByteArray& in_cData)
{
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(in_cData);
}

QByteArray readFile(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

TextEditor::TextDocument* textOf(IEditor* in_pEditor)
{
    return static_cast<TextEditor::BaseTextEditor*>(in_pEditor)->textDocument();
}

} // namespace

// Documents and editors: opening files in the plain text editor, reloading after outside changes, and
// asking before modified documents are saved or dropped.
class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openFileInPlainTextEditor();
    void outsideChangeReloads_data();
    void outsideChangeReloads();
    void saveModifiedDocumentsAsks_data();
    void saveModifiedDocumentsAsks();
    void closeAllEditorsCanBeCancelled();

private:
    QString m_cFile;
    std::unique_ptr<QTemporaryDir> m_pFolder;
    TextEditor::PlainTextEditorFactory m_cFactory;
};

void TestDocuments::init()
{
    m_pFolder = std::make_unique<QTemporaryDir>();
    m_cFile = m_pFolder->filePath(QStringLiteral("notes.txt"));
    writeFile(m_cFile, "first\n");
}

void TestDocuments::cleanup()
{
    EditorManager::closeAllEditors(false);
}

void TestDocuments::openFileInPlainTextEditor()
{
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    QVERIFY(pEditor);
    QCOMPARE(textOf(pEditor)->plainText(), QStringLiteral("first\n"));
    QCOMPARE(pEditor->document()->filePath().toString(), m_cFile);
    QCOMPARE(EditorManager::openEditor(m_cFile), pEditor);
    QCOMPARE(EditorManager::visibleEditors().size(), 1);
    QCOMPARE(EditorManager::currentEditor(), pEditor);

    TestSupport::DialogAnswerer cDialogs;
    cDialogs.accept().withText(QStringLiteral("missing.txt"));
    QVERIFY(!EditorManager::openEditor(m_pFolder->filePath(QStringLiteral("missing.txt"))));
    QVERIFY(cDialogs.wait());
}

// Unmodified: reloaded without a question. Modified: the user is asked; No keeps the own text.
void TestDocuments::outsideChangeReloads_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("unmodified, silent") << false << 0 << "second\n";
    QTest::newRow("modified, reload") << true << int(QMessageBox::Yes) << "second\n";
    QTest::newRow("modified, keep") << true << int(QMessageBox::No) << "mine";
}

void TestDocuments::outsideChangeReloads()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(QString, text);
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    TextEditor::TextDocument* pDocument = textOf(pEditor);
    if (modified)
        pDocument->setPlainText(QStringLiteral("mine"));
    TestSupport::DialogAnswerer cDialogs;
    if (answer)
        cDialogs.button(QMessageBox::StandardButton(answer)).withText(QStringLiteral("changed on disk"));
    QSignalSpy cReloaded(pDocument, &IDocument::reloadFinished);
    QThread::msleep(20);
    writeFile(m_cFile, "second\n");
    QTRY_COMPARE_WITH_TIMEOUT(pDocument->plainText(), text, 5000);
    QVERIFY(cDialogs.wait());
    QCOMPARE(pDocument->isModified(), text == QLatin1String("mine"));
    QCOMPARE(cReloaded.size(), text == QLatin1String("mine") ? 0 : 1);
}

void TestDocuments::saveModifiedDocumentsAsks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("save all") << "Save All" << true << false << QByteArray("changed");
    QTest::newRow("do not save") << "Do Not Save" << true << false << QByteArray("first\n");
    QTest::newRow("cancel") << "Cancel" << false << true << QByteArray("first\n");
}

void TestDocuments::saveModifiedDocumentsAsks()
{
    QFETCH(QString, button);
    QFETCH(bool, result);
    QFETCH(bool, canceled);
    QFETCH(QByteArray, onDisk);
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    textOf(pEditor)->setPlainText(QStringLiteral("changed"));
    QCOMPARE(DocumentManager::modifiedDocuments(), QList<IDocument*>{pEditor->document()});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(button).withText(QStringLiteral("notes.txt"));
    bool bCanceled = !canceled;
    QCOMPARE(DocumentManager::saveAllModifiedDocuments(QString(), &bCanceled), result);
    QVERIFY(cDialogs.wait());
    QCOMPARE(bCanceled, canceled);
    QCOMPARE(readFile(m_cFile), onDisk);
    // The IDE's own save is no outside change: nothing is reloaded or asked.
    QTest::qWait(200);
    QCOMPARE(textOf(pEditor)->plainText(), QStringLiteral("changed"));
}

void TestDocuments::closeAllEditorsCanBeCancelled()
{
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    textOf(pEditor)->setPlainText(QStringLiteral("changed"));
    QSignalSpy cClosed(EditorManager::instance(), &EditorManager::editorsClosed);
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QStringLiteral("Cancel")).button(QStringLiteral("Do Not Save"));
    QVERIFY(!EditorManager::closeAllEditors());
    QCOMPARE(EditorManager::visibleEditors().size(), 1);
    QVERIFY(EditorManager::closeAllEditors());
    QVERIFY(cDialogs.wait());
    QVERIFY(EditorManager::visibleEditors().isEmpty());
    QCOMPARE(cClosed.size(), 1);
    QVERIFY(DocumentManager::modifiedDocuments().isEmpty());
}

HOST_GUI_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
