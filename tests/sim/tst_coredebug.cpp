// The simulated core-debug library: sessions, last errors, pending functions and accounting.

#include "coredebug/SimControl.h"
#include "device/CoreDebug.h"

#include <QtTest>

using namespace Morvanth::Device;

namespace {

// Gives null when the library has no such export, so init() checks its pointers before use. The
// cast takes F on trust: a type that differs from the export still compiles and goes wrong only at
// the call.
template <typename F>
F resolve(QLibrary& in_cLibrary, const char* in_pName)
{
    return reinterpret_cast<F>(in_cLibrary.resolve(in_pName));
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so each starts on
// a newly loaded library and must give back what it opened. The member pointers lead into the
// loaded library and are valid only until it is unloaded; init() fills them again after each load.
class TestCoreDebug : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sessions();
    void refusals_data();
    void refusals();
    void pendingFunctions();
    void variableListsWithoutSymbols();
    void injectedResults();
    void unloadsAndLoadsAgain();

private:
    QLibrary m_cLibrary{SIM_CD_LIBRARY};
    cd_open_fn m_pOpen = nullptr;
    cd_close_fn m_pClose = nullptr;
    cd_access_set_fn m_pAccess = nullptr;
    cd_get_last_error_fn m_pLastError = nullptr;
    // The types come from the declarations in SimControl.h and so follow any change there.
    // decltype does not evaluate its operand, so the test calls these functions only through the
    // loaded library.
    decltype(&sim_outstanding) m_pOutstanding = nullptr;
    decltype(&sim_session_access) m_pSessionAccess = nullptr;
    decltype(&sim_inject) m_pInject = nullptr;
};

// Also called in the middle of unloadsAndLoadsAgain(), so it must work again after an unload
// within the same test. When a check fails here, Qt Test skips the test function.
void TestCoreDebug::init()
{
    QVERIFY2(m_cLibrary.load(), qPrintable(m_cLibrary.errorString()));
    m_pOpen = resolve<cd_open_fn>(m_cLibrary, "cd_open");
    m_pClose = resolve<cd_close_fn>(m_cLibrary, "cd_close");
    m_pAccess = resolve<cd_access_set_fn>(m_cLibrary, "cd_access_set");
    m_pLastError = resolve<cd_get_last_error_fn>(m_cLibrary, "cd_get_last_error");
    m_pOutstanding = resolve<decltype(&sim_outstanding)>(m_cLibrary, "sim_outstanding");
    m_pSessionAccess = resolve<decltype(&sim_session_access)>(m_cLibrary, "sim_session_access");
    m_pInject = resolve<decltype(&sim_inject)>(m_cLibrary, "sim_inject");
    QVERIFY(m_pOpen && m_pClose && m_pAccess && m_pLastError && m_pOutstanding && m_pSessionAccess && m_pInject);
}

void TestCoreDebug::cleanup()
{
    // A session or list that a test forgets to give back fails here. The literal is 0L because
    // QCOMPARE wants both sides of one type and the count is a long.
    QCOMPARE(m_pOutstanding(nullptr), 0L);
    m_cLibrary.unload();
}

void TestCoreDebug::sessions()
{
    void* pFirst = nullptr;
    void* pSecond = nullptr;
    QCOMPARE(m_pOpen(&pFirst), 0);
    QCOMPARE(m_pOpen(&pSecond), 0);
    QVERIFY(pFirst && pSecond && pFirst != pSecond);
    QCOMPARE(m_pOutstanding("session"), 2L);
    // An open session has no access mode until one is set, and reads as -1. The same -1 comes back
    // below once the session is closed, so it does not tell the two cases apart.
    QCOMPARE(m_pSessionAccess(pFirst), -1);
    QCOMPARE(m_pAccess(pFirst, 0), 0);
    QCOMPARE(m_pAccess(pSecond, 1), 0);
    // Different modes on two open sessions show that the mode belongs to the session and not to
    // the library.
    QCOMPARE(m_pSessionAccess(pFirst), 0);
    QCOMPARE(m_pSessionAccess(pSecond), 1);
    QCOMPARE(m_pClose(pFirst), 0);
    QCOMPARE(m_pClose(pSecond), 0);
    QCOMPARE(m_pSessionAccess(pFirst), -1);
}

void TestCoreDebug::refusals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("code");
    QTest::newRow("open without out pointer") << "open" << int(CD_ERR_INVALID_PARAMETER);
    QTest::newRow("access mode 2") << "mode" << int(CD_ERR_INVALID_PARAMETER);
    QTest::newRow("access on a closed session") << "access" << int(CD_ERR_INVALID_HANDLE);
    QTest::newRow("close twice") << "close" << int(CD_ERR_INVALID_HANDLE);
}

