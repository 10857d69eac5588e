/*
 * Checks how Core::BaseFileWizardFactory names and writes generated files, how the dialog for new
 * items lists and runs wizards, and how wide the wizard's step list is. One factory generates
 * three files with different attributes for finishWizard(); the other logs the parameters given to
 * its create() and returns no wizard. Because a modal dialog blocks its caller, the DialogAnswerer
 * is prepared before the call that opens the dialog, and its wait() is checked afterwards. Written
 * files are read back as bytes and compared.
 */
#include "HostTestMain.h"

#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "coreplugin/BaseFileWizard.h"
#include "coreplugin/BaseFileWizardFactory.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"

#include "utils/Wizard.h"

#include <QListWidget>
#include <QPointer>
#include <QWizardPage>
#include <QTextBrowser>
#include <QTreeWidget>

#include <QtTest>

using Core::GeneratedFile;

namespace {

// Generates a.txt (an editor), b.txt (kept when it exists) and c.txt (written by the wizard itself).
class TestWizardFactory : public Core::BaseFileWizardFactory
{
public:
    // Has to be set before files are generated, as their paths are built from it:
    // cFolder/sub/a.txt and so on.
    QString cFolder;
    // Counts files rather than calls: one call with the three files adds 3. It is mutable because
    // postGenerateFiles() is const.
    mutable int nPostGenerated = 0;

    Core::BaseFileWizard* create(QWidget* in_pParent, const Core::WizardDialogParameters&) const override
    {
        return new Core::BaseFileWizard(this, {}, in_pParent);
    }
    Core::GeneratedFiles generateFiles(const QWizard*, QString*) const override
    {
        // Nothing in this factory writes c.txt, so its absence on disk shows that finishWizard()
        // leaves a file with the custom attribute alone.
        return {file("a.txt", GeneratedFile::OpenEditorAttribute), file("b.txt", GeneratedFile::KeepExistingFileAttribute),
                file("c.txt", GeneratedFile::CustomGeneratorAttribute)};
    }
    bool postGenerateFiles(const QWizard*, const Core::GeneratedFiles& in_cFiles, QString*) const override
    {
        nPostGenerated += in_cFiles.size();
        return true;
    }

private:
    GeneratedFile file(const QString& in_cName, GeneratedFile::Attributes in_nAttributes) const
    {
        GeneratedFile cFile(cFolder + "/sub/" + in_cName);
        // The line end is CR LF on purpose: finish() expects a plain "new\n" in the file, so the
        // conversion on writing is checked too.
        cFile.setContents("new\r\n" + in_cName);
        cFile.setAttributes(in_nAttributes);
        return cFile;
    }
};

// Records what its dialog would be given and shows none.
class RecordingFactory : public Core::BaseFileWizardFactory
{
public:
    RecordingFactory(const QString& in_cName, const QString& in_cCategory, bool in_bProject)
    {
        setDisplayName(in_cName);
        // Markup and an empty line let newItemDialog() check that the description is shown as rich
        // text: "<b>b file</b>" has to appear as "b file" with the line breaks kept.
        setDescription("About <b>" + in_cName + "</b>\n\nNext line");
        setCategory(in_cCategory);
        setDisplayCategory("Heading " + in_cCategory);
        // Makes this a project wizard, which gets the projects directory when the dialog is given
        // no location.
        if (in_bProject)
            setSupportedProjectTypes({Core::Id("Test.Project")});
    }
    // Gets one entry for each create(), made of the default path and the extra value "key", such
    // as "/here v".
    mutable QStringList cRuns;

    Core::BaseFileWizard* create(QWidget*, const Core::WizardDialogParameters& in_cParameters) const override
    {
        cRuns << in_cParameters.defaultPath() + " " + in_cParameters.extraValues().value("key").toString();
        // The parameters are all the test needs. Without a wizard nothing further opens that would
        // have to be answered.
        return nullptr;
    }
    Core::GeneratedFiles generateFiles(const QWizard*, QString*) const override { return {}; }
};

} // namespace

class FileWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void finish_data();
    void finish();
    void newItemDialog_data();
    void newItemDialog();
    void utf8Contents_data();
    void utf8Contents();
    void stepListShowsWholeTitles();
};

