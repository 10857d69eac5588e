/*
 * Drives a real SettingsWidget with simulated key presses and clicks, and checks its kit list,
 * text field, message line, icon and buttons. Before each test, init fills a temporary folder with
 * good and broken kits, points the registry at a file in it, installs only the alpha kit and
 * configures the shared Configurations object. Widget tests then call makeWidget, after any change
 * to the installed kits that the widget should start with, and cleanup drops the widget first and
 * the folder last. Status texts and colours are checked on a bare tree item instead, without a
 * widget.
 */
#include "KitModelFixture.h"
#include "ShownText.h"
#include "TestSupport.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "config/SettingsWidget.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStandardPaths>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace KitModelFixture;
using Morvanth::Config::Configurations;
using Morvanth::Config::SettingsWidget;

namespace {

const QString kTick = ":/morvanth/res/tick.png";
const QString kWarning = ":/morvanth/res/warning.png";
// The colour expected for the "redefined" rows of sdkStatus_data.
const QColor kAmber(200, 170, 0);

// Paths are shown with the system's own separators.
QString shownForm(const QString& in_cPath)
{
    // On Windows "C:/kits/a" becomes "C:\kits\a"; elsewhere the text stays as it is. Texts that
    // the widget shows are compared in this form, folders from the kit model in the form with
    // forward slashes.
    return QDir::toNativeSeparators(in_cPath);
}

// Asks the kit model, not the widget, so a test can tell a changed list from a changed
// installation. The order is the model's own: addAndRemove expects fresh before alpha here, while
// the tree shows Alpha first.
QStringList installedFolders()
{
    std::vector<std::string> folders;
    Configurations::instance()->installedKitFolders(folders);
    QStringList list;
    for (const std::string& folder : folders)
        list << QString::fromStdString(folder);
    return list;
}

// Runs the action when the next modal dialog is up, then closes that dialog.
void onNextModal(std::function<void(QWidget*)> in_cAction)
{
    // A modal dialog blocks the click that opens it and runs its own event loop, so the action has
    // to be scheduled before the click. The timer fires inside that loop, and has no parent
    // because it deletes itself once it has found a dialog.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, in_cAction]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before the action runs, since an action that processes events would otherwise
        // let the timer fire again for the same dialog.
        timer->stop();
        timer->deleteLater();
        in_cAction(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    timer->start(10);
}

// Replaces any earlier content. A failed check marks the running test as failed but returns only
// from this function, not from its caller.
void writeFile(const QString& in_cPath, const QByteArray& in_cText)
{
    QFile file(in_cPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(in_cText), qint64(in_cText.size()));
}

// The handler that initTestCase replaces. Messages that are not dropped go on to it, and
// cleanupTestCase puts it back.
QtMessageHandler g_pDefaultHandler = nullptr;

// The offscreen platform says so each time a shown label changes the window's size limits.
void dropSizeHintNotes(QtMsgType in_nType, const QMessageLogContext& in_cContext, const QString& in_cText)
{
    if (!in_cText.contains(QLatin1String("does not support propagateSizeHints")))
        g_pDefaultHandler(in_nType, in_cContext, in_cText);
}

} // namespace

// Qt Test runs the private slots as tests, and takes the data rows for a test from the slot of the
// same name ending in _data. init and cleanup run around every row, so each row starts with its
// own folder, registry and kit model.
class SettingsWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void initialRow();
    void typing_data();
    void typing();
    void emptyTextKeepsAdd();
    void addAndRemove();
    void noKits();
    void removalThatLeavesTheKitInstalled();
    void reasonLineMovesNothing();
    void addFailure();
    void badLocation();
    void cancelledChooser();
    void removeUsedKit_data();
    void removeUsedKit();
    void sdkStatus_data();
    void sdkStatus();

private:
    // Only joins the names; the file need not exist, as with "missing". Usable only between init
    // and cleanup, when m_pDir is set.
    QString path(const QString& in_cName) const { return m_pDir->filePath(in_cName); }
    // Finds a part of the widget by type and object name. The names must match the widget's own to
    // the letter, including the spelling "pushButoon_root_browse".
    template<typename T>
    T* child(const char* in_pName) const
    {
        T* widget = m_pWidget->findChild<T*>(in_pName);
        // Ends the whole run, because callers use the pointer unchecked and QVERIFY cannot be used
        // in a function that returns a value.
        if (!widget)
            qFatal("no %s", in_pName);
        return widget;
    }
    QTreeWidget* tree() const { return child<QTreeWidget>("treeWidget_kits"); }
    QLineEdit* field() const { return child<QLineEdit>("lineEdit_root_location"); }
    QPushButton* addButton() const { return child<QPushButton>("pushButton_add"); }
    QPushButton* removeButton() const { return child<QPushButton>("pushButton_remove"); }
    QString message() const { return TestSupport::shownText(child<QLabel>("label_root_reason")); }
    // The resource shown by the icon label; empty when hidden.
    QString icon() const;
    void type(const QString& in_cText);
    QStringList rowTexts(int in_nRow) const;
    void makeWidget();

