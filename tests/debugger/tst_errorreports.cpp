/*
 * Checks how ErrorReports words the errors of the core and device libraries and how it reports
 * them through its systemInfo signal. Substitute function tables answer the last-error call from
 * two global records, which a test fills before calling the code under test. Data rows supply the
 * code, the library's text and the expected result, so a new case is normally just a new row. The
 * records are shared by all tests and are reset before each row.
 */
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/ErrorReports.h"
#include "debugger/engine/ErrorTexts.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <type_traits>

using namespace Morvanth::Debugger;
using Morvanth::Device::CORE_DEBUG;
using Morvanth::Device::DEVICE_CONTROL;

// Abstract forces an implementation to be supplied; the virtual destructor lets that
// implementation be deleted through a CoreServices pointer.
static_assert(std::is_abstract<CoreServices>::value && std::has_virtual_destructor<CoreServices>::value,
              "the engine implements the core services");

namespace {

// The last error a library reports; a null text stays null.
struct LastError
{
    int code = 0;
    const char* text = nullptr;
    // Counts queries, including those that pass no text pointer, so a test can prove that a
    // library was not asked at all.
    int reads = 0;
};

// The lambdas below capture nothing, so the state they answer from has to live at namespace scope.
LastError g_cCoreError;
LastError g_cDeviceError;

int readError(LastError& io_cError, const char** out_pText)
{
    ++io_cError.reads;
    if (out_pText)
        *out_pText = io_cError.text;
    return io_cError.code;
}

class CoreTable : public CORE_DEBUG
{
public:
    CoreTable()
    {
        cd_get_last_error = [](const char** out_pText) { return readError(g_cCoreError, out_pText); };
    }
};

DEVICE_CONTROL deviceTable()
{
    DEVICE_CONTROL cTable{};
    cTable.dc_get_last_error = [](const char** out_pText) { return readError(g_cDeviceError, out_pText); };
    return cTable;
}

// Regular expression source matching a stamp such as "12:34:56.789: ". It must go into a pattern
// unescaped, unlike the literal text around it.
const char* const c_pStamp = "\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: ";

} // namespace

// Qt Test runs each private slot as a test, except init() and the _data slots; a _data slot feeds
// its rows to the slot of the same name without the suffix.
class TestErrorReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tables();
    void errorText_data();
    void errorText();
    void reportError_data();
    void reportError();
    void reportSystemInfo();
};

// Qt Test calls this before every data row. Besides clearing codes and counts, it drops text
// pointers into the previous row's byte array, which no longer exists.
void TestErrorReports::init()
{
    g_cCoreError = LastError();
    g_cDeviceError = LastError();
}

void TestErrorReports::tables()
{
    // Each entry's index must equal its code, here 0 to 158, so inserting or reordering an entry
    // fails at the first one out of place.
    for (int n = 0; n < 159; ++n)
        QCOMPARE(CORE_ERROR_TEXTS[n].code, n);
    for (int n = 0; n < 22; ++n)
        QCOMPARE(DEVICE_ERROR_TEXTS[n].code, n);
    QCOMPARE(QString(DEVICE_ERROR_TEXTS[21].text),
             QString("Could not connect to a device because it's locked for debugging."));
}

void TestErrorReports::errorText_data()
{
    QTest::addColumn<bool>("api");
    QTest::addColumn<int>("lastCode");
    QTest::addColumn<QByteArray>("lastText"); // null: the library leaves the text null
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    // With api false no core table is passed, so the last-error columns have no effect and the
    // text comes from the built-in table.
    QTest::newRow("listed") << false << 0 << QByteArray() << 39 << "No Code At Line";
    QTest::newRow("first") << false << 0 << QByteArray() << 0 << "Success";
    QTest::newRow("last") << false << 0 << QByteArray() << 158
                          << "Unable to create a canonical frame address rule for stack unwind";
    // Texts are compared character for character, so spelling, a trailing blank and quotes are all
    // pinned.
    QTest::newRow("misspelt") << false << 0 << QByteArray() << 8 << "Incomatible Architecture";
    QTest::newRow("trailing blank") << false << 0 << QByteArray() << 28 << "Need Path ";
    QTest::newRow("quotes") << false << 0 << QByteArray() << 140 << "An \"Exx\" style response, look in logfile";
    // The last listed code is 158, so 159 and -1 fall just outside either end and must give an
    // empty text.
    QTest::newRow("past the table") << false << 0 << QByteArray() << 159 << "";
    QTest::newRow("negative") << false << 0 << QByteArray() << -1 << "";
    // The library's wording is used only if its last code equals the code asked for: 39 matches 39
    // here, while the next row asks for 40 and gets the table text.
    QTest::newRow("library wording") << true << 39 << QByteArray("no code at line 12 of main.s") << 39
                                     << "no code at line 12 of main.s";
    QTest::newRow("other code keeps table") << true << 39 << QByteArray("no code at line 12") << 40
                                            << "No Code At File";
    QTest::newRow("null library text") << true << 39 << QByteArray() << 39 << "No Code At Line";
    QTest::newRow("library beyond table") << true << 159 << QByteArray("own words") << 159 << "own words";
}

void TestErrorReports::errorText()
{
    QFETCH(bool, api);
    QFETCH(int, lastCode);
    QFETCH(QByteArray, lastText);
    QFETCH(int, code);
    QFETCH(QString, expected);

    g_cCoreError.code = lastCode;
    // constData() on a null QByteArray returns a pointer to an empty string, so the null case has
    // to be mapped by hand.
    g_cCoreError.text = lastText.isNull() ? nullptr : lastText.constData();
    CoreTable cTable;
    QCOMPARE(QString::fromStdString(ErrorReports::errorText(api ? &cTable : nullptr, code)), expected);
}

