/*
 * Opens the options dialog on three counting pages and checks which calls it makes on them. The
 * dialog is handed no pages; it finds the ones that init made beforehand. A test then clicks a
 * button, selects a category or closes the dialog, and reads the pages' counters and widget
 * pointers. cleanup destroys the pages and checks that none stays registered, so that one test's
 * pages do not turn up in the next.
 */
#include "HostTestMain.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/IOptionsPage.h"
#include "coreplugin/internal/MainWindow.h"
#include "coreplugin/internal/OptionsDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QTabWidget>

#include <memory>

using namespace Core;

namespace {

// A page that counts the dialog's calls and, like the plug-ins' pages, deletes its widget in finish.
class CountingPage : public IOptionsPage
{
public:
    CountingPage(const char* in_pId, const char* in_pCategory, const QString& in_cDisplayCategory)
    {
        setId(in_pId);
        setDisplayName(QLatin1String(in_pId));
        setCategory(in_pCategory);
        setDisplayCategory(in_cDisplayCategory);
    }

    QWidget* widget() override
    {
        ++m_nWidgetCalls;
        if (!m_pWidget)
            m_pWidget = new QLabel(displayName());
        return m_pWidget;
    }
    void apply() override { ++m_nApplyCalls; }
    // Deleting the label sets the QPointer to null, so a second finish does no harm and a later
    // widget call makes a new label.
    void finish() override
    {
        ++m_nFinishCalls;
        delete m_pWidget;
    }

    int m_nWidgetCalls = 0;
    int m_nApplyCalls = 0;
    int m_nFinishCalls = 0;
    // A QPointer, as the label gets a parent inside the dialog and may be deleted along with it; a
    // plain pointer would then dangle and finish would delete it twice.
    QPointer<QWidget> m_pWidget;
};

QStringList tabTexts(const QTabWidget* in_pTabs)
{
    QStringList cTexts;
    for (int i = 0; i < in_pTabs->count(); ++i)
        cTexts.append(in_pTabs->tabText(i));
    return cTexts;
}

} // namespace

class TestOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesListedByCategory();
    void categoryIcons();
    void applyButtonAppliesEveryPage();
    void okAppliesThenFinishes();
    void cancelOnlyFinishes();
    void pageGoneWhileOpen();
    void toolsMenuOpensDialog();

private:
    std::unique_ptr<CountingPage> m_pSdk;
    std::unique_ptr<CountingPage> m_pEditorB;
    std::unique_ptr<CountingPage> m_pEditorA;
};

// Qt Test calls this before each test function, so the counters start at zero. Editor.B is made
// before Editor.A to show that tabs follow the id and not the order of creation. Editor.A has no
// display category, so the name "Text Editor" has to come from Editor.B.
void TestOptionsDialog::init()
{
    m_pSdk = std::make_unique<CountingPage>("Zelk.SDK.Settings.Page", "DeviceSDKs", QStringLiteral("Device SDKs"));
    m_pEditorB = std::make_unique<CountingPage>("Editor.B", "TextEditor", QStringLiteral("Text Editor"));
    m_pEditorA = std::make_unique<CountingPage>("Editor.A", "TextEditor", QString());
}

void TestOptionsDialog::cleanup()
{
    m_pSdk.reset();
    m_pEditorB.reset();
    m_pEditorA.reset();
    QVERIFY(IOptionsPage::allOptionsPages().isEmpty());
}

// Categories and their tabs are ordered by id; only the shown category asks its pages for widgets.
void TestOptionsDialog::pagesListedByCategory()
{
    Internal::OptionsDialog cDialog;
    auto* pList = cDialog.findChild<QListWidget*>(QStringLiteral("OptionsCategories"));
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->item(0)->text(), QStringLiteral("Device SDKs"));
    QCOMPARE(pList->item(1)->text(), QStringLiteral("Text Editor"));
    QCOMPARE(m_pSdk->m_nWidgetCalls, 1);
    QCOMPARE(m_pEditorA->m_nWidgetCalls, 0);
    pList->setCurrentRow(1);
    QCOMPARE(m_pEditorA->m_nWidgetCalls, 1);
    QCOMPARE(m_pEditorB->m_nWidgetCalls, 1);
    // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is two parents up
    // from the label.
    auto* pTabs = qobject_cast<QTabWidget*>(m_pEditorA->m_pWidget->parentWidget()->parentWidget());
    QVERIFY(pTabs);
    QCOMPARE(tabTexts(pTabs), QStringList({"Editor.A", "Editor.B"}));
    // The dialog is not shown here, so isVisible would be false; isVisibleTo asks whether the tabs
    // would show if it were.
    QVERIFY(pTabs->isVisibleTo(&cDialog));
}