    // Owned by the test: made in init, deleted in cleanup.
    QTemporaryDir* m_pDir = nullptr;
    // Owned by the test and without a parent. Stays null in tests that never call makeWidget, such
    // as sdkStatus.
    SettingsWidget* m_pWidget = nullptr;
};

void SettingsWidgetTest::initTestCase()
{
    // The folder chooser's history goes to Qt's test locations, not into the user's configuration.
    QStandardPaths::setTestModeEnabled(true);
    // The icon paths at the top are resource paths, and icon() loads its comparison images from
    // them.
    Morvanth::Vrn::Plugin::registerResources();
    g_pDefaultHandler = qInstallMessageHandler(dropSizeHintNotes);
}

void SettingsWidgetTest::cleanupTestCase()
{
    qInstallMessageHandler(g_pDefaultHandler);
}

// Lays out one folder for each case that the tests pick by name. Only alpha gets installed; the
// others lie on disk for the tests to type in.
void SettingsWidgetTest::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // Set before the first call that adds or reads kits, so that these work on a registry file
    // inside the temporary folder.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(path("registry.json")));
    KitDraft alpha;
    alpha.uuid = "{Alpha}";
    alpha.name = "Alpha";
    QVERIFY(writeKit(path("alpha").toStdString(), alpha));
    KitDraft fresh;
    fresh.uuid = "{Fresh}";
    fresh.name = "Fresh";
    // Makes this kit show up as a limited platform once it is added, unlike alpha, which is listed
    // as amd64.
    fresh.target = "x86";
    QVERIFY(writeKit(path("fresh").toStdString(), fresh));
    KitDraft other;
    other.uuid = "{Other}";
    // Differs from the kCompatibility value given to configure below, which is what makes this kit
    // incompatible.
    other.compatibility = "{other}";
    QVERIFY(writeKit(path("other").toStdString(), other));
    // The same draft in a second folder, hence the same identity as the installed kit.
    QVERIFY(writeKit(path("alphacopy").toStdString(), alpha));
    QVERIFY(QDir().mkpath(path("plain")));
    // A folder name that holds markup. The message must show it literally, which fails if a label
    // takes the name as rich text.
    QVERIFY(QDir().mkpath(path("<img src=x.png><u>p")));
    QVERIFY(QDir().mkpath(path("empty")));
    writeFile(path("empty/sdk.xml"), "");
    QVERIFY(QDir().mkpath(path("noroot")));
    // Well-formed XML, but its outermost element is "sdk" instead of "root".
    writeFile(path("noroot/sdk.xml"), "<?xml version=\"1.0\"?>\n<sdk/>\n");
    QVERIFY(QDir().mkpath(path("damaged")));
    // Breaks off inside the closing name tag on the fourth line, the line number that the message
    // has to give.
    writeFile(path("damaged/sdk.xml"), "<?xml version=\"1.0\"?>\n<root>\n  <id>\n    <name>Cut</name\n");
    QVERIFY(writeKit(path("changed").toStdString(), fresh));
    QFile changed(path("changed/sdk.xml"));
    QVERIFY(changed.open(QIODevice::ReadOnly));
    const QByteArray text = changed.readAll();
    changed.close();
    // Without this check, a changed layout of the written file would make the replacement below do
    // nothing, and the "changed" row would test an intact kit.
    QVERIFY(text.contains("<name>Fresh</name>"));
    // "Frisk" is as long as "Fresh", so the size of the file stays the same and only its content
    // differs from what the checksums were made for.
    writeFile(path("changed/sdk.xml"), QByteArray(text).replace("<name>Fresh</name>", "<name>Frisk</name>"));
    writeFile(path("afile"), "text");
    // Installed before configure, so the kit model knows alpha from the start. Tests that add or
    // remove a kit this way later on have to call refresh themselves.
    QCOMPARE(dk_add_kit(path("alpha").toUtf8().constData()), int(DK_OK));
    QCOMPARE(Configurations::instance()->configure("db.xml", kCompatibility, true), int(DK_OK));
}

