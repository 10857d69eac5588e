/*
 * Tests the breakpoint classes through their common base: texts, equality, states, icons,
 * enabling, cloning and the children of source breakpoints. The builders address(), tracepoint(),
 * data() and source() return configured objects as BreakpointPtr, so one data table can mix the
 * kinds and one test body can treat them alike. They share the icon table of testIcons(). Source
 * breakpoints, including their trace variant, also act as containers of other breakpoints, and
 * those tests follow who owns a child and when it is deleted.
 */
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QtTest>

using namespace Morvanth::Debugger;
using BreakpointPtr = QSharedPointer<Breakpoint>;
// Lets the shared pointer be a column type for addColumn() and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(BreakpointPtr)

namespace {

using State = Breakpoint::State;

// Every icon number gets an icon of its own.
BreakpointIcons* testIcons()
{
    // Filled on the first call and not during static initialization, because a QPixmap needs the
    // application object that QTEST_MAIN creates. It stays for the whole run, as breakpoints are
    // given its address.
    static BreakpointIcons* pIcons = nullptr;
    if (!pIcons) {
        pIcons = new BreakpointIcons;
        for (int i = 0; i < int(pIcons->size()); ++i) {
            QPixmap cPixmap(4, 4);
            // The colours stay between 0 and 255 up to i = 63. stateIcons() tells icons apart by
            // their cache key, not by colour.
            cPixmap.fill(QColor::fromRgb(i * 4, 255 - i * 4, i));
            (*pIcons)[i] = QIcon(cPixmap);
        }
    }
    return pIcons;
}

// The result owns the new object. Rows and fetched values share that object, so a test that
// changes it changes what its row holds.
BreakpointPtr address(std::uint64_t in_nAddress, const std::string& in_cCore = "c0",
                      const std::string& in_cSymbol = std::string(), int in_nPadding = 8)
{
    auto pBreakpoint = new AddressBreakpoint(in_cCore, testIcons());
    pBreakpoint->setAddress(in_nAddress);
    pBreakpoint->setSymbol(in_cSymbol);
    pBreakpoint->setAddressPadding(in_nPadding);
    return BreakpointPtr(pBreakpoint);
}

// A start value of 1 gives the tracepoint whose text begins with IN, and 0 the one that begins
// with OUT.
BreakpointPtr tracepoint(int in_nStart, std::uint64_t in_nAddress, const std::string& in_cSymbol = "main")
{
    auto pBreakpoint = new AddressTracepoint(in_nStart, "c0", testIcons());
    pBreakpoint->setAddress(in_nAddress);
    pBreakpoint->setSymbol(in_cSymbol);
    pBreakpoint->setAddressPadding(8);
    return BreakpointPtr(pBreakpoint);
}

// The second argument is the last address of the range, not a length: 0x20 and 0x23 are shown as
// 0020-0023.
BreakpointPtr data(std::uint64_t in_nStart, std::uint64_t in_nLast, bool in_bRead, bool in_bWrite,
                   const std::string& in_cCore = "c0")
{
    auto pBreakpoint = new DataBreakpoint(in_cCore, testIcons());
    pBreakpoint->setRange(in_nStart, in_nLast);
    pBreakpoint->setAccess(in_bRead, in_bWrite);
    pBreakpoint->setAddressPadding(4);
    return BreakpointPtr(pBreakpoint);
}

// A source breakpoint in function f whose text names its actual line.
BreakpointPtr source(const std::string& in_cFile, int in_nLine, int in_nOffset, int in_nTrace = -1,
                     const SourceBreakpoint::TextBuilder& in_cBuilder = {})
{
    // A negative trace value selects the plain breakpoint; 0 and 1 go to the tracepoint as its end
    // or start.
    SourceBreakpoint* pBreakpoint = in_nTrace < 0 ? new SourceBreakpoint(testIcons(), in_cBuilder)
                                                  : new SourceTracepoint(in_nTrace, testIcons(), in_cBuilder);
    // The location has to come before the offset, because setLocation() discards an offset set
    // earlier.
    pBreakpoint->setLocation(in_cFile, in_nLine);
    pBreakpoint->setLineOffset(in_nOffset);
    pBreakpoint->setFunctionName("f");
    return BreakpointPtr(pBreakpoint);
}

std::string lineText(SourceBreakpoint* in_pBreakpoint)
{
    return "line " + std::to_string(in_pBreakpoint->lineNumber(false));
}

} // namespace