// The call column picks the branch. A session is opened in each row, so that the open and mode
// rows are refused for their argument alone, while the other two first turn its handle into a
// closed one.
void TestCoreDebug::refusals()
{
    QFETCH(QString, call);
    QFETCH(int, code);
    void* pHandle = nullptr;
    QCOMPARE(m_pOpen(&pHandle), 0);
    int nResult = -1;
    if (call == "open") {
        nResult = m_pOpen(nullptr);
    } else if (call == "mode") {
        nResult = m_pAccess(pHandle, 2);
    } else {
        // In the close row this is the first, accepted close; the one on the next line is the call
        // under test.
        QCOMPARE(m_pClose(pHandle), 0);
        nResult = call == "access" ? m_pAccess(pHandle, 0) : m_pClose(pHandle);
    }
    QCOMPARE(nResult, code);
    const char* pText = nullptr;
    // The last error must repeat the code just returned, so no other library call may come between
    // the two.
    QCOMPARE(m_pLastError(&pText), code);
    QVERIFY(pText && *pText);
    // The refused open and the refused mode leave the first session open, and cleanup() would
    // count it.
    if (call == "open" || call == "mode")
        QCOMPARE(m_pClose(pHandle), 0);
}

// Functions not written yet say so, with their name in the last error; none pretends to work.
void TestCoreDebug::pendingFunctions()
{
    void* pHandle = nullptr;
    QCOMPARE(m_pOpen(&pHandle), 0);
    auto pSections = resolve<cd_get_elf_sections_fn>(m_cLibrary, "cd_get_elf_sections");
    auto pRead = resolve<cd_read_variable_as_string_fn>(m_cLibrary, "cd_read_variable_as_string");
    auto pQualifiers = resolve<cd_variable_get_type_qualifiers_fn>(m_cLibrary, "cd_variable_get_type_qualifiers");
    void* pList = nullptr;
    uint32_t nCount = 0;
    QCOMPARE(pSections(1, &pList, &nCount), int(CD_ERR_NOT_IMPLEMENTED));
    const char* pText = nullptr;
    QCOMPARE(m_pLastError(&pText), int(CD_ERR_NOT_IMPLEMENTED));
    QVERIFY(QByteArray(pText).startsWith("cd_get_elf_sections:"));
    const char* pValue = nullptr;
    // The variable handle is null here and in the qualifiers call below, yet the answer is not
    // CD_ERR_INVALID_HANDLE.
    QCOMPARE(pRead(pHandle, nullptr, 5, &pValue), int(CD_ERR_NOT_IMPLEMENTED));
    uint32_t nQualifiers = 0;
    QCOMPARE(pQualifiers(nullptr, &nQualifiers), int(CD_ERR_NOT_IMPLEMENTED));
    QCOMPARE(m_pClose(pHandle), 0);
}