// Also runs after a test that failed and returned early. The widget goes before the shared
// configuration that it works with, and the folder last, as it holds the registry file. Both
// pointers are reset, so a next test without a widget deletes only null.
void SettingsWidgetTest::cleanup()
{
    delete m_pWidget;
    m_pWidget = nullptr;
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
    delete m_pDir;
    m_pDir = nullptr;
}

// Called by the tests and not by init, because some of them, such as noKits and badLocation, first
// change which kits are installed.
void SettingsWidgetTest::makeWidget()
{
    m_pWidget = new SettingsWidget;
    m_pWidget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWidget));
}

QString SettingsWidgetTest::icon() const
{
    const auto* label = child<QLabel>("label_root_reason_icon");
    // Asks whether the label itself is hidden within the widget, whatever the state of the window.
    if (!label->isVisibleTo(m_pWidget))
        return QString();
    // A pixmap does not remember the resource it came from, so the pixels are compared. Images of
    // different formats count as unequal, hence the conversion to the shown format below.
    const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
    for (const QString& resource : {kTick, kWarning})
        if (shown == QImage(resource).convertToFormat(shown.format()))
            return resource;
    // Neither picture matched. This equals no expected value, so the comparison in the test fails
    // and shows it.
    return "?";
}

// Clears the old text first, then sends one key press per character, so the widget reacts to every
// partial path as it would for a user. An empty text leaves the field cleared, with no key
// pressed.
void SettingsWidgetTest::type(const QString& in_cText)
{
    field()->clear();
    QTest::keyClicks(field(), in_cText);
}

// Gives name, folder, platform and status. A missing row gives an empty list, so callers that
// index into the result check the row count first.
QStringList SettingsWidgetTest::rowTexts(int in_nRow) const
{
    const QTreeWidgetItem* row = tree()->topLevelItem(in_nRow);
    if (!row)
        return {};
    return {row->text(0), row->text(1), row->text(2), row->text(3)};
}

void SettingsWidgetTest::initialRow()
{
    makeWidget();
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = tree()->topLevelItem(0);
    QCOMPARE(rowTexts(0), (QStringList{"Alpha - release", shownForm(path("alpha")), "amd64", "OK"}));
    QCOMPARE(row->data(0, Qt::UserRole).toString(), QString("kitres://{alpha}"));
    QCOMPARE(row->foreground(3).color(), QColor(Qt::darkGreen));
    QCOMPARE(tree()->currentItem(), row);
    // Every column is wide enough for its texts and heading.
    for (int column = 0; column < tree()->columnCount(); ++column) {
        // Read before the resize, which sets the column to the width its contents need. A column
        // 80 wide whose texts need 120 would fail here.
        const int width = tree()->columnWidth(column);
        tree()->resizeColumnToContents(column);
        QVERIFY2(width >= tree()->columnWidth(column), qPrintable(QString::number(column)));
    }
    QCOMPARE(field()->text(), shownForm(path("alpha")));
    QCOMPARE(message(), QString("SDK has been added."));
    QCOMPARE(icon(), kTick);
    QVERIFY(!addButton()->isEnabled());
    QVERIFY(removeButton()->isEnabled());
}