class TestBreakpoint : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void equality_data();
    void equality();
    void stateTexts_data();
    void stateTexts();
    void stateIcons_data();
    void stateIcons();
    void setEnabled_data();
    void setEnabled();
    void cloneKeepsFieldsNotChildren_data();
    void cloneKeepsFieldsNotChildren();
    void sourceTextFollowsLineOffset();
    void sourceChildren();
    void containerOnlyForSourceBreakpoints_data();
    void containerOnlyForSourceBreakpoints();
};

void TestBreakpoint::texts_data()
{
    QTest::addColumn<BreakpointPtr>("breakpoint");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("displayText");

    // A missing symbol is replaced by a fixed phrase, so the part after the exclamation mark is
    // not empty.
    QTest::newRow("address without symbol") << address(0x1000) << "0x00001000![symbolic information unavailable]"
                                            << "0x00001000![symbolic information unavailable]";
    QTest::newRow("address") << address(0x1000, "c0", "main") << "0x00001000!main" << "0x00001000!main";
    // Padding is a minimum width: six digits are not cut to four.
    QTest::newRow("address wider than padding") << address(0x123456, "c0", "g", 4) << "0x123456!g" << "0x123456!g";
    QTest::newRow("address without padding") << address(0xabc, "c0", "g", 0) << "0xabc!g" << "0xabc!g";
    QTest::newRow("address zero") << address(0, "c0", "g", 8) << "0x00000000!g" << "0x00000000!g";
    QTest::newRow("address of 64 bits") << address(0xfedcba9876543210ULL, "c0", "g", 16) << "0xfedcba9876543210!g"
                                        << "0xfedcba9876543210!g";
    QTest::newRow("address padded to 16") << address(0x1f, "c0", "g", 16) << "0x000000000000001f!g"
                                          << "0x000000000000001f!g";
    // Without a text builder the display text is empty, while toString() still names function,
    // file and line.
    QTest::newRow("source in a folder-less file") << source("b.c", 3, 0) << "f!b.c[3]" << "";
    // The file name is held as bytes and has to be read as UTF-8 when the text is made.
    QTest::newRow("source with a non-ASCII name") << source("/src/\xc3\xa4.c", 3, 0) << QString::fromUtf8("f!\xc3\xa4.c[3]")
                                                  << "";
    QTest::newRow("trace start") << tracepoint(1, 0x1000) << "IN 0x00001000!main" << "IN 0x00001000!main";
    QTest::newRow("trace end") << tracepoint(0, 0x1000) << "OUT 0x00001000!main" << "OUT 0x00001000!main";
    // Both ends are padded to four digits, but the prefix 0x stands just before the first.
    QTest::newRow("data read write") << data(0x20, 0x23, true, true) << "0x0020-0023!Trigger:ReadWrite"
                                     << "0x0020-0023!Trigger:ReadWrite";
    QTest::newRow("data read") << data(0x20, 0x23, true, false) << "0x0020-0023!Trigger:Read"
                               << "0x0020-0023!Trigger:Read";
    QTest::newRow("data write") << data(0xab, 0xcd, false, true) << "0x00ab-00cd!Trigger:Write"
                                << "0x00ab-00cd!Trigger:Write";
    QTest::newRow("data none") << data(0x20, 0x23, false, false) << "0x0020-0023!Trigger:None"
                               << "0x0020-0023!Trigger:None";
    QTest::newRow("source without text") << source("C:/src/a.c", 10, 2) << "f!a.c[12]" << "";
    // The built text follows on a second line, indented by four spaces; displayText() gives it
    // without the indentation.
    QTest::newRow("source with text") << source("/src/a.c", 10, 2, -1, lineText) << "f!a.c[12]\n    line 12"
                                      << "line 12";
    QTest::newRow("source trace start") << source("a.c", 10, 2, 1) << "IN f!a.c[12]" << "";
    QTest::newRow("source trace end") << source("C:/a.c", 12, 0, 0, lineText) << "OUT f!a.c[12]\n    line 12"
                                      << "line 12";
}