// Without symbol files the global list is empty (31) and still a list to give back; given back, it and
// unknown handles are refused.
void TestCoreDebug::variableListsWithoutSymbols()
{
    void* pHandle = nullptr;
    QCOMPARE(m_pOpen(&pHandle), 0);
    auto pGlobals = resolve<cd_get_globals_fn>(m_cLibrary, "cd_get_globals");
    auto pFree = resolve<cd_free_variables_fn>(m_cLibrary, "cd_free_variables");
    auto pLocals = resolve<cd_get_locals_fn>(m_cLibrary, "cd_get_locals");
    auto pKind = resolve<cd_get_kind_of_type_fn>(m_cLibrary, "cd_get_kind_of_type");
    auto pName = resolve<cd_get_variable_name_fn>(m_cLibrary, "cd_get_variable_name");
    VariableHandleList cGlobals{};
    QCOMPARE(pGlobals(pHandle, &cGlobals), int(CD_ERR_NO_SYMBOLS_LOADED));
    QCOMPARE(cGlobals.count, 0u);
    const char* pError = nullptr;
    QCOMPARE(m_pLastError(&pError), int(CD_ERR_NO_SYMBOLS_LOADED));
    QCOMPARE(QByteArray(pError), QByteArray("cd_get_globals: no symbol file is loaded"));
    QCOMPARE(m_pOutstanding("variable_list"), 1L);
    // The copy keeps the old handles pointer, as the free below sets the one in cGlobals to null.
    // That allows a second free of the same list to be tried.
    VariableHandleList cCopy = cGlobals;
    QCOMPARE(pFree(pHandle, &cGlobals), 0);
    QVERIFY(!cGlobals.handles);
    QCOMPARE(m_pOutstanding("variable_list"), 0L);
    QCOMPARE(pFree(pHandle, &cCopy), int(CD_ERR_INVALID_HANDLE));
    VariableHandleList cLocals{};
    int nFrame = 0;
    // The address of a local variable serves as a handle the library never gave out. The refused
    // call must not leave a list behind either, or cleanup() would find it.
    QCOMPARE(pLocals(pHandle, &nFrame, &cLocals), int(CD_ERR_INVALID_HANDLE));
    int nKind = 0;
    // The type handle is a 64-bit number, so the address goes through uintptr_t first and is then
    // widened.
    QCOMPARE(pKind(uint64_t(reinterpret_cast<uintptr_t>(&nKind)), &nKind), int(CD_ERR_INVALID_HANDLE));
    const char* pText = nullptr;
    QCOMPARE(pName(&nKind, &pText), int(CD_ERR_INVALID_HANDLE));
    QCOMPARE(m_pClose(pHandle), 0);
}

void TestCoreDebug::injectedResults()
{
    // The last argument limits the injection to one call: the first open gives 52 and no handle,
    // the next one gives 0.
    QCOMPARE(m_pInject("cd_open", 52, 1), 0);
    void* pHandle = nullptr;
    QCOMPARE(m_pOpen(&pHandle), 52);
    QVERIFY(!pHandle);
    // The last error can be asked for its code alone, with null in place of the text pointer.
    QCOMPARE(m_pLastError(nullptr), 52);
    QCOMPARE(m_pOpen(&pHandle), 0);
    QCOMPARE(m_pInject("cd_close", 13, 1), 0);
    QCOMPARE(m_pClose(pHandle), 13);
    // An injected failure stands in for the real close, so the session is still counted and the
    // second close has to end it.
    QCOMPARE(m_pOutstanding("session"), 1L);
    QCOMPARE(m_pClose(pHandle), 0);
}

// Unloading ends the library's state: a new load starts without sessions and counts one more load.
void TestCoreDebug::unloadsAndLoadsAgain()
{
    auto pLoads = resolve<decltype(&sim_load_count)>(m_cLibrary, "sim_load_count");
    const long nLoads = pLoads();
    void* pHandle = nullptr;
    QCOMPARE(m_pOpen(&pHandle), 0);
    QCOMPARE(m_pAccess(pHandle, 1), 0);
    // The session is left open on purpose: the unload has to end it. From here on the member
    // pointers and pLoads are stale, which is why init() runs again and sim_load_count is resolved
    // anew.
    QVERIFY(m_cLibrary.unload());
    init();
    QCOMPARE(resolve<decltype(&sim_load_count)>(m_cLibrary, "sim_load_count")(), nLoads + 1);
    // The old handle serves only as a value to look up; the new load does not know it.
    QCOMPARE(m_pSessionAccess(pHandle), -1);
    QCOMPARE(m_pOutstanding(nullptr), 0L);
}

QTEST_GUILESS_MAIN(TestCoreDebug)
#include "tst_coredebug.moc"