// Qt Test collects the rows before init runs, when m_pDir is still null, so path() cannot be used
// here. $PATH, $ALPHA and $DESCRIPTION stand for the paths, and typing() fills them in.
void SettingsWidgetTest::typing_data()
{
    QTest::addColumn<QString>("folder");      // below the temporary folder
    QTest::addColumn<QString>("message");     // $PATH: the folder typed, in Windows form
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("add");

    QTest::newRow("kit that can be added") << "fresh" << "SDK is compatible and can be added." << kTick << true;
    QTest::newRow("incompatible kit") << "other" << "SDK is not compatible with this IDE version." << kWarning
                                      << false;
    const QString noKit = "\"$PATH\" is not an SDK root folder: it has no SDK description file (sdk.xml).";
    QTest::newRow("folder without kit") << "plain" << noKit << kWarning << false;
    QTest::newRow("folder without kit, markup in its name") << "<img src=x.png><u>p" << noKit << kWarning << false;
    QTest::newRow("empty description file")
        << "empty" << "The SDK description file \"$DESCRIPTION\" is empty." << kWarning << false;
    QTest::newRow("description file without its root")
        << "noroot" << "The SDK description file \"$DESCRIPTION\" is damaged: it has no <root> element." << kWarning
        << false;
    QTest::newRow("description file cut short")
        << "damaged" << "The SDK description file \"$DESCRIPTION\" is damaged: it is not well-formed XML (line 4)."
        << kWarning << false;
    QTest::newRow("kit changed since its checksums were made")
        << "changed" << "The SDK in \"$PATH\" has been changed: its files do not match their checksums." << kWarning
        << false;
    QTest::newRow("a file") << "afile" << "\"$PATH\" is a file, not an SDK root folder." << kWarning << false;
    QTest::newRow("copy of the installed kit")
        << "alphacopy" << "This SDK is already installed at \"$ALPHA\"; a copy of it cannot be added." << kWarning
        << false;
    // A folder that does not exist brings neither text nor icon.
    QTest::newRow("no such folder") << "missing" << "" << "" << false;
    QTest::newRow("kit already added") << "alpha" << "SDK has been added." << kTick << false;
    // No folder is named "ALPHA"; the text has to match the installed "alpha" without regard to
    // case, while the field keeps what was typed.
    QTest::newRow("kit already added, other letter case") << "ALPHA" << "SDK has been added." << kTick << false;
}

// Every key press checks the folder typed so far; the last one tells.
void SettingsWidgetTest::typing()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QString, icon);
    QFETCH(bool, add);

    makeWidget();
    const QString typed = shownForm(path(folder));
    QElapsedTimer timer;
    timer.start();
    type(typed);
    // The limit covers all key presses together, as each one triggers a check of the path typed so
    // far.
    QVERIFY2(timer.elapsed() < TestSupport::scaledTime(2000), qPrintable(QString::number(timer.elapsed())));
    // The fetched variables hide the methods of the same name, hence "this". For the folder
    // "empty", $DESCRIPTION becomes the full path of empty/sdk.xml with the system's separators.
    QCOMPARE(this->message(), QString(message)
                                  .replace("$PATH", typed)
                                  .replace("$ALPHA", shownForm(path("alpha")))
                                  .replace("$DESCRIPTION", shownForm(path(folder + "/sdk.xml"))));
    QCOMPARE(this->icon(), icon);
    QCOMPARE(addButton()->isEnabled(), add);
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QCOMPARE(field()->text(), typed);
}

// Clearing the field removes the message and the icon but leaves the Add button as the last check
// set it, here enabled. In noKits the field is empty from the start and the button is disabled.
void SettingsWidgetTest::emptyTextKeepsAdd()
{
    makeWidget();
    type(shownForm(path("fresh")));
    QVERIFY(addButton()->isEnabled());
    field()->clear();
    QCOMPARE(message(), QString());
    QCOMPARE(icon(), QString());
    QVERIFY(addButton()->isEnabled());
}