void TestBreakpoint::texts()
{
    QFETCH(BreakpointPtr, breakpoint);
    QFETCH(QString, text);
    QFETCH(QString, displayText);
    QCOMPARE(breakpoint->toString(), text);
    QCOMPARE(breakpoint->displayText(), displayText);
}

void TestBreakpoint::equality_data()
{
    QTest::addColumn<BreakpointPtr>("first");
    QTest::addColumn<BreakpointPtr>("second");
    QTest::addColumn<bool>("equal");

    // The core does not count for data breakpoints, whereas it separates two address breakpoints
    // at the same address.
    QTest::newRow("data on two cores") << data(0x20, 0x23, true, false, "c0") << data(0x20, 0x23, true, false, "c1")
                                       << true;
    QTest::newRow("data other access") << data(0x20, 0x23, true, false) << data(0x20, 0x23, true, true) << false;
    QTest::newRow("data other last") << data(0x20, 0x23, true, false) << data(0x20, 0x24, true, false) << false;
    QTest::newRow("data other start") << data(0x21, 0x23, true, false) << data(0x20, 0x23, true, false) << false;
    // The symbol is a label for the reader and takes no part in the comparison.
    QTest::newRow("address on one core") << address(0x1000, "c0", "main") << address(0x1000, "c0") << true;
    QTest::newRow("address on two cores") << address(0x1000, "c0") << address(0x1000, "c1") << false;
    QTest::newRow("address other address") << address(0x1000) << address(0x1004) << false;
    QTest::newRow("trace start and end") << tracepoint(1, 0x1000) << tracepoint(0, 0x1000) << false;
    QTest::newRow("trace start twice") << tracepoint(1, 0x1000) << tracepoint(1, 0x1000, "") << true;
    // A tracepoint differs from a breakpoint at the same address, and a start differs from an end.
    QTest::newRow("trace start and breakpoint") << tracepoint(1, 0x1000) << address(0x1000) << false;
    QTest::newRow("trace end and breakpoint") << tracepoint(0, 0x1000) << address(0x1000) << false;
    QTest::newRow("address and data") << address(0x20) << data(0x20, 0x20, true, true) << false;
    // The requested lines differ but the actual ones agree: 10 + 2 and 12 + 0.
    QTest::newRow("source same actual line") << source("C:/src/a.c", 10, 2) << source("C:/src/a.c", 12, 0) << true;
    QTest::newRow("source same requested line") << source("C:/src/a.c", 10, 2) << source("C:/src/a.c", 10, 0)
                                                << true;
    // Neither line agrees: 10 against 12 requested, 11 against 12 actual.
    QTest::newRow("source other lines") << source("C:/src/a.c", 10, 1) << source("C:/src/a.c", 12, 0) << false;
    // File names are compared with case, even for a path with a drive letter.
    QTest::newRow("source file case") << source("C:/src/a.c", 10, 0) << source("C:/src/A.c", 10, 0) << false;
    QTest::newRow("source other file") << source("C:/src/a.c", 10, 0) << source("C:/lib/a.c", 10, 0) << false;
    QTest::newRow("source and trace") << source("a.c", 10, 0) << source("a.c", 10, 0, 1) << false;
    QTest::newRow("trace start and end at line") << source("a.c", 10, 0, 1) << source("a.c", 10, 0, 0) << false;
    QTest::newRow("trace end at line twice") << source("a.c", 10, 2, 0) << source("a.c", 12, 0, 0) << true;
}

void TestBreakpoint::equality()
{
    QFETCH(BreakpointPtr, first);
    QFETCH(BreakpointPtr, second);
    QFETCH(bool, equal);
    QCOMPARE(first->isEqual(second.data()), equal);
    // Asked in both directions, since each object uses its own class's comparison and a mixed pair
    // could otherwise give two answers.
    QCOMPARE(second->isEqual(first.data()), equal);
    QVERIFY(first->isEqual(first.data()));
    QVERIFY(!first->isEqual(nullptr));
}