// A category shows the first icon one of its pages gives.
void TestOptionsDialog::categoryIcons()
{
    QTemporaryDir cImages;
    const auto writeImage = [&cImages](const char* in_pName, Qt::GlobalColor in_nColour) {
        QImage cImage(16, 16, QImage::Format_RGB32);
        cImage.fill(in_nColour);
        const QString cPath = cImages.filePath(QLatin1String(in_pName));
        return cImage.save(cPath) ? cPath : QString();
    };
    m_pSdk->setCategoryIcon(Utils::Icon(writeImage("red.png", Qt::red)));
    m_pEditorB->setCategoryIcon(Utils::Icon(writeImage("blue.png", Qt::blue)));
    // Editor.A is first in its category by id and has no icon, so the blue expected below shows
    // that the search goes on to Editor.B.
    QVERIFY(m_pEditorA->categoryIcon().isNull());

    Internal::OptionsDialog cDialog;
    auto* pList = cDialog.findChild<QListWidget*>(QStringLiteral("OptionsCategories"));
    const auto centre = [pList](int in_nRow) { return pList->item(in_nRow)->icon().pixmap(16).toImage().pixel(8, 8); };
    QCOMPARE(centre(0), QColor(Qt::red).rgb());
    QCOMPARE(centre(1), QColor(Qt::blue).rgb());
}

void TestOptionsDialog::applyButtonAppliesEveryPage()
{
    Internal::OptionsDialog cDialog;
    // The Text Editor category has not been selected, yet its two pages must get apply as well.
    // finish stays at zero and the label lives on, as Apply does not end the dialog's use of the
    // pages.
    QTest::mouseClick(cDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply), Qt::LeftButton);
    for (const CountingPage* pPage : {m_pSdk.get(), m_pEditorA.get(), m_pEditorB.get()}) {
        QCOMPARE(pPage->m_nApplyCalls, 1);
        QCOMPARE(pPage->m_nFinishCalls, 0);
    }
    QVERIFY(m_pSdk->m_pWidget);
}

void TestOptionsDialog::okAppliesThenFinishes()
{
    Internal::OptionsDialog cDialog;
    QTest::mouseClick(cDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(cDialog.result(), int(QDialog::Accepted));
    for (const CountingPage* pPage : {m_pSdk.get(), m_pEditorA.get(), m_pEditorB.get()}) {
        QCOMPARE(pPage->m_nApplyCalls, 1);
        QCOMPARE(pPage->m_nFinishCalls, 1);
    }
    QVERIFY(!m_pSdk->m_pWidget);
}

void TestOptionsDialog::cancelOnlyFinishes()
{
    Internal::OptionsDialog cDialog;
    cDialog.reject();
    for (const CountingPage* pPage : {m_pSdk.get(), m_pEditorA.get(), m_pEditorB.get()}) {
        QCOMPARE(pPage->m_nApplyCalls, 0);
        QCOMPARE(pPage->m_nFinishCalls, 1);
    }
}

void TestOptionsDialog::pageGoneWhileOpen()
{
    Internal::OptionsDialog cDialog;
    // Destroyed before its category is first selected, so row 1 has to be built from Editor.A
    // alone.
    m_pEditorB.reset();
    cDialog.findChild<QListWidget*>()->setCurrentRow(1);
    cDialog.accept();
    QCOMPARE(m_pEditorA->m_nApplyCalls, 1);
    QCOMPARE(m_pEditorA->m_nFinishCalls, 1);
}

void TestOptionsDialog::toolsMenuOpensDialog()
{
    Internal::MainWindow cWindow;
    bool bSeen = false;
    // Set up before trigger, which is to return only once the dialog is closed: the timer fires in
    // the dialog's own event loop, and the reject there lets trigger return. bSeen is captured by
    // reference and read after that.
    QTimer::singleShot(0, this, [&bSeen] {
        auto* pDialog = qobject_cast<Internal::OptionsDialog*>(QApplication::activeModalWidget());
        bSeen = pDialog != nullptr;
        if (pDialog)
            pDialog->reject();
    });
    ActionManager::command(Constants::OPTIONS)->action()->trigger();
    QVERIFY(bSeen);
    QCOMPARE(m_pSdk->m_nFinishCalls, 1);
}

HOST_GUI_TEST_MAIN(TestOptionsDialog)
#include "tst_optionsdialog.moc"