void SettingsWidgetTest::addAndRemove()
{
    makeWidget();
    type(shownForm(path("fresh")));
    QTest::mouseClick(addButton(), Qt::LeftButton);

    QCOMPARE(tree()->topLevelItemCount(), 2);
    QCOMPARE(rowTexts(0), (QStringList{"Alpha - release", shownForm(path("alpha")), "amd64", "OK"}));
    QCOMPARE(rowTexts(1), (QStringList{"Fresh - release", shownForm(path("fresh")), "x86",
                                       "Limited Platform - No Debug Support"}));
    QTreeWidgetItem* added = tree()->topLevelItem(1);
    QCOMPARE(added->foreground(3).color(), QColor(Qt::darkGray));
    QCOMPARE(tree()->currentItem(), added);
    QCOMPARE(message(), QString("SDK has been added."));
    QVERIFY(!addButton()->isEnabled());
    // The folders come back with forward slashes, so they are compared with path() directly and
    // not with shownForm().
    QCOMPARE(installedFolders(), (QStringList{path("fresh"), path("alpha")}));
    // Saves a picture of the widget, but only when the variable is set; its value is the file to
    // write.
    if (qEnvironmentVariableIsSet("ZELK_SETTINGSWIDGET_PNG"))
        QVERIFY(m_pWidget->grab().save(qEnvironmentVariable("ZELK_SETTINGSWIDGET_PNG")));

    // Acts on Fresh, because adding a kit also makes its row the current one.
    QTest::mouseClick(removeButton(), Qt::LeftButton);
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QCOMPARE(rowTexts(0)[0], QString("Alpha - release"));
    QVERIFY(!Configurations::instance()->findKitByPath(path("fresh").toStdString()));
    QCOMPARE(installedFolders(), QStringList{path("alpha")});
    QCOMPARE(message(), QString("SDK \"Fresh\" at \"%1\" has been removed from the installed SDKs.")
                            .arg(shownForm(path("fresh"))));
}

// A kit that a second registry entry keeps installed is listed again after Remove, and the line says so.
void SettingsWidgetTest::removalThatLeavesTheKitInstalled()
{
    // Gives the same folder a second name in the registry, so removing one entry leaves the other.
    QVERIFY(registerEntry("AlphaAgain", path("alpha").toStdString()));
    Configurations::instance()->refresh();
    makeWidget();
    // Counted and not fixed, since the test only needs the list to be as long after Remove as
    // before.
    const int rows = tree()->topLevelItemCount();
    QStringList reports;
    connect(m_pWidget, &SettingsWidget::reported, [&](const QString& in_cText) { reports << in_cText; });
    tree()->setCurrentItem(tree()->topLevelItem(0));
    QTest::mouseClick(removeButton(), Qt::LeftButton);
    QVERIFY(Configurations::instance()->findKitByPath(path("alpha").toStdString()));
    QCOMPARE(tree()->topLevelItemCount(), rows);
    const QString text = QString("SDK \"Alpha\" at \"%1\" is still installed: it could not be removed.")
                             .arg(shownForm(path("alpha")));
    QCOMPARE(message(), text);
    QCOMPARE(icon(), kWarning);
    // The signal must come exactly once and carry the same text as the line under the field.
    QCOMPARE(reports, QStringList{text});
}

// Without kits the field is empty, and so is the line under it.
void SettingsWidgetTest::noKits()
{
    // Removed behind the model's back, so the refresh must follow before the widget is made.
    QCOMPARE(dk_remove_kit(path("alpha").toUtf8().constData()), int(DK_OK));
    QVERIFY(Configurations::instance()->refresh());
    makeWidget();
    QCOMPARE(tree()->topLevelItemCount(), 0);
    QCOMPARE(field()->text(), QString());
    QCOMPARE(message(), QString());
    QCOMPARE(icon(), QString());
    QVERIFY(!addButton()->isEnabled());
    QVERIFY(!removeButton()->isEnabled());
}