void FileWizardTest::fileNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "a" << "c" << "/p/a.c";
    QTest::newRow("suffix typed") << "a.c" << "c" << "/p/a.c";
    // The extension may come with or without its dot; "c" and ".c" both give /p/a.c.
    QTest::newRow("dotted extension, suffix typed") << "a.c" << ".c" << "/p/a.c";
    // Only the very suffix of the file kind counts as typed, compared with case: a.h and a.C both
    // get .c appended, and so does "a.", which becomes a..c.
    QTest::newRow("another suffix") << "a.h" << "c" << "/p/a.h.c";
    QTest::newRow("suffix in another case") << "a.C" << "c" << "/p/a.C.c";
    QTest::newRow("only a dot") << "a." << "c" << "/p/a..c";
    QTest::newRow("no extension") << "a" << "" << "/p/a";
}

// A name typed with the file kind's suffix does not get it twice.
void FileWizardTest::fileNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QCOMPARE(Core::BaseFileWizardFactory::buildFileName(QStringLiteral("/p"), typed, extension), name);
}

void FileWizardTest::finish_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("answer"); // 0 no question, else the button
    // Text the question has to contain. The temporary folder is not known yet, so @ holds its
    // place until the row runs.
    QTest::addColumn<QString>("listed");
    // Files expected with the new contents. One that existed and is not named here has to hold
    // "old" still.
    QTest::addColumn<QStringList>("written");

    QTest::newRow("new folder") << QStringList() << 0 << QString() << QStringList({"a.txt", "b.txt"});
    // An existing b.txt is kept anyway, so there is nothing to ask about.
    QTest::newRow("kept file only") << QStringList({"b.txt"}) << 0 << QString() << QStringList({"a.txt"});
    // The conflict over a.txt brings up the question, which also names b.txt as kept. Yes then
    // replaces a.txt only.
    QTest::newRow("overwrite") << QStringList({"a.txt", "b.txt"}) << int(QMessageBox::Yes) << "a.txt\n@/sub/b.txt [kept]"
                               << QStringList({"a.txt"});
    QTest::newRow("declined") << QStringList({"a.txt"}) << int(QMessageBox::No) << "a.txt" << QStringList();
}

void FileWizardTest::finish()
{
    QFETCH(QStringList, existing);
    QFETCH(int, answer);
    QFETCH(QString, listed);
    QFETCH(QStringList, written);
    QTemporaryDir cDir;
    QDir().mkpath(cDir.path() + "/sub");
    for (const QString& cName : existing)
        TestSupport::writeBytes(cDir.path() + "/sub/" + cName, "old");
    TestWizardFactory cFactory;
    cFactory.cFolder = cDir.path();
    // The wizard is never shown; finishWizard() gets it as if the user had just completed it.
    Core::BaseFileWizard cWizard(&cFactory, {});
    TestSupport::DialogAnswerer cDialogs;
    if (answer)
        cDialogs.button(QMessageBox::StandardButton(answer));
    QString cError;
    // Only No makes the result false. The rows without a question have answer 0, which differs
    // from No, and expect true.
    QCOMPARE(cFactory.finishWizard(&cWizard, &cError), answer != QMessageBox::No);
    QVERIFY(cDialogs.wait());
    // Declining is not an error: the result is false, but the message stays empty.
    QVERIFY(cError.isEmpty());
    if (answer) {
        QCOMPARE(cDialogs.seen().size(), 1);
        QVERIFY2(cDialogs.seen()[0].text.contains(QString(listed).replace("@", cDir.path())), qPrintable(cDialogs.seen()[0].text));
    }
    // The kept b.txt and the unwritten c.txt are passed on as well, which makes 3. After No the
    // count stays 0.
    QCOMPARE(cFactory.nPostGenerated, answer == QMessageBox::No ? 0 : 3);
    for (const QString& cName : {QString("a.txt"), QString("b.txt")}) {
        const QByteArray cBytes = TestSupport::readBytes(cDir.path() + "/sub/" + cName);
        // Three outcomes: "new\n" and the name when written, "old" when the file was there and
        // left alone, and no bytes when it was neither there nor written.
        QCOMPARE(cBytes, written.contains(cName) ? "new\n" + cName.toUtf8() : existing.contains(cName) ? QByteArray("old") : QByteArray());
    }
    QVERIFY(!QFileInfo::exists(cDir.path() + "/sub/c.txt"));
}

