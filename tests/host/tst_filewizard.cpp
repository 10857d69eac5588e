#include "HostTestMain.h"

#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "coreplugin/BaseFileWizard.h"
#include "coreplugin/BaseFileWizardFactory.h"

#include <QtTest>

using Core::GeneratedFile;

namespace {

// Generates a.txt (an editor), b.txt (kept when it exists) and c.txt (written by the wizard itself).
class TestWizardFactory : public Core::BaseFileWizardFactory
{
public:
    QString cFolder;
    mutable int nPostGenerated = 0;

    Core::BaseFileWizard* create(QWidget* in_pParent, const Core::WizardDialogParameters&) const override
    {
        return new Core::BaseFileWizard(this, {}, in_pParent);
    }
    Core::GeneratedFiles generateFiles(const QWizard*, QString*) const override
    {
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
        cFile.setContents("new\r\n" + in_cName);
        cFile.setAttributes(in_nAttributes);
        return cFile;
    }
};

} // namespace

class FileWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void finish_data();
    void finish();
};

void FileWizardTest::finish_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("answer"); // 0 no question, else the button
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("new folder") << QStringList() << 0 << QString() << QStringList({"a.txt", "b.txt"});
    QTest::newRow("kept file only") << QStringList({"b.txt"}) << 0 << QString() << QStringList({"a.txt"});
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
    Core::BaseFileWizard cWizard(&cFactory, {});
    TestSupport::DialogAnswerer cDialogs;
    if (answer)
        cDialogs.button(QMessageBox::StandardButton(answer));
    QString cError;
    QCOMPARE(cFactory.finishWizard(&cWizard, &cError), answer != QMessageBox::No);
    QVERIFY(cDialogs.wait());
    QVERIFY(cError.isEmpty());
    if (answer) {
        QCOMPARE(cDialogs.seen().size(), 1);
        QVERIFY2(cDialogs.seen()[0].text.contains(QString(listed).replace("@", cDir.path())), qPrintable(cDialogs.seen()[0].text));
    }
    QCOMPARE(cFactory.nPostGenerated, answer == QMessageBox::No ? 0 : 3);
    for (const QString& cName : {QString("a.txt"), QString("b.txt")}) {
        const QByteArray cBytes = TestSupport::readBytes(cDir.path() + "/sub/" + cName);
        QCOMPARE(cBytes, written.contains(cName) ? "new\n" + cName.toUtf8() : existing.contains(cName) ? QByteArray("old") : QByteArray());
    }
    QVERIFY(!QFileInfo::exists(cDir.path() + "/sub/c.txt"));
}

HOST_GUI_TEST_MAIN(FileWizardTest)
#include "tst_filewizard.moc"