// Whatever the line under the field says, the buttons, the field and the list stay where they are.
void SettingsWidgetTest::reasonLineMovesNothing()
{
    // Comes to 7 + 40 + 1 + 40 + 1 + 40 = 129 characters, with blanks at which the line can wrap.
    // The folder holds no kit, so the message quotes this whole path.
    const QString longName = "folder " + QString(40, 'n') + " " + QString(40, 'm') + " " + QString(40, 'o');
    QVERIFY(QDir().mkpath(path(longName)));
    makeWidget();
    // Positions are taken relative to the whole widget, so a shift of any container in between is
    // noticed too.
    const auto places = [this] {
        QList<QRect> places;
        for (QWidget* widget : std::initializer_list<QWidget*>{addButton(), removeButton(), field(), tree(),
                                                                child<QPushButton>("pushButoon_root_browse")})
            places << QRect(widget->mapTo(m_pWidget, QPoint()), widget->size());
        return places;
    };
    const QList<QRect> shown = places();
    const QSize size = m_pWidget->size();
    const auto* iconLabel = child<QLabel>("label_root_reason_icon");
    // Goes through no message, a short one, a very long one, an empty field and an installed kit,
    // so the line changes its length at each step.
    for (const QString& folder : {QString("missing"), QString("fresh"), longName, QString(), QString("alpha")}) {
        type(folder.isEmpty() ? QString() : shownForm(path(folder)));
        // Lets pending layout work finish. Without it the old geometry would be measured and a
        // shift could go unseen.
        QCoreApplication::processEvents();
        QCOMPARE(m_pWidget->size(), size);
        QCOMPARE(places(), shown);
        // The icon shown whole.
        const QSize iconSize = iconLabel->pixmap(Qt::ReturnByValue).size();
        QVERIFY(iconLabel->width() >= iconSize.width() && iconLabel->height() >= iconSize.height());
    }
    // Shows that the typed texts did reach the line, since a message that never changed would pass
    // the loop as well.
    QVERIFY(message().contains("has been added"));
}

void SettingsWidgetTest::addFailure()
{
    makeWidget();
    type(shownForm(path("fresh")));
    QVERIFY(addButton()->isEnabled());
    // The description goes away after the check has enabled the Add button, so the click itself
    // has to cope with the broken kit.
    QVERIFY(QFile::remove(path("fresh/sdk.xml")));

    QString title;
    QString text;
    // Runs while the click below is still waiting for the dialog. The texts are copied out because
    // they are compared after the dialog has closed. A failed check returns only from this lambda,
    // so onNextModal still closes the dialog.
    onNextModal([&](QWidget* in_pModal) {
        auto* box = qobject_cast<QMessageBox*>(in_pModal);
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        title = box->windowTitle();
        text = box->text();
    });
    QTest::mouseClick(addButton(), Qt::LeftButton);
    QCOMPARE(title, QString("Tarnwick Software Development Kits (SDKs)"));
    QCOMPARE(text, QString("The SDK you have referenced appears to have an issue.\n"
                           "Please contact technical support as it appears to be invalid."));
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QCOMPARE(installedFolders(), QStringList{path("alpha")});
}

// A row whose folder the kit model no longer lists shows "Bad Location" at the next status refresh.
void SettingsWidgetTest::badLocation()
{
    KitDraft beta;
    beta.uuid = "{Beta}";
    beta.name = "Beta";
    QVERIFY(writeKit(path("beta").toStdString(), beta));
    QCOMPARE(dk_add_kit(path("beta").toUtf8().constData()), int(DK_OK));
    QVERIFY(Configurations::instance()->refresh());
    makeWidget();
    QCOMPARE(tree()->topLevelItemCount(), 2);
    // The widget already lists Beta and is not told that its folder is gone.
    QVERIFY(QDir(path("beta")).removeRecursively());

    // Removing Alpha and adding it again is what brings about the status refresh for the Beta row.
    tree()->setCurrentItem(tree()->topLevelItem(0));
    QTest::mouseClick(removeButton(), Qt::LeftButton);
    QCOMPARE(tree()->topLevelItemCount(), 1);
    type(shownForm(path("alpha")));
    QCOMPARE(message(), QString("SDK is compatible and can be added."));
    QTest::mouseClick(addButton(), Qt::LeftButton);

    QCOMPARE(tree()->topLevelItemCount(), 2);
    // Alpha is listed above Beta again after it was added back, so Beta is the second row.
    QTreeWidgetItem* gone = tree()->topLevelItem(1);
    QCOMPARE(rowTexts(1), (QStringList{"Beta - release", shownForm(path("beta")), "amd64", "Bad Location"}));
    QCOMPARE(gone->foreground(3).color(), QColor(Qt::red));
    QCOMPARE(gone->toolTip(3), QString("SDK at specified location could not be found."));
    // Only the status column's tool tip has changed; the first column keeps the one from when the
    // row was filled. A call of setSdkStatus, as in sdkStatus, writes it into every column.
    QCOMPARE(gone->toolTip(0), QString("No detectable issues."));
    QCOMPARE(rowTexts(0)[3], QString("OK"));
}