void FileWizardTest::utf8Contents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("binary");
    const QByteArray cLong = QByteArray(40, 'a') + "\r\n";
    QTest::newRow("ASCII, line ends kept") << cLong + cLong << true;
    QTest::newRow("ASCII, line ends converted") << cLong + cLong << false;
    QTest::newRow("empty") << QByteArray("") << false;
    // The size is given because a plain C string would end at the NUL.
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << true;
    QTest::newRow("non-ASCII in a word") << cLong + "\xc3\xa4" + cLong << false;
    QTest::newRow("non-ASCII at the end") << cLong + "\xc3\xa4" << true;
    // The literal is split because a, b and c are hexadecimal digits and would otherwise be read
    // as part of the last escape.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf" "abc") << true;
    // 0xff never occurs in UTF-8, and 0xc3 starts a two-byte sequence that is not completed.
    // Decoding puts replacement characters there, and the file made from the bytes has to hold the
    // same ones.
    QTest::newRow("invalid bytes") << cLong + "\xff\xc3" << true;
}

// UTF-8 bytes give the same text and the same file as the text made from them.
void FileWizardTest::utf8Contents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, binary);
    QTemporaryDir cDir;
    GeneratedFile cFromBytes(cDir.path() + "/bytes.txt");
    cFromBytes.setUtf8Contents(bytes);
    cFromBytes.setBinary(binary);
    GeneratedFile cFromText(cDir.path() + "/text.txt");
    // Passing the size keeps the text after a NUL.
    cFromText.setContents(QString::fromUtf8(bytes.constData(), bytes.size()));
    cFromText.setBinary(binary);
    QVERIFY(cFromBytes.write(nullptr));
    QVERIFY(cFromText.write(nullptr));
    QCOMPARE(TestSupport::readBytes(cFromBytes.path()), TestSupport::readBytes(cFromText.path()));
    QCOMPARE(cFromBytes.contents(), cFromText.contents());
    // New contents have to take the place of the bytes set earlier, also after these were written
    // once.
    cFromBytes.setContents("other");
    QVERIFY(cFromBytes.write(nullptr));
    QCOMPARE(TestSupport::readBytes(cFromBytes.path()), QByteArray("other"));
}

void FileWizardTest::newItemDialog_data()
{
    QTest::addColumn<QString>("choice"); // empty: cancelled
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("deleteChosen");
    // "/here v|" means that "b file" ran once with the location /here and the value v, while "a
    // project" did not run. PROJECTS is replaced by the projects directory set in the test.
    QTest::addColumn<QString>("runs"); // of "b file", then of "a project"

    QTest::newRow("file wizard") << "b file" << "/here" << false << "/here v|";
    QTest::newRow("project wizard, projects folder") << "a project" << "" << false << "|PROJECTS v";
    QTest::newRow("cancelled") << "" << "/here" << false << "|";
    QTest::newRow("deleted while the dialog is open") << "a project" << "/here" << true << "|";
}