void TestBreakpoint::stateTexts_data()
{
    // An int and not the enum, so that a row can hold a value outside it.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("text");

    QTest::newRow("pending") << int(State::Pending) << "" << "Pending Breakpoint";
    QTest::newRow("insufficient") << int(State::Insufficient) << "" << "Insufficient: no hardware slots available";
    // Error text shows in the error state only; here it is set and must not appear.
    QTest::newRow("enabled") << int(State::Enabled) << "ignored" << "Enabled Breakpoint";
    QTest::newRow("disabled") << int(State::Disabled) << "" << "Disabled Breakpoint";
    QTest::newRow("error") << int(State::Error) << "No code at line" << "Error: No code at line";
    QTest::newRow("error without text") << int(State::Error) << "" << "Error: ";
    QTest::newRow("partial") << int(State::Partial) << ""
                             << "Partial Breakpoint: see underlying address breakpoints";
    // The value 6 is one past Partial and gives an empty text.
    QTest::newRow("unknown") << 6 << "x" << "";
}

void TestBreakpoint::stateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, errorText);
    QFETCH(QString, text);
    BreakpointPtr pBreakpoint = address(0x1000);
    // setState() must drop this text: the row with an error but no text of its own expects a bare
    // "Error: ". It follows that a real error text has to be set after the state.
    pBreakpoint->setErrorText("stale");
    pBreakpoint->setState(state);
    QCOMPARE(pBreakpoint->state(), state);
    if (!errorText.isEmpty())
        pBreakpoint->setErrorText(errorText.toStdString());
    QCOMPARE(pBreakpoint->stateText(), text);
}

void TestBreakpoint::stateIcons_data()
{
    QTest::addColumn<BreakpointPtr>("breakpoint");
    QTest::addColumn<QVector<int>>("icons"); // by state: Pending, Insufficient, Enabled, Disabled, Error, Partial

    // The three kinds without tracing share one set of icons.
    QTest::newRow("address") << address(0x1000) << QVector<int>{6, 9, 0, 3, 7, 8};
    QTest::newRow("data") << data(0, 3, true, true) << QVector<int>{6, 9, 0, 3, 7, 8};
    QTest::newRow("source") << source("a.c", 1, 0) << QVector<int>{6, 9, 0, 3, 7, 8};
    // Tracepoints have icons of their own for pending and enabled; in the other states an address
    // tracepoint shows icon 7, the error icon.
    QTest::newRow("address trace start") << tracepoint(1, 0x1000) << QVector<int>{16, 7, 10, 7, 7, 7};
    QTest::newRow("address trace end") << tracepoint(0, 0x1000) << QVector<int>{17, 7, 11, 7, 7, 7};
    // Unlike the address form, a disabled source tracepoint keeps the icon of the enabled one, 10
    // for a start and 11 for an end.
    QTest::newRow("source trace start") << source("a.c", 1, 0, 1) << QVector<int>{16, 7, 10, 10, 7, 7};
    QTest::newRow("source trace end") << source("a.c", 1, 0, 0) << QVector<int>{17, 7, 11, 11, 7, 7};
}

void TestBreakpoint::stateIcons()
{
    QFETCH(BreakpointPtr, breakpoint);
    QFETCH(QVector<int>, icons);
    // Relies on the states being consecutive from Pending to Partial and on their values being the
    // positions in the row.
    for (int nState = State::Pending; nState <= State::Partial; ++nState) {
        breakpoint->setState(nState);
        // Copies of a QIcon keep its cache key, so equal keys mean the icon came from that slot of
        // the table.
        QCOMPARE(breakpoint->stateIcon().cacheKey(), (*testIcons())[icons[nState]].cacheKey());
    }
    // A breakpoint may be built without an icon table and then answers with a null icon.
    AddressBreakpoint cWithoutIcons("c0", nullptr);
    QVERIFY(cWithoutIcons.stateIcon().isNull());
}