// A cancelled chooser changes nothing: the field keeps its text and its check.
void SettingsWidgetTest::cancelledChooser()
{
    makeWidget();
    const QString text = field()->text();
    QVERIFY(!text.isEmpty());
    const QString shown = message();
    // Nothing to do in the action: onNextModal rejects the dialog afterwards, and that is the
    // cancelling.
    onNextModal([](QWidget*) {});
    QTest::mouseClick(child<QPushButton>("pushButoon_root_browse"), Qt::LeftButton);
    QCOMPARE(field()->text(), text);
    QCOMPARE(message(), shown);
    QCOMPARE(icon(), kTick);
}

void SettingsWidgetTest::removeUsedKit_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<int>("answer"); // the button clicked in the question
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("report");
    // The answer 0 is never used, as no question may appear when no project uses the kit.
    QTest::newRow("unused") << QStringList() << 0 << true << "SDK \"Alpha\" at \"$ALPHA\" has been removed from the installed SDKs.";
    QTest::newRow("used, kept") << QStringList{"App", "Lib"} << int(QMessageBox::No) << false
                                << "SDK \"Alpha\" at \"$ALPHA\" was not removed.";
    QTest::newRow("used, removed") << QStringList{"App", "Lib"} << int(QMessageBox::Yes) << true
                                   << "SDK \"Alpha\" at \"$ALPHA\" has been removed from the installed SDKs.";
}