void TestErrorReports::reportError_data()
{
    QTest::addColumn<bool>("core");
    QTest::addColumn<bool>("device");
    QTest::addColumn<int>("lastCode");
    QTest::addColumn<QByteArray>("lastText");
    QTest::addColumn<QString>("context");
    QTest::addColumn<bool>("wantText");
    QTest::addColumn<QString>("line"); // pattern after the stamp
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");

    QTest::newRow("core") << true << false << 12 << QByteArray("mode 5 is not an access mode")
                          << "Engine::attach() - cd_access_set()" << true
                          << "Engine::attach() - cd_access_set() - mode 5 is not an access mode" << "Core: "
                          << "mode 5 is not an access mode";
    // With both tables given, only the core is used. Its null text leaves the line ending in "ctx
    // - ", while the returned text falls back to the table entry for 44.
    QTest::newRow("core wins over device") << true << true << 44 << QByteArray() << "ctx" << true << "ctx - "
                                           << "Core: " << "Invalid Handle";
    QTest::newRow("core without out-text") << true << false << 44 << QByteArray("gone") << "ctx" << false
                                           << "ctx - gone" << "Core: " << "untouched";
    // For a device the two outputs differ: the line carries the library's wording, the returned
    // text the table entry for code 21.
    QTest::newRow("device") << false << true << 21 << QByteArray("board dual is locked")
                            << "Unable to connect to device\n-check your transport, adapter and device." << true
                            << "Unable to connect to device\n-check your transport, adapter and device. - "
                               "board dual is locked"
                            << "Device: " << "Could not connect to a device because it's locked for debugging.";
    QTest::newRow("device code past table") << false << true << 22 << QByteArray("odd") << "ctx" << true
                                            << "ctx - odd" << "Device: " << "";
    QTest::newRow("neither") << false << false << 0 << QByteArray() << "Engine::connectDevice() - dc_connect()"
                             << true << "Engine::connectDevice() - dc_connect()" << "" << "No Known Errors";
    // Percent markers in the context or library text must survive; chained QString::arg() calls
    // could replace them.
    QTest::newRow("placeholders kept") << true << false << 90 << QByteArray("%1 and %2")
                                       << "Agent::set(%1) - cd_set_program_bp() %2" << true
                                       << "Agent::set(%1) - cd_set_program_bp() %2 - %1 and %2" << "Core: "
                                       << "%1 and %2";
    // Code 0 means no error, so the line is the bare context without " - Success", though the
    // prefix stays.
    QTest::newRow("device without an error") << false << true << 0 << QByteArray("Success")
                                             << "Unable to connect to device\n-check your transport, adapter and device."
                                             << false
                                             << "Unable to connect to device\n-check your transport, adapter and device."
                                             << "Device: " << "untouched";
    QTest::newRow("core without an error") << true << false << 0 << QByteArray("Success") << "ctx" << false << "ctx"
                                           << "Core: " << "untouched";
    QTest::newRow("utf-8") << false << true << 4 << QByteArray("caf\xc3\xa9") << "ctx" << false
                             << QString::fromUtf8("ctx - caf\xc3\xa9") << "Device: " << "untouched";
}

void TestErrorReports::reportError()
{
    QFETCH(bool, core);
    QFETCH(bool, device);
    QFETCH(int, lastCode);
    QFETCH(QByteArray, lastText);
    QFETCH(QString, context);
    QFETCH(bool, wantText);
    QFETCH(QString, line);
    QFETCH(QString, prefix);
    QFETCH(QString, text);

    LastError& cError = core ? g_cCoreError : g_cDeviceError;
    cError.code = lastCode;
    cError.text = lastText.isNull() ? nullptr : lastText.constData();
    CoreTable cCore;
    DEVICE_CONTROL cDevice = deviceTable();
    ErrorReports cReports;
    QSignalSpy cSpy(&cReports, &ErrorReports::systemInfo);
    // A marker value: rows that pass no output pointer expect it back unchanged.
    std::string cOut = "untouched";

    cReports.reportError(core ? &cCore : nullptr, device ? &cDevice : nullptr, context.toStdString(),
                         wantText ? &cOut : nullptr);

    QCOMPARE(cSpy.count(), 1);
    const QString cLine = cSpy.at(0).at(0).toString();
    // The stamp varies from run to run, so it is matched by shape, while prefix and line are
    // escaped to match literally.
    const QRegularExpression cPattern(QLatin1Char('^') + QRegularExpression::escape(prefix) + c_pStamp +
                                      QRegularExpression::escape(line) + QLatin1Char('$'));
    QVERIFY2(cPattern.match(cLine).hasMatch(), qPrintable(cLine));
    QCOMPARE(QString::fromStdString(cOut), text);
    // Whenever a core table is given, the device library must not even be queried.
    if (core)
        QCOMPARE(g_cDeviceError.reads, 0);
}

void TestErrorReports::reportSystemInfo()
{
    ErrorReports cReports;
    QSignalSpy cSpy(&cReports, &ErrorReports::systemInfo);
    // Plain messages go out unchanged, with no prefix or stamp, and "%1" stays as written.
    cReports.reportSystemInfo("Symbols loaded: %1 app.elf");
    QCOMPARE(cSpy.count(), 1);
    QCOMPARE(cSpy.at(0).at(0).toString(), QString("Symbols loaded: %1 app.elf"));
}

// Supplies a main() that needs no display. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and must be complete by then.
QTEST_GUILESS_MAIN(TestErrorReports)
#include "tst_errorreports.moc"