void TestBreakpoint::setEnabled_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("result");

    // Enabling leads to Pending and not straight to Enabled.
    QTest::newRow("enable disabled") << int(State::Disabled) << true << true << int(State::Pending);
    QTest::newRow("enable pending") << int(State::Pending) << true << false << int(State::Pending);
    // Enabling acts on a disabled breakpoint; one in error stays in error and the call returns
    // false.
    QTest::newRow("enable error") << int(State::Error) << true << false << int(State::Error);
    QTest::newRow("enable enabled") << int(State::Enabled) << true << false << int(State::Enabled);
    QTest::newRow("disable enabled") << int(State::Enabled) << false << true << int(State::Disabled);
    QTest::newRow("disable pending") << int(State::Pending) << false << true << int(State::Disabled);
    QTest::newRow("disable insufficient") << int(State::Insufficient) << false << true << int(State::Disabled);
    QTest::newRow("disable error") << int(State::Error) << false << true << int(State::Disabled);
    // Disabling works from each other state and returns true; when already disabled it changes
    // nothing and returns false.
    QTest::newRow("disable partial") << int(State::Partial) << false << true << int(State::Disabled);
    QTest::newRow("disable disabled") << int(State::Disabled) << false << false << int(State::Disabled);
}

void TestBreakpoint::setEnabled()
{
    QFETCH(int, state);
    QFETCH(bool, enable);
    QFETCH(bool, changed);
    QFETCH(int, result);
    // Built anew for each row, so no state carries over. The third one is a source tracepoint,
    // which brings the container kind in as well.
    for (const BreakpointPtr& pBreakpoint : {address(0x10), data(0, 1, true, false), source("a.c", 3, 0, 1)}) {
        pBreakpoint->setState(state);
        QCOMPARE(pBreakpoint->setEnabled(enable), changed);
        QCOMPARE(pBreakpoint->state(), result);
    }
}

void TestBreakpoint::cloneKeepsFieldsNotChildren_data()
{
    QTest::addColumn<BreakpointPtr>("breakpoint");

    // Core, symbol and padding differ from the builder's defaults, so a clone that lost one of
    // them would show.
    QTest::newRow("address") << address(0x1000, "c1", "main", 6);
    QTest::newRow("address trace end") << tracepoint(0, 0x2000);
    QTest::newRow("data") << data(0x20, 0x23, false, true, "c2");
    QTest::newRow("source") << source("C:/src/a.c", 10, 2, -1, lineText);
    QTest::newRow("source trace start") << source("C:/src/a.c", 10, 3, 1, lineText);
}

void TestBreakpoint::cloneKeepsFieldsNotChildren()
{
    QFETCH(BreakpointPtr, breakpoint);
    breakpoint->setState(State::Error);
    // Set after the state, because changing the state drops the text.
    breakpoint->setErrorText("failed");
    auto pContainer = qobject_cast<BreakpointContainer*>(breakpoint.data());
    // Gives the original one child, so that the clone's empty list means something. The argument
    // is a temporary that ends with its statement, so it cannot be the object that the container
    // keeps.
    if (pContainer)
        pContainer->addBreakpoint(address(0x1000).data(), true);

    // The caller owns what clone() returns.
    QScopedPointer<Breakpoint> pClone(breakpoint->clone());
    // The same meta-object means the same class: a tracepoint must not come back as a plain
    // breakpoint.
    QCOMPARE(pClone->metaObject(), breakpoint->metaObject());
    QVERIFY(pClone->isEqual(breakpoint.data()));
    QCOMPARE(pClone->toString(), breakpoint->toString());
    QCOMPARE(pClone->displayText(), breakpoint->displayText());
    QCOMPARE(pClone->resourceType(), breakpoint->resourceType());
    QCOMPARE(pClone->addressPadding(), breakpoint->addressPadding());
    QCOMPARE(pClone->state(), int(State::Error));
    // The state is copied but the error text "failed" is not.
    QCOMPARE(pClone->stateText(), QStringLiteral("Error: "));
    // Data breakpoints compare equal across cores, so isEqual() above would not notice a lost core
    // name.
    if (auto pData = qobject_cast<DataBreakpoint*>(pClone.data()))
        QCOMPARE(pData->coreName(), std::string("c2"));
    if (pContainer) {
        QCOMPARE(pContainer->size(), 1);
        auto pSource = qobject_cast<SourceBreakpoint*>(pClone.data());
        QCOMPARE(pSource->size(), 0);
        // Asking an empty container for an element gives null.
        QVERIFY(!pSource->at(0));
        pSource->setLineOffset(5);
        QCOMPARE(pSource->displayText(), QStringLiteral("line 15"));
    }
}