// File > New File or Project...: wizards listed under their headings by category and name, the chosen one
// run for the location with the extra values; one deleted meanwhile is not run.
void FileWizardTest::newItemDialog()
{
    QFETCH(QString, choice);
    QFETCH(QString, location);
    QFETCH(bool, deleteChosen);
    QFETCH(QString, runs);
    Core::DocumentManager::setProjectsDirectory(Utils::FileName::fromString("/projects"));
    // The test owns the three factories: it reads cRuns after the dialog has closed and then
    // deletes them.
    auto* pFile = new RecordingFactory("b file", "2", false);
    auto* pProject = new RecordingFactory("a project", "2", true);
    auto* pOther = new RecordingFactory("c other", "1", false);
    // Becomes null when the row deletes the factory, so the checks at the end never touch a dead
    // object.
    QPointer<RecordingFactory> pProjectGuard(pProject);
    TestSupport::DialogAnswerer cDialogs;
    QString cListed;
    QString cDescription;
    // Runs while showNewItemDialog() is waiting in its dialog. The captured locals outlive it
    // because wait() is called before they go out of scope.
    cDialogs.run([&](QWidget* in_pDialog) {
        auto* pTree = in_pDialog->findChild<QTreeWidget*>("wizardTree");
        QVERIFY(pTree);
        // Builds the listing as "heading: names; " for each top-level item. The factories are
        // passed as b, a, c, so the expected text also proves the sorting by category and then by
        // name.
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            QStringList cNames;
            for (int j = 0; j < pTree->topLevelItem(i)->childCount(); ++j)
                cNames << pTree->topLevelItem(i)->child(j)->text(0);
            cListed += pTree->topLevelItem(i)->text(0) + ": " + cNames.join(", ") + "; ";
        }
        if (choice.isEmpty()) {
            static_cast<QDialog*>(in_pDialog)->reject();
            return;
        }
        // The wizards are children of the headings, so the search has to be recursive.
        const QList<QTreeWidgetItem*> cItems = pTree->findItems(choice, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(cItems.size(), 1);
        pTree->setCurrentItem(cItems.first());
        // The description belongs to the current item, so it is read after the selection and
        // before the dialog closes.
        cDescription = in_pDialog->findChild<QTextBrowser*>("descriptionBrowser")->toPlainText();
        // The deletion falls between choosing and accepting, when the dialog's current item still
        // belongs to the deleted factory.
        if (deleteChosen)
            delete pProject;
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    QVariantMap cExtra;
    cExtra.insert("key", "v");
    Core::ICore::showNewItemDialog("New", {pFile, pProject, pOther}, location, cExtra);
    QVERIFY(cDialogs.wait());
    QCOMPARE(cListed, QString("Heading 1: c other; Heading 2: a project, b file; "));
    if (!choice.isEmpty())
        QCOMPARE(cDescription, "About " + choice + "\n\nNext line");
    // A deleted factory counts as an empty list, so that row expects the same "|" as a cancelled
    // dialog.
    QCOMPARE(pFile->cRuns.join(',') + "|" + (pProjectGuard ? pProject->cRuns.join(',') : QString()),
             QString(runs).replace("PROJECTS", "/projects"));
    delete pFile;
    // Null when the row has deleted the factory already, and deleting null does nothing.
    delete pProjectGuard.data();
    delete pOther;
}

HOST_GUI_TEST_MAIN(FileWizardTest)
// The wizard's step list is as wide as its longest title (in bold, as the current step is shown).
void FileWizardTest::stepListShowsWholeTitles()
{
    Utils::Wizard cWizard;
    for (const char* pTitle : {"Location", "Properties", "Filename and Project Management"}) {
        auto* pPage = new QWizardPage;
        pPage->setTitle(QLatin1String(pTitle));
        // The wizard takes ownership of the page.
        cWizard.addPage(pPage);
    }
    cWizard.show();
    // The item rectangles measured below mean something only once the window has been laid out and
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&cWizard));
    auto* pList = cWizard.findChild<QListWidget*>(QStringLiteral("WizardProgress"));
    QVERIFY(pList);
    QCOMPARE(pList->count(), 3);
    QFont cBold = pList->font();
    // Bold text is wider, and any step can become the current one, so all titles are measured in
    // bold.
    cBold.setBold(true);
    for (int i = 0; i < pList->count(); ++i) {
        const QRect cItem = pList->visualItemRect(pList->item(i));
        // Wraps the title at the item's width with ample height. A single word that is too wide
        // shows up in the width, and a title wrapped into more lines than fit shows up in the
        // height, where one pixel is tolerated.
        const QRect cText = QFontMetrics(cBold).boundingRect(QRect(0, 0, cItem.width(), 1000), Qt::TextWordWrap,
                                                             pList->item(i)->text());
        QVERIFY2(cText.width() <= cItem.width() && cText.height() <= cItem.height() + 1,
                 qPrintable(pList->item(i)->text()));
    }
    // A one-word title has to fit on one line, so its full bold width is compared without
    // wrapping.
    QVERIFY(pList->visualItemRect(pList->item(1)).width() >= QFontMetrics(cBold).horizontalAdvance("Properties"));
}

#include "tst_filewizard.moc"