// Remove asks first when open projects use the kit, naming them, and tells what it did.
void SettingsWidgetTest::removeUsedKit()
{
    QFETCH(QStringList, users);
    QFETCH(int, answer);
    QFETCH(bool, removed);
    QFETCH(QString, report);
    QStringList asked;
    // The function is set for the class, not for one widget, so it outlives this test unless it is
    // reset. It also refers to local variables of this test.
    SettingsWidget::setKitUsers([&](const std::string& in_cIdentity) {
        asked << QString::fromStdString(in_cIdentity);
        return users;
    });
    makeWidget();
    QStringList reports;
    connect(m_pWidget, &SettingsWidget::reported, [&](const QString& in_cText) { reports << in_cText; });
    QString question;
    // onNextModal would reject the dialog, but here a certain button has to be clicked. With the
    // widget as its parent, the timer also goes away in the "unused" row, where no dialog ever
    // stops it.
    auto* timer = new QTimer(m_pWidget);
    connect(timer, &QTimer::timeout, [&, timer]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        question = box->text();
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    timer->start(10);
    QTest::mouseClick(removeButton(), Qt::LeftButton);
    // Reset before the first comparison, because a failed one returns at once and would leave the
    // function holding references to variables that no longer exist.
    SettingsWidget::setKitUsers({});
    // Asked once and by identity, also when the answer is that nobody uses the kit.
    QCOMPARE(asked, QStringList{"kitres://{alpha}"});
    if (users.isEmpty()) {
        QCOMPARE(question, QString());
    } else {
        QVERIFY2(question.contains("\"Alpha\"") && question.contains("App, Lib"), qPrintable(question));
    }
    // Alpha is the only installed kit, so a removal leaves none.
    QCOMPARE(installedFolders().isEmpty(), removed);
    QCOMPARE(tree()->topLevelItemCount(), removed ? 0 : 1);
    report.replace("$ALPHA", shownForm(path("alpha")));
    // A report is also sent when the user keeps the kit; in that case the line under the field
    // stays as it was.
    QCOMPARE(reports, QStringList{report});
    // The line under the field says what was done.
    QCOMPARE(message(), removed ? report : QString("SDK has been added."));
}

void SettingsWidgetTest::sdkStatus_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("componentProblem");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QColor>("colour");

    const QString duplicate = "More than one SDK has been discovered with the same identity.";
    const QString limited = "The platform of the SDK does not match this version of IDE.  This typically\n"
                            "occurs when mixing 32bit and 64bit components.  All components must be of the\n"
                            "same type if you wish to debug using the components in this SDK.";
    const QString other = "A different version of IDE is required for this SDK.";
    const QString ok = "No detectable issues.";
    const QColor red(Qt::red);
    const QColor gray(Qt::darkGray);
    const QColor green(Qt::darkGreen);

    QTest::newRow("valid, duplicate") << 0x081 << false << "Duplicate SDK" << duplicate << red;
    // Where several flags meet, text and colour can come from different ones. 0x089 is 0x081 plus
    // the 0x008 also found in the "not amd64" row 0x009: the text stays "Duplicate SDK", but the
    // colour is that row's gray instead of red.
    QTest::newRow("duplicate, not amd64") << 0x089 << false << "Duplicate SDK" << duplicate << gray;
    QTest::newRow("not amd64") << 0x009 << false << "Limited Platform - No Debug Support" << limited << gray;
    QTest::newRow("incompatible") << 0x041 << false << "Not for this IDE" << other << gray;
    // 0x141 is the incompatible 0x041 plus 0x100: the text stays the same, and the colour turns
    // from gray to amber.
    QTest::newRow("incompatible, redefined") << 0x141 << false << "Not for this IDE" << other << kAmber;
    QTest::newRow("no definition") << 0x010 << false << "Invalid"
                                   << "The SDK does not have a definition that can be decoded." << red;
    QTest::newRow("identity missing") << 0x021 << false << "Corrupted"
                                      << "The structure and content of the SDK has been changed.  It is not "
                                         "compatible with the IDE."
                                      << red;
    QTest::newRow("changed") << 0x002 << false << "Changed by User"
                             << "The SDK has been tampered with by the user and has therefore been disabled." << red;
    QTest::newRow("valid, redefined") << 0x101 << false << "Conflicted"
                                      << "Data defined within the SDK conflicts with other data within this SDK and "
                                         "has been discarded."
                                      << kAmber;
    QTest::newRow("valid") << 0x001 << false << "OK" << ok << green;
    // The component problem makes no difference while the kit is valid; with the flags at 0x000,
    // as in the rows below, it changes text and tool tip.
    QTest::newRow("valid, custom") << 0x005 << true << "OK" << ok << green;
    QTest::newRow("nothing") << 0x000 << false << "Deactivated"
                             << "Due to other component issues, this component has been deactivated." << red;
    QTest::newRow("nothing, component problem") << 0x000 << true << "Deactivated by Component"
                                                << "Due to component issues, the SDK has been deactivated." << red;
    // Has the 0x100 of "valid, redefined" but not its 0x001, so it counts as deactivated and not
    // as conflicted.
    QTest::newRow("redefined only") << 0x104 << false << "Deactivated"
                                    << "Due to other component issues, this component has been deactivated." << red;
}

// The status goes into the given column, its tool tip into every column of the row.
void SettingsWidgetTest::sdkStatus()
{
    QFETCH(int, flags);
    QFETCH(bool, componentProblem);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QColor, colour);

    // Belongs to no tree, so the status can be checked without a widget.
    QTreeWidgetItem row;
    SettingsWidget::setSdkStatus(&row, 3, std::uint16_t(flags), componentProblem);
    QCOMPARE(row.text(3), text);
    QCOMPARE(row.foreground(3).color(), colour);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(row.toolTip(column), toolTip);
    // The text of the other columns must stay untouched, although their tool tips are set.
    QCOMPARE(row.text(0), QString());
}

int main(int argc, char** argv)
{
    // Must come before QApplication is created, which picks the platform then. It also replaces
    // any value set from outside, so the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SettingsWidgetTest test;
    // Gives the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingswidget.moc"