void TestBreakpoint::sourceTextFollowsLineOffset()
{
    int nBuilt = 0;
    // Counts its calls, so the test can see when a text is built again and when the earlier one is
    // reused.
    SourceBreakpoint cBreakpoint(testIcons(), [&nBuilt](SourceBreakpoint* in_pBreakpoint) {
        ++nBuilt;
        return lineText(in_pBreakpoint);
    });
    // Before a location is set, the requested line is -1.
    QCOMPARE(cBreakpoint.lineNumber(true), -1);
    cBreakpoint.setLocation("/src/a.c", 10);
    QCOMPARE(cBreakpoint.displayText(), QStringLiteral("line 10"));
    cBreakpoint.setLineOffset(2);
    QCOMPARE(cBreakpoint.displayText(), QStringLiteral("line 12"));
    QCOMPARE(cBreakpoint.lineNumber(true), 10);
    QCOMPARE(cBreakpoint.lineNumber(false), 12);
    cBreakpoint.setLineOffset(2);
    QCOMPARE(nBuilt, 2);
    cBreakpoint.setLocation("/src/a.c", 20);
    // The new location drops the offset of 2, so the actual line is 20 and not 22.
    QCOMPARE(cBreakpoint.lineNumber(false), 20);
    QCOMPARE(cBreakpoint.displayText(), QStringLiteral("line 20"));
    cBreakpoint.setLineNumber(30);
    QCOMPARE(cBreakpoint.lineNumber(false), 30);
    QCOMPARE(nBuilt, 3);
}

void TestBreakpoint::sourceChildren()
{
    // Held by a plain pointer because the test deletes it itself at the end to see what happens to
    // its children.
    auto pSource = new SourceBreakpoint(testIcons(), {});
    BreakpointContainer* pContainer = pSource;
    BreakpointPtr pFirst = address(0x1000);
    Breakpoint* pChild = pContainer->addBreakpoint(pFirst.data(), false);
    // The container stores a copy, so the breakpoint passed in remains the caller's.
    QVERIFY(pChild != pFirst.data());
    // Same core and address make an equal breakpoint despite the symbol, so the existing child is
    // returned and the count does not grow.
    QCOMPARE(pContainer->addBreakpoint(address(0x1000, "c0", "f").data(), true), pChild);
    // Another core makes it a different breakpoint and a second child.
    Breakpoint* pOther = pContainer->addBreakpoint(address(0x1000, "c1").data(), true);
    QVERIFY(pOther != pChild);
    QCOMPARE(pContainer->size(), 2);
    QCOMPARE(pContainer->at(1), pOther);

    QPointer<Breakpoint> pWatched(pChild);
    // Returns the number of children removed. The QPointer turns null at once, so they are deleted
    // directly and not left to the event loop.
    QCOMPARE(pContainer->unsetAll(), 2);
    QVERIFY(pWatched.isNull());
    QCOMPARE(pContainer->size(), 0);

    // The container can be filled again after being emptied; this child must then go when the
    // container is deleted.
    pWatched = pContainer->addBreakpoint(pFirst.data(), false);
    delete pSource;
    QVERIFY(pWatched.isNull());
}

void TestBreakpoint::containerOnlyForSourceBreakpoints_data()
{
    QTest::addColumn<BreakpointPtr>("breakpoint");
    QTest::addColumn<bool>("container");

    QTest::newRow("address") << address(1) << false;
    QTest::newRow("address trace") << tracepoint(1, 1) << false;
    QTest::newRow("data") << data(1, 2, true, true) << false;
    QTest::newRow("source") << source("a.c", 1, 0) << true;
    QTest::newRow("source trace") << source("a.c", 1, 0, 0) << true;
}

void TestBreakpoint::containerOnlyForSourceBreakpoints()
{
    QFETCH(BreakpointPtr, breakpoint);
    QFETCH(bool, container);
    // A null result of this cast is how code holding a Breakpoint learns that it has no children.
    // In these rows it agrees with the cast to SourceBreakpoint, for the trace variants as well.
    QCOMPARE(qobject_cast<BreakpointContainer*>(breakpoint.data()) != nullptr, container);
    QCOMPARE(qobject_cast<SourceBreakpoint*>(breakpoint.data()) != nullptr, container);
}

QTEST_MAIN(TestBreakpoint)
#include "tst_breakpoint.moc"
