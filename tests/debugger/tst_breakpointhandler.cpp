/*
 * Checks the breakpoint list: the rules for adding, removing, enabling and finding breakpoints,
 * the signals these actions send, and how the list is saved to and loaded from project settings.
 * The rule table runs on a fixture with four known breakpoints and a signal log, while the other
 * tests build their own lists. The list keeps its own copies of what is added, so one local
 * breakpoint often serves as the pattern for many entries. Storage tests reopen the settings
 * between writing and reading, and a random test compares the look-ups with plain scans of the
 * list.
 */
#include "common/UserSettings.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Morvanth::Debugger;
using Morvanth::Vrn::Debugger::BreakpointHandler;

namespace {

using State = Breakpoint::State;

// The list A (address, Enabled), D (data, Disabled), S (source at line 10 resolved to 12, Pending, with the
// children S.0 and S.1), T (address trace start, Error), with a log of its signals. An unset logs the list's
// size at that moment.
class Fixture
{
public:
    // The signals are connected before anything is added, so an add without apply that sent a
    // signal would show up in the log of every row.
    Fixture()
    {
        QObject::connect(&m_cHandler, &BreakpointHandler::setBreakpoint,
                         [this](Breakpoint* in_pBreakpoint) { m_cLog << "set:" + in_pBreakpoint->objectName(); });
        QObject::connect(&m_cHandler, &BreakpointHandler::unsetBreakpoint, [this](Breakpoint* in_pBreakpoint) {
            // The size tells whether the breakpoint was still listed when the signal came: a
            // removal logs 4 because the entry is taken out afterwards, while clear() logs 0
            // because the list is emptied first.
            m_cLog << QStringLiteral("unset:%1/%2").arg(in_pBreakpoint->objectName()).arg(m_cHandler.size());
        });
        QObject::connect(&m_cHandler, &BreakpointHandler::update, [this](bool in_bApply) {
            m_cLog << (in_bApply ? QStringLiteral("update:true") : QStringLiteral("update:false"));
        });

        AddressBreakpoint cAddress("c0", &m_cIcons);
        cAddress.setAddress(0x100);
        add(cAddress, "A", State::Enabled);
        DataBreakpoint cData("c0", &m_cIcons);
        cData.setRange(0x20, 0x23);
        add(cData, "D", State::Disabled);
        SourceBreakpoint cSource(&m_cIcons, {});
        cSource.setLocation("/src/a.c", 10);
        cSource.setLineOffset(2);
        auto pSource = qobject_cast<SourceBreakpoint*>(add(cSource, "S", State::Pending));
        for (int i = 0; i < 2; ++i) {
            // The children get 0x200 and 0x204. No listed breakpoint has these addresses, so only
            // a search that goes into children can find them.
            cAddress.setAddress(0x200 + 4 * i);
            pSource->addBreakpoint(&cAddress, true)->setObjectName(QStringLiteral("S.%1").arg(i));
        }
        // The first argument 1 makes this a trace start, category 2. It shares core and address
        // with A, so the two differ only in category and can both be listed.
        AddressTracepoint cTrace(1, "c0", &m_cIcons);
        cTrace.setAddress(0x100);
        add(cTrace, "T", State::Error);
    }

    // Name and state are set on the returned object, because the list holds its own copy and the
    // one passed in is only a pattern. Setting the state directly sends no signal from the
    // handler.
    Breakpoint* add(Breakpoint& in_cBreakpoint, const char* in_pName, int in_nState)
    {
        Breakpoint* pListed = m_cHandler.addBreakpoint(&in_cBreakpoint, false);
        pListed->setObjectName(QLatin1String(in_pName));
        pListed->setState(in_nState);
        return pListed;
    }

    // Searches the children of a source breakpoint right after the breakpoint itself, and gives
    // null when nothing has the name.
    Breakpoint* named(const QString& in_cName) const
    {
        for (int i = 0; i < m_cHandler.size(); ++i) {
            Breakpoint* pBreakpoint = m_cHandler.at(i);
            if (pBreakpoint->objectName() == in_cName)
                return pBreakpoint;
            if (auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint)) {
                for (int k = 0; k < pSource->size(); ++k) {
                    if (pSource->at(k)->objectName() == in_cName)
                        return pSource->at(k);
                }
            }
        }
        return nullptr;
    }

    // "A=2 D=3 S=0(2) T=4": each listed breakpoint's state, with a source breakpoint's number of children.
    QString states() const
    {
        QStringList cStates;
        for (int i = 0; i < m_cHandler.size(); ++i) {
            Breakpoint* pBreakpoint = m_cHandler.at(i);
            // States appear as numbers: Pending 0, Enabled 2, Disabled 3, Error 4 and Partial 5.
            QString cState = QStringLiteral("%1=%2").arg(pBreakpoint->objectName()).arg(pBreakpoint->state());
            if (auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint))
                cState += QStringLiteral("(%1)").arg(pSource->size());
            cStates << cState;
        }
        return cStates.join(QLatin1Char(' '));
    }

    // Declared before the handler, so the icons outlive the breakpoints that were given a pointer
    // to them.
    Morvanth::Vrn::Debugger::BreakpointIcons m_cIcons;
    BreakpointHandler m_cHandler;
    QStringList m_cLog;
};

using Action = std::function<QString(Fixture&)>;

QString name(Breakpoint* in_pBreakpoint)
{
    return in_pBreakpoint ? in_pBreakpoint->objectName() : QStringLiteral("null");
}

QString text(bool in_bValue)
{
    return in_bValue ? QStringLiteral("true") : QStringLiteral("false");
}

// Puts the breakpoint into the wanted state first, since the answer of setBreakpointEnabled()
// depends on it. The name is captured as a pointer and used only when the row runs, so it must be
// a string literal.
Action enable(const char* in_pName, int in_nState, bool in_bEnable)
{
    return [=](Fixture& in_cFixture) {
        Breakpoint* pBreakpoint = in_cFixture.named(QLatin1String(in_pName));
        pBreakpoint->setState(in_nState);
        return text(in_cFixture.m_cHandler.setBreakpointEnabled(pBreakpoint, in_bEnable));
    };
}

// Only an unnamed object other than the pattern is called "new". If the handler returned an
// existing entry it would show under its own name, and a refused add shows as "null".
Action addAddress(std::uint64_t in_nAddress, bool in_bApply)
{
    return [=](Fixture& in_cFixture) {
        AddressBreakpoint cAddress("c0", &in_cFixture.m_cIcons);
        cAddress.setAddress(in_nAddress);
        Breakpoint* pListed = in_cFixture.m_cHandler.addBreakpoint(&cAddress, in_bApply);
        if (pListed && pListed != &cAddress && pListed->objectName().isEmpty())
            pListed->setObjectName(QStringLiteral("new"));
        return name(pListed);
    };
}

// The pattern is only compared, never listed, so it needs no icons.
Action findLike(std::uint64_t in_nAddress, bool in_bDeep)
{
    return [=](Fixture& in_cFixture) {
        AddressBreakpoint cLike("c0", nullptr);
        cLike.setAddress(in_nAddress);
        return name(in_cFixture.m_cHandler.findBreakpoint(&cLike, in_bDeep));
    };
}

} // namespace

// Lets an Action be a column of a test table. The declaration has to stand outside any namespace,
// which is why the unnamed one is closed before it and opened again after it.
Q_DECLARE_METATYPE(Action)

namespace {

using Morvanth::Common::File::UserSettings;

// A project settings file in a temporary folder; every access opens it through a new object, as the
// manager does, so what is read back is what reached the file.
class SettingsFile
{
public:
    std::unique_ptr<UserSettings> open() const
    {
        auto pSettings = std::make_unique<UserSettings>();
        pSettings->open(m_cDir.filePath("project").toUtf8().constData(), "Debug");
        return pSettings;
    }

    // Writes "key=value" pairs below "breakpoints/".
    void write(const QStringList& in_cPairs) const
    {
        // One settings object takes all pairs and is gone when the function returns, so a later
        // open() has to read them from the file.
        auto pSettings = open();
        for (const QString& cPair : in_cPairs) {
            // Splits at the first equals sign, so a value may contain more of them. "0/Type=1"
            // becomes the key breakpoints/0/Type with the value 1, and "number=" stores an empty
            // text.
            const int nEqual = cPair.indexOf(QLatin1Char('='));
            pSettings->setString("breakpoints/" + cPair.left(nEqual).toStdString(),
                                 cPair.mid(nEqual + 1).toStdString());
        }
    }

    QString value(const std::string& in_cKey) const
    {
        std::string cValue;
        return open()->getString(in_cKey, cValue) ? QString::fromStdString(cValue) : QStringLiteral("<none>");
    }

    // The folder and all in it are removed together with this object; several tests also keep
    // their source files here.
    QTemporaryDir m_cDir;
};

// "AddressTracepoint c2 s3 p8 c1 0x40 main": class, category, state, padding, then the class's own fields
// (source files relative to the folder).
QString describe(Breakpoint* in_pBreakpoint, const QString& in_cFolder = QString())
{
    // Taking the last part after "::" drops the namespaces from the class name.
    QString cText = QStringLiteral("%1 c%2 s%3 p%4")
                        .arg(QString::fromLatin1(in_pBreakpoint->metaObject()->className()).section("::", -1))
                        .arg(in_pBreakpoint->resourceType())
                        .arg(in_pBreakpoint->state())
                        .arg(in_pBreakpoint->addressPadding());
    // The cast also accepts the trace classes derived from these kinds, so only the class name and
    // the category tell a tracepoint from a plain breakpoint.
    if (auto pAddress = qobject_cast<AddressBreakpoint*>(in_pBreakpoint)) {
        cText += QStringLiteral(" %1 0x%2 %3")
                     .arg(QString::fromStdString(pAddress->coreName()))
                     .arg(pAddress->address(), 0, 16)
                     .arg(QString::fromStdString(pAddress->symbol()));
    } else if (auto pData = qobject_cast<DataBreakpoint*>(in_pBreakpoint)) {
        cText += QStringLiteral(" %1 0x%2-0x%3 %4%5")
                     .arg(QString::fromStdString(pData->coreName()))
                     .arg(pData->startAddress(), 0, 16)
                     .arg(pData->lastAddress(), 0, 16)
                     .arg(pData->isRead() ? "r" : "-")
                     .arg(pData->isWrite() ? "w" : "-");
    } else if (auto pSource = qobject_cast<SourceBreakpoint*>(in_pBreakpoint)) {
        QString cFile = QString::fromStdString(pSource->fileName());
        // The slash keeps a sibling such as proj2 from being taken for a file inside proj.
        // Replacing the folder keeps the expected texts free of the temporary path.
        if (!in_cFolder.isEmpty() && cFile.startsWith(in_cFolder + '/'))
            cFile = "<folder>" + cFile.mid(in_cFolder.size());
        // lineNumber(true) gives the line as requested, before the offset; the scans further down
        // use lineNumber(false), which includes it.
        cText += QStringLiteral(" %1:%2 %3 [%4]")
                     .arg(cFile)
                     .arg(pSource->lineNumber(true))
                     .arg(QString::fromStdString(pSource->functionName()))
                     .arg(pSource->displayText());
    }
    return cText;
}

// Keeps the order of the list, so comparing two results also checks that the order survived.
QStringList describeAll(const BreakpointHandler& in_cHandler, const QString& in_cFolder = QString())
{
    QStringList cTexts;
    for (int i = 0; i < in_cHandler.size(); ++i)
        cTexts << describe(in_cHandler.at(i), in_cFolder);
    return cTexts;
}

// Creates the parent folders as needed. The file is closed on return, so its text can be read
// right afterwards. A failed open is recorded as a test failure but ends only this function.
void writeFile(const QString& in_cPath, const QByteArray& in_cText)
{
    QDir().mkpath(QFileInfo(in_cPath).path());
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(in_cText);
}

// Restores the working folder.
class CurrentFolder
{
public:
    // The working folder belongs to the whole process. Restoring it in the destructor also covers
    // a failed QCOMPARE, which returns from the test early.
    explicit CurrentFolder(const QString& in_cFolder) : m_cOld(QDir::currentPath()) { QDir::setCurrent(in_cFolder); }
    ~CurrentFolder() { QDir::setCurrent(m_cOld); }

private:
    QString m_cOld;
};

} // namespace

// Each test builds its own handler, so the slots do not depend on the order in which they run.
class TestBreakpointHandler : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void interfaces();
    void destroysWhatItLists();
    void unsetAllWhileTheIdeAdds();
    void sourceLineText_data();
    void sourceLineText();
    void storeEveryKind();
    void loadEntries_data();
    void loadEntries();
    void saveShortOverLong();
    void rerootedPath_data();
    void rerootedPath();
    void resolvePath_data();
    void resolvePath();
    void storeMovedProject();
    void lookUpsFollowTheList();
    void lookUpsAreIndexed();
    void storedCountNotTrusted();
    void linkedProjectKeepsItsPaths();
};

// Each row gives an action on the fixture, its answer as text, the signals it must send in order,
// and the states afterwards. Rows with cNone demand silence, which matters as much as the answer.
void TestBreakpointHandler::rules_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("states");

    const QString cStart = QStringLiteral("A=2 D=3 S=0(2) T=4");
    const QStringList cNone;

    // A already stands at 0x100 on the same core, so nothing is listed, and no update is sent even
    // though apply was asked for.
    QTest::newRow("add equal gives null") << addAddress(0x100, true) << "null" << cNone << cStart;
    // S.1 stands at 0x204, but an add is compared with the listed breakpoints only, not with their
    // children. The new entry starts Pending, shown as 0.
    QTest::newRow("add equal to a child only") << addAddress(0x204, false) << "new" << cNone << cStart + " new=0";
    QTest::newRow("add with apply") << addAddress(0x104, true) << "new" << QStringList{"update:true"}
                                    << cStart + " new=0";
    // Four entries have the indexes 0 to 3, so 4 is the first index past the end.
    QTest::newRow("at beyond the end") << Action([](Fixture& f) { return name(f.m_cHandler.at(4)); }) << "null"
                                       << cNone << cStart;
    QTest::newRow("at before the start") << Action([](Fixture& f) { return name(f.m_cHandler.at(-1)); }) << "null"
                                         << cNone << cStart;
    // D is Disabled and is passed over, hence the count of 3. The others return to Pending, S
    // loses its children, and no update follows.
    QTest::newRow("unsetAll") << Action([](Fixture& f) { return QString::number(f.m_cHandler.unsetAll()); }) << "3"
                              << QStringList{"unset:A/4", "unset:S/4", "unset:T/4"} << "A=0 D=3 S=0(0) T=0";
    // The unset signal comes while D is still listed, so a receiver can look it up; the update
    // follows once.
    QTest::newRow("remove") << Action([](Fixture& f) { return text(f.m_cHandler.removeBreakpoint(f.named("D"))); })
                            << "true" << QStringList{"unset:D/4", "update:false"} << "A=2 S=0(2) T=4";
    // A child belongs to its source breakpoint and cannot be removed through the list.
    QTest::newRow("remove a child") << Action([](Fixture& f) {
        return text(f.m_cHandler.removeBreakpoint(f.named("S.1")));
    }) << "false" << cNone << cStart;
    // Every entry gets an unset, even the disabled D, which unsetAll() skips. A single update
    // follows, not one for each breakpoint.
    QTest::newRow("clear") << Action([](Fixture& f) {
        f.m_cHandler.clear();
        return QString::number(f.m_cHandler.size());
    }) << "0" << QStringList{"unset:A/0", "unset:D/0", "unset:S/0", "unset:T/0", "update:false"}
                           << "";
    QTest::newRow("applyBreakpoints later") << Action([](Fixture& f) {
        f.m_cHandler.applyBreakpoints(false);
        return QString();
    }) << "" << QStringList{"update:false"} << cStart;
    QTest::newRow("hasPending") << Action([](Fixture& f) { return text(f.m_cHandler.hasPending()); }) << "true"
                                << cNone << cStart;
    // S is the only Pending entry of the fixture, so making it Partial leaves none; Partial does
    // not count as pending.
    QTest::newRow("hasPending none") << Action([](Fixture& f) {
        f.named("S")->setState(State::Partial);
        return text(f.m_cHandler.hasPending());
    }) << "false" << cNone << "A=2 D=3 S=5(2) T=4";

    QTest::newRow("find source by actual line") << Action([](Fixture& f) {
        return name(f.m_cHandler.findSourceBreakpoint("/src/a.c", 12, Breakpoint::Kind::Source, 0));
    }) << "S" << cNone << cStart;
    QTest::newRow("find source by requested line") << Action([](Fixture& f) {
        return name(f.m_cHandler.findSourceBreakpoint("/src/a.c", 10, Breakpoint::Kind::Source, 0));
    }) << "null" << cNone << cStart;
    // The last argument is the category: 2 asks for a trace start, while S has category 0.
    QTest::newRow("find source as trace") << Action([](Fixture& f) {
        return name(f.m_cHandler.findSourceBreakpoint("/src/a.c", 12, Breakpoint::Kind::Source, 2));
    }) << "null" << cNone << cStart;
    QTest::newRow("find address") << Action([](Fixture& f) {
        return name(f.m_cHandler.findAddressBreakpoint("c0", 0x100, Breakpoint::Kind::Address, 0));
    }) << "A" << cNone << cStart;
    // A has the same core and address, so only the category 2 leads to T here.
    QTest::newRow("find address trace") << Action([](Fixture& f) {
        return name(f.m_cHandler.findAddressBreakpoint("c0", 0x100, Breakpoint::Kind::Address, 2));
    }) << "T" << cNone << cStart;
    QTest::newRow("find address other core") << Action([](Fixture& f) {
        return name(f.m_cHandler.findAddressBreakpoint("c1", 0x100, Breakpoint::Kind::Address, 0));
    }) << "null" << cNone << cStart;
    QTest::newRow("find by kind") << Action([](Fixture& f) {
        return name(f.m_cHandler.findByKind(Breakpoint::Kind::Data, Breakpoint::ResourceType::Data));
    }) << "D" << cNone << cStart;
    // Without the deep flag children are left out; the next row finds the same address with the
    // flag set.
    QTest::newRow("find child, not deep") << findLike(0x204, false) << "null" << cNone << cStart;
    QTest::newRow("find child, deep") << findLike(0x204, true) << "S.1" << cNone << cStart;
    QTest::newRow("find listed before children") << findLike(0x100, true) << "A" << cNone << cStart;

    QTest::newRow("enable pending") << enable("S", State::Pending, true) << "false" << cNone << cStart;
    // The handler only announces the change. The state stays as it was, because nothing in the
    // fixture answers the signal.
    QTest::newRow("disable pending") << enable("S", State::Pending, false) << "true"
                                     << QStringList{"unset:S/4", "update:false"} << cStart;
    QTest::newRow("enable enabled") << enable("A", State::Enabled, true) << "false" << cNone << cStart;
    QTest::newRow("disable enabled") << enable("A", State::Enabled, false) << "true"
                                     << QStringList{"unset:A/4", "update:false"} << cStart;
    // When enabling, the handler itself sets the state to Pending, then sends the set signal and
    // asks for an update that applies at once.
    QTest::newRow("enable disabled") << enable("D", State::Disabled, true) << "true"
                                     << QStringList{"set:D", "update:true"} << "A=2 D=0 S=0(2) T=4";
    QTest::newRow("disable disabled") << enable("D", State::Disabled, false) << "false" << cNone << cStart;
    QTest::newRow("enable error") << enable("T", State::Error, true) << "true"
                                  << QStringList{"set:T", "update:true"} << "A=2 D=3 S=0(2) T=0";
    QTest::newRow("disable error") << enable("T", State::Error, false) << "false" << cNone << cStart;
    // The state is set to Insufficient before the call, so A goes from there to Pending and is set
    // again like a disabled breakpoint.
    QTest::newRow("enable insufficient") << enable("A", State::Insufficient, true) << "true"
                                         << QStringList{"set:A", "update:true"} << "A=0 D=3 S=0(2) T=4";
    QTest::newRow("enable partial") << enable("S", State::Partial, true) << "true"
                                    << QStringList{"set:S", "update:true"} << "A=2 D=3 S=0(2) T=4";
    // A Partial breakpoint can be enabled again, as the row above shows, but a request to disable
    // it is refused and leaves it Partial.
    QTest::newRow("disable partial") << enable("S", State::Partial, false) << "false" << cNone
                                     << "A=2 D=3 S=5(2) T=4";
}

void TestBreakpointHandler::rules()
{
    QFETCH(Action, action);
    QFETCH(QString, result);
    QFETCH(QStringList, log);
    QFETCH(QString, states);
    Fixture cFixture;
    // Checks the start first, so a changed fixture is not mistaken for a fault of the action.
    QCOMPARE(cFixture.states(), QStringLiteral("A=2 D=3 S=0(2) T=4"));
    QCOMPARE(action(cFixture), result);
    QCOMPARE(cFixture.m_cLog, log);
    QCOMPARE(cFixture.states(), states);
}

void TestBreakpointHandler::interfaces()
{
    BreakpointHandler cHandler;
    QObject* pObject = &cHandler;
    // With several base classes the interface pointer may differ from the QObject pointer, so the
    // cast by meta-object must give the same address as the static cast.
    QCOMPARE(qobject_cast<BreakpointManager*>(pObject), static_cast<BreakpointManager*>(&cHandler));
    QCOMPARE(qobject_cast<BreakpointContainer*>(pObject), static_cast<BreakpointContainer*>(&cHandler));

    // qt_metacast() returns a bare void pointer, where the compiler cannot catch a wrong base. It
    // must be the address of the interface part, found by the interface name without its
    // namespace.
    QCOMPARE(pObject->qt_metacast("BreakpointManager"), static_cast<void*>(static_cast<BreakpointManager*>(&cHandler)));

    // Without settings nothing is changed and save answers 0.
    AddressBreakpoint cAddress("c0", nullptr);
    cHandler.addBreakpoint(&cAddress, false);
    // A load with real settings replaces the list, so the entry that is still there shows that a
    // null pointer stops the load before anything is cleared.
    cHandler.load(nullptr, nullptr);
    QCOMPARE(cHandler.size(), 1);
    QCOMPARE(cHandler.save(nullptr), 0);
}

// QPointer turns null when its object is destroyed, so the two pointers tell after the block
// whether the handler took its entry and that entry's child with it.
void TestBreakpointHandler::destroysWhatItLists()
{
    QPointer<Breakpoint> pListed;
    QPointer<Breakpoint> pChild;
    {
        BreakpointHandler cHandler;
        SourceBreakpoint cSource(nullptr, {});
        auto pSource = qobject_cast<SourceBreakpoint*>(cHandler.addBreakpoint(&cSource, false));
        AddressBreakpoint cAddress("c0", nullptr);
        pChild = pSource->addBreakpoint(&cAddress, false);
        pListed = pSource;
        // Rules out that the list holds the local object itself, whose own destruction at the end
        // of the block would also clear the pointer.
        QVERIFY(pListed != &cSource);
    }
    QVERIFY(pListed.isNull());
    QVERIFY(pChild.isNull());
}

// The IDE may add breakpoints while it handles an unset; they are unset as well.
void TestBreakpointHandler::unsetAllWhileTheIdeAdds()
{
    BreakpointHandler cHandler;
    AddressBreakpoint cAddress("c0", nullptr);
    for (int i = 0; i < 3; ++i) {
        cAddress.setAddress(i);
        cHandler.addBreakpoint(&cAddress, false)->setState(State::Enabled);
    }
    // Only the first signal adds breakpoints, or the list would grow without end.
    int nUnset = 0;
    connect(&cHandler, &BreakpointHandler::unsetBreakpoint, [&](Breakpoint*) {
        if (++nUnset > 1)
            return;
        // The new addresses start at 0x1000 and cannot equal 0, 1 or 2, so all 200 are listed. A
        // loop that had fixed its end beforehand would stop after 3.
        for (int i = 0; i < 200; ++i) {
            cAddress.setAddress(0x1000 + i);
            cHandler.addBreakpoint(&cAddress, false);
        }
    });
    // Three enabled breakpoints plus the 200 added on the way make 203. The added ones are
    // Pending, and that state is unset too.
    QCOMPARE(cHandler.unsetAll(), 203);
    QCOMPARE(nUnset, 203);
    for (int i = 0; i < cHandler.size(); ++i)
        QCOMPARE(cHandler.at(i)->state(), int(State::Pending));
}

// The line that is read is line plus offset, counted from 1. Whatever cannot be read gives an
// empty text instead of an error.
void TestBreakpointHandler::sourceLineText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");

    QTest::newRow("first line") << "main.c" << 1 << 0 << "#include <stdio.h>";
    QTest::newRow("trimmed actual line") << "main.c" << 2 << 1 << "int x = 1;";
    QTest::newRow("blank line") << "main.c" << 2 << 0 << "";
    QTest::newRow("UTF-8") << "main.c" << 4 << 0 << "s = \"\u00e4\u00f6\";";
    QTest::newRow("last line without end") << "main.c" << 5 << 0 << "}";
    QTest::newRow("beyond the end") << "main.c" << 5 << 1 << "";
    QTest::newRow("line 0") << "main.c" << 0 << 0 << "";
    QTest::newRow("missing file") << "gone.c" << 1 << 0 << "";
}

void TestBreakpointHandler::sourceLineText()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, offset);
    QFETCH(QString, text);
    QTemporaryDir cDir;
    QFile cSource(cDir.filePath("main.c"));
    QVERIFY(cSource.open(QIODevice::WriteOnly));
    cSource.write("#include <stdio.h>\r\n\n \t int x = 1;  \r\n    s = \"\xc3\xa4\xc3\xb6\";\n}");
    // Closing writes out the buffered text before the breakpoint reads the file by its path.
    cSource.close();

    // The reader is handed over as the text builder, so it is tested the way a breakpoint calls
    // it, through displayText().
    SourceBreakpoint cBreakpoint(nullptr, &BreakpointHandler::sourceLineText);
    cBreakpoint.setLocation(cDir.filePath(file).toStdString(), line);
    cBreakpoint.setLineOffset(offset);
    QCOMPARE(cBreakpoint.displayText(), text);
}

// Every kind and category, written through one handler and settings object, read through others.
void TestBreakpointHandler::storeEveryKind()
{
    SettingsFile cFile;
    const QString cFolder = cFile.m_cDir.filePath("proj");
    writeFile(cFolder + "/src/main.c", "int main()\n{\n    return 0;\n}\n");
    QStringList cSaved;
    {
        Morvanth::Vrn::Debugger::BreakpointIcons cIcons;
        BreakpointHandler cHandler;
        cHandler.setProjectFolder(cFolder);
        AddressBreakpoint cAddress("core1", &cIcons);
        // Equals 2^64 - 16, or 18446744073709551600. It does not fit in a signed 64-bit number, so
        // storing it as one would change the value.
        cAddress.setAddress(0xfffffffffffffff0);
        cAddress.setSymbol("main+4");
        cAddress.setAddressPadding(16);
        cHandler.addBreakpoint(&cAddress, false)->setState(State::Enabled);
        // The trace start comes first and takes 0x41, the trace end 0x40. They become entries 1
        // and 2, so the data breakpoint is entry 3.
        for (int nStart : {1, 0}) {
            AddressTracepoint cTrace(nStart, "core0", &cIcons);
            cTrace.setAddress(0x40 + nStart);
            cHandler.addBreakpoint(&cTrace, false)->setState(State::Disabled);
        }
        DataBreakpoint cData("core0", &cIcons);
        cData.setRange(0x2000, 0x2003);
        cData.setAccess(false, true);
        cHandler.addBreakpoint(&cData, false)->setState(State::Error);
        SourceBreakpoint cSource(&cIcons, &BreakpointHandler::sourceLineText);
        cSource.setLocation((cFolder + "/src/main.c").toStdString(), 3);
        cSource.setFunctionName("main");
        cHandler.addBreakpoint(&cSource, false)->setState(State::Partial);
        for (int nStart : {1, 0}) {
            SourceTracepoint cTrace(nStart, &cIcons, &BreakpointHandler::sourceLineText);
            cTrace.setLocation((cFolder + "/src/main.c").toStdString(), 1 + nStart);
            cHandler.addBreakpoint(&cTrace, false)->setState(State::Disabled);
        }
        // Described while the handler still exists, since the breakpoints are destroyed with it at
        // the end of the block.
        cSaved = describeAll(cHandler, cFolder);
        QCOMPARE(cHandler.save(cFile.open().get()), 0);
    }
    // The stored text itself is checked, because a save and a load that changed the format in the
    // same way would still agree with each other.
    QCOMPARE(cFile.value("breakpoints/number"), "7");
    QCOMPARE(cFile.value("breakpoints/0/Address"), "18446744073709551600");
    QCOMPARE(cFile.value("breakpoints/3/Type"), "3");
    // A file inside the project folder is stored relative to it, which lets a project be moved.
    QCOMPARE(cFile.value("breakpoints/4/Filename"), "src/main.c");
    QCOMPARE(cFile.value("breakpoints/5/Category"), "2");
    QCOMPARE(cFile.value("breakpoints/5/Enabled"), "false");

    BreakpointHandler cHandler;
    cHandler.setProjectFolder(cFolder);
    QStringList cLog;
    connect(&cHandler, &BreakpointHandler::update, [&](bool in_bApply) { cLog << (in_bApply ? "true" : "false"); });
    cHandler.load(cFile.open().get(), nullptr);
    // The load sends update(false) first, the same signal clear() ends with, and update(true)
    // after it.
    QCOMPARE(cLog, QStringList({"false", "true"}));
    // States other than Disabled come back Pending.
    for (QString& cText : cSaved)
        cText.replace(QRegularExpression(" s[^3] "), " s0 ");
    // Compares class, category, padding, fields, line text and order in one go.
    QCOMPARE(describeAll(cHandler, cFolder), cSaved);
    QCOMPARE(cSaved.at(4), "SourceBreakpoint c0 s0 p0 <folder>/src/main.c:3 main [return 0;]");
}

// Each row lists the stored pairs and the breakpoints that must come out of them. Reading is
// lenient about missing fields but strict about type, category and the word "true".
void TestBreakpointHandler::loadEntries_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("loaded");

    const QStringList cAddress{"0/Type=1", "0/CoreName=c0", "0/Address=16", "0/FunctionName=f", "0/Enabled=true",
                               "0/Padding=4"};
    QTest::newRow("address") << QStringList{"number=1", "0/Category=0"} + cAddress
                             << QStringList{"AddressBreakpoint c0 s0 p4 c0 0x10 f"};
    QTest::newRow("address trace start") << QStringList{"number=1", "0/Category=2"} + cAddress
                                         << QStringList{"AddressTracepoint c2 s0 p4 c0 0x10 f"};
    QTest::newRow("address trace end") << QStringList{"number=1", "0/Category=3"} + cAddress
                                       << QStringList{"AddressTracepoint c3 s0 p4 c0 0x10 f"};
    // An address entry accepts the categories 0, 2 and 3. With category 1, or with none as in the
    // next row, the entry is dropped instead of being given a default.
    QTest::newRow("address as data category") << QStringList{"number=1", "0/Category=1"} + cAddress << QStringList();
    QTest::newRow("address without category") << QStringList{"number=1"} + cAddress << QStringList();
    const QStringList cSource{"0/Type=2", "0/Filename=/nowhere/a.c", "0/LineNumber=7", "0/FunctionName=f",
                              "0/Enabled=true"};
    // No padding is stored for these entries, and a missing padding is read as -1.
    QTest::newRow("source") << QStringList{"number=1", "0/Category=0"} + cSource
                            << QStringList{"SourceBreakpoint c0 s0 p-1 /nowhere/a.c:7 f []"};
    QTest::newRow("source trace start") << QStringList{"number=1", "0/Category=2"} + cSource
                                        << QStringList{"SourceTracepoint c2 s0 p-1 /nowhere/a.c:7 f []"};
    QTest::newRow("source trace end") << QStringList{"number=1", "0/Category=3"} + cSource
                                      << QStringList{"SourceTracepoint c3 s0 p-1 /nowhere/a.c:7 f []"};
    QTest::newRow("source as data category") << QStringList{"number=1", "0/Category=1"} + cSource << QStringList();
    const QStringList cData{"number=1", "0/Type=3", "0/CoreName=c1", "0/AddressStart=32", "0/AddressEnd=35",
                            "0/TriggerRead=true", "0/Enabled=true"};
    // A data entry always gets category 1, so the stored 7 is ignored here.
    QTest::newRow("data, any category") << QStringList{"0/Category=7"} + cData
                                        << QStringList{"DataBreakpoint c1 s0 p-1 c1 0x20-0x23 r-"};
    // "TRUE" in capitals does not switch the write trigger on, so only r shows.
    QTest::newRow("data, triggers not exactly true")
        << QStringList{"0/Category=1", "0/TriggerWrite=TRUE"} + cData
        << QStringList{"DataBreakpoint c1 s0 p-1 c1 0x20-0x23 r-"};

    // Without the Enabled key the breakpoint comes back Disabled. The missing core name and
    // address become an empty text and 0, hence the two blanks in a row.
    QTest::newRow("Enabled missing") << QStringList{"number=1", "0/Type=1", "0/Category=0"}
                                     << QStringList{"AddressBreakpoint c0 s3 p-1  0x0 "};
    QTest::newRow("Enabled not exactly true") << QStringList{"number=1", "0/Type=1", "0/Category=0", "0/Enabled=1"}
                                              << QStringList{"AddressBreakpoint c0 s3 p-1  0x0 "};
    // Entry 0 has an unknown type and entry 2 has none, so both are skipped, but reading goes on
    // past a bad entry and still takes entry 1.
    QTest::newRow("unknown type skipped")
        << QStringList{"number=3", "0/Type=9", "0/Category=0", "1/Type=1", "1/Category=0", "1/Address=1",
                       "2/Category=0", "2/Address=2"}
        << QStringList{"AddressBreakpoint c0 s3 p-1  0x1 "};
    // Entry 1 equals entry 0 and is dropped, and its Enabled=true does not reach the one already
    // listed. Entry 2 has the same address but another category and stays.
    QTest::newRow("duplicate dropped")
        << QStringList{"number=3", "0/Type=1", "0/Category=0", "0/Address=1", "1/Type=1", "1/Category=0",
                       "1/Address=1", "1/Enabled=true", "2/Type=1", "2/Category=2", "2/Address=1"}
        << QStringList{"AddressBreakpoint c0 s3 p-1  0x1 ", "AddressTracepoint c2 s3 p-1  0x1 "};
    QTest::newRow("count missing") << QStringList{"0/Type=1", "0/Category=0"} << QStringList();
    QTest::newRow("count empty") << QStringList{"number=", "0/Type=1", "0/Category=0"} << QStringList();
    // Entry 1 is complete, but a count of 1 covers index 0 only.
    QTest::newRow("count short") << QStringList{"number=1", "0/Type=1", "0/Category=0", "1/Type=1", "1/Category=2"}
                                 << QStringList{"AddressBreakpoint c0 s3 p-1  0x0 "};
    // Sixteen hexadecimal digits are enough for 64 bits, so a larger padding is cut to 16. Without
    // that limit the stored number would ask for a text of two thousand million digits.
    QTest::newRow("padding beyond 64 bits") << QStringList{"number=1", "0/Type=1", "0/Category=0",
                                                           "0/Padding=2000000000"}
                                            << QStringList{"AddressBreakpoint c0 s3 p16  0x0 "};
}

void TestBreakpointHandler::loadEntries()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, loaded);
    SettingsFile cFile;
    cFile.write(stored);
    BreakpointHandler cHandler;
    // This entry must be gone after the load, and its unset signal must have been sent, so the
    // load replaces the list instead of adding to it.
    AddressBreakpoint cOld("old", nullptr);
    cHandler.addBreakpoint(&cOld, false);
    QStringList cUnset;
    connect(&cHandler, &BreakpointHandler::unsetBreakpoint, [&](Breakpoint* in_pBreakpoint) {
        cUnset << describe(in_pBreakpoint);
    });
    cHandler.load(cFile.open().get(), nullptr);
    QCOMPARE(cUnset, QStringList{"AddressBreakpoint c0 s0 p0 old 0x0 "});
    QCOMPARE(describeAll(cHandler), loaded);
}

// Guards against leftovers: a shorter list saved over a longer one must not leave the old entries
// in the file.
void TestBreakpointHandler::saveShortOverLong()
{
    SettingsFile cFile;
    BreakpointHandler cHandler;
    AddressBreakpoint cAddress("c0", nullptr);
    for (int i = 0; i < 3; ++i) {
        cAddress.setAddress(i);
        cHandler.addBreakpoint(&cAddress, false);
    }
    cHandler.save(cFile.open().get());
    // After the first removal the next entry moves to index 0, so the two calls remove addresses 0
    // and 1 and leave 2.
    cHandler.removeBreakpoint(cHandler.at(0));
    cHandler.removeBreakpoint(cHandler.at(0));
    cHandler.save(cFile.open().get());

    QCOMPARE(cFile.value("breakpoints/number"), "1");
    // Entries are numbered by their place in the list at the time of saving, so the survivor is
    // written as entry 0.
    QCOMPARE(cFile.value("breakpoints/0/Address"), "2");
    std::vector<std::string> cKeys;
    // The last part of this key names no entry. What comes back are the keys directly below
    // breakpoints, where 1 and 2 must be missing.
    cFile.open()->childKeys("breakpoints/x", cKeys);
    QCOMPARE(cKeys, std::vector<std::string>({"breakpoints/number", "breakpoints/0"}));
    BreakpointHandler cLoaded;
    cLoaded.load(cFile.open().get(), nullptr);
    QCOMPARE(describeAll(cLoaded), QStringList{"AddressBreakpoint c0 s0 p0 c0 0x2 "});
}

// The candidate is the folder up to the path parts it shares with the stored path, followed by the
// rest of the stored path. In the first row both share ws/proj, and src/main.c is put after the
// new folder.
void TestBreakpointHandler::rerootedPath_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("candidate");

    QTest::newRow("another drive") << "C:/old/ws/proj/src/main.c" << "D:/new/ws/proj" << "D:/new/ws/proj/src/main.c";
    QTest::newRow("another parent") << "/home/a/ws/proj/main.c" << "/srv/b/ws/proj" << "/srv/b/ws/proj/main.c";
    // The stored path contains proj twice. Matching the first one would give
    // /n/ws/proj/y/ws/proj/a.c; the later one also matches ws before it.
    QTest::newRow("run stops at the first gap") << "/x/proj/y/ws/proj/a.c" << "/n/ws/proj"
                                                << "/n/ws/proj/a.c";
    // The folder contains p twice. The last one is used, so the file lands below the whole folder
    // and not in /p/src.
    QTest::newRow("last occurrence in the folder") << "/o/p/src/a.c" << "/p/q/p" << "/p/q/p/src/a.c";
    // Proj and proj are different names, so nothing is shared and the empty result says there is
    // no candidate.
    QTest::newRow("case counts") << "C:/old/Proj/a.c" << "D:/new/proj" << "";
    QTest::newRow("nothing in common") << "C:/x/a.c" << "D:/y" << "";
    QTest::newRow("relative") << "../proj/src/a.c" << "/w/proj" << "/w/proj/src/a.c";
}

// None of these paths is created, so the candidate comes from the texts alone; whether such a file
// exists is left to resolvePath().
void TestBreakpointHandler::rerootedPath()
{
    QFETCH(QString, stored);
    QFETCH(QString, folder);
    QFETCH(QString, candidate);
    QCOMPARE(BreakpointHandler::rerootedPath(stored, folder), candidate);
}

void TestBreakpointHandler::resolvePath_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("resolved");

    // <tmp> holds new/ws/proj/src/main.c, old/ws/proj/src/main.c and, as the working folder, cwd/src/main.c.
    QTest::newRow("absolute, existing") << "<tmp>/old/ws/proj/src/main.c" << "<tmp>/new/ws/proj"
                                        << "<tmp>/old/ws/proj/src/main.c";
    // The gone folder does not exist, so the shared ws/proj leads to the copy in the new place.
    QTest::newRow("absolute, moved") << "<tmp>/gone/ws/proj/src/main.c" << "<tmp>/new/ws/proj"
                                     << "<tmp>/new/ws/proj/src/main.c";
    QTest::newRow("relative, under the folder") << "src/main.c" << "<tmp>/new/ws/proj"
                                                << "<tmp>/new/ws/proj/src/main.c";
    QTest::newRow("relative, cleaned") << "./src/../src/main.c" << "<tmp>/new/ws/proj"
                                       << "<tmp>/new/ws/proj/src/main.c";
    // Taken from the folder, the path leads to new/ws/ws/proj, which does not exist. The shared
    // ws/proj then gives the right file, although the folder itself lies one level deeper.
    QTest::newRow("relative, re-rooted") << "../../ws/proj/src/main.c" << "<tmp>/new/ws/proj/sub"
                                         << "<tmp>/new/ws/proj/src/main.c";
    QTest::newRow("relative, no folder") << "src/main.c" << "" << "src/main.c";
    // The working folder does have this file, but a relative path is looked up in the project
    // folder only. The stored text comes back unchanged.
    QTest::newRow("relative, only in the working folder") << "src/main.c" << "<tmp>/empty" << "src/main.c";
    // When no candidate exists the stored path is kept, so the breakpoint does not lose its
    // location.
    QTest::newRow("missing") << "<tmp>/gone/other.c" << "<tmp>/new/ws/proj" << "<tmp>/gone/other.c";
    // The folder src exists in the project, so a mere test for existence would accept it.
    QTest::newRow("a folder is no file") << "src" << "<tmp>/new/ws/proj" << "src";
}

void TestBreakpointHandler::resolvePath()
{
    QFETCH(QString, stored);
    QFETCH(QString, folder);
    QFETCH(QString, resolved);
    QTemporaryDir cDir;
    // The temporary folder may itself be reached through a link. The results are compared as text,
    // so the real path is used from the start.
    const QString cTmp = QFileInfo(cDir.path()).canonicalFilePath();
    for (const char* pPath : {"/new/ws/proj/src/main.c", "/old/ws/proj/src/main.c", "/cwd/src/main.c"})
        writeFile(cTmp + pPath, "int x;\n");
    QDir().mkpath(cTmp + "/empty");
    QDir().mkpath(cTmp + "/new/ws/proj/sub");
    // Declared after the temporary folder, so the old working folder is restored before that
    // folder is removed.
    CurrentFolder cCurrent(cTmp + "/cwd");
    stored.replace("<tmp>", cTmp);
    folder.replace("<tmp>", cTmp);
    resolved.replace("<tmp>", cTmp);
    QCOMPARE(BreakpointHandler::resolvePath(stored, folder), resolved);
}

// A project saved in one place and opened in another: relative paths follow it, an absolute path of the
// old place that is gone is re-rooted.
void TestBreakpointHandler::storeMovedProject()
{
    SettingsFile cFile;
    const QString cOld = cFile.m_cDir.filePath("old/ws/proj");
    const QString cNew = cFile.m_cDir.filePath("new/ws/proj");
    // Files are created in the new place only. The old folder never exists, so the save has to
    // make the path relative without it.
    writeFile(cNew + "/src/main.c", "int x;\n");
    writeFile(cNew + "/lib/util.c", "int y;\n");
    {
        BreakpointHandler cHandler;
        cHandler.setProjectFolder(cOld);
        SourceBreakpoint cSource(nullptr, {});
        cSource.setLocation((cOld + "/src/main.c").toStdString(), 1);
        cHandler.addBreakpoint(&cSource, false);
        cHandler.save(cFile.open().get());
    }
    // Adds a second entry by hand and raises the count to 2. Its absolute path does not exist, but
    // it shares ws/proj with the new folder.
    cFile.write({"number=2", "1/Type=2", "1/Category=0", "1/LineNumber=1",
                 "1/Filename=" + cFile.m_cDir.filePath("gone/ws/proj/lib/util.c")});
    QCOMPARE(cFile.value("breakpoints/0/Filename"), "src/main.c");

    BreakpointHandler cHandler;
    cHandler.setProjectFolder(cNew);
    cHandler.load(cFile.open().get(), nullptr);
    // The first entry keeps the padding 0 it was saved with, while the handwritten one has neither
    // padding nor Enabled and comes back as -1 and Disabled. The line texts prove that both files
    // were really found.
    QCOMPARE(describeAll(cHandler, QFileInfo(cNew).canonicalFilePath()),
             QStringList({"SourceBreakpoint c0 s0 p0 <folder>/src/main.c:1  [int x;]",
                          "SourceBreakpoint c0 s3 p-1 <folder>/lib/util.c:1  [int y;]"}));
}

namespace {

// Equal to every address breakpoint of its core: a class the list does not know.
class CoreWideBreakpoint : public AddressBreakpoint
{
public:
    using AddressBreakpoint::AddressBreakpoint;
    // Depends on which side is asked: this one on c0 equals a plain breakpoint at any address on
    // c0, while the plain one has its own rule. A look-up that goes by address alone would miss
    // it.
    bool isEqual(const Breakpoint* in_pOther) const override
    {
        auto pOther = qobject_cast<const AddressBreakpoint*>(in_pOther);
        return pOther && pOther->coreName() == coreName();
    }
    // Keeps the class, and with it the wider isEqual(), when the breakpoint is copied.
    Breakpoint* clone() const override { return new CoreWideBreakpoint(*this); }
};

// A source breakpoint that counts how often it is asked for its kind, as each comparison with it does.
class CountingSource : public SourceBreakpoint
{
public:
    CountingSource() : SourceBreakpoint(nullptr, {}) {}
    int kind() const override
    {
        ++m_nAsked;
        return Kind::Source;
    }
    // Mutable because kind() is const and still has to count.
    mutable int m_nAsked = 0;
};

// The look-ups as scans of the list in order.
Breakpoint* scanEqual(const BreakpointHandler& in_cList, Breakpoint* in_pLike, bool in_bDeep)
{
    for (int i = 0; i < in_cList.size(); ++i) {
        Breakpoint* pListed = in_cList.at(i);
        // The listed breakpoint is the one asked, not the pattern; with CoreWideBreakpoint the
        // other direction can give another answer.
        if (pListed->isEqual(in_pLike))
            return pListed;
        // Children are checked right after their own source breakpoint, so a child comes before
        // any later entry of the list. Without the deep flag the pointer is null and the inner
        // loop does not run.
        auto pSource = in_bDeep ? qobject_cast<SourceBreakpoint*>(pListed) : nullptr;
        for (int k = 0; pSource && k < pSource->size(); ++k)
            if (pSource->at(k)->isEqual(in_pLike))
                return pSource->at(k);
    }
    return nullptr;
}

// The cast also takes source tracepoints, so the category must be compared as well. The line is
// the actual one, with the offset included.
Breakpoint* scanSource(const BreakpointHandler& in_cList, const std::string& in_cFile, int in_nLine, int in_nType)
{
    for (int i = 0; i < in_cList.size(); ++i) {
        auto pSource = qobject_cast<SourceBreakpoint*>(in_cList.at(i));
        if (pSource && pSource->resourceType() == in_nType && pSource->fileName() == in_cFile &&
            pSource->lineNumber(false) == in_nLine)
            return pSource;
    }
    return nullptr;
}

// CoreWideBreakpoint objects are found here too, by their own address, since this look-up does not
// use isEqual().
Breakpoint* scanAddress(const BreakpointHandler& in_cList, const std::string& in_cCore, int in_nAddress, int in_nType)
{
    for (int i = 0; i < in_cList.size(); ++i) {
        auto pAddress = qobject_cast<AddressBreakpoint*>(in_cList.at(i));
        if (pAddress && pAddress->coreName() == in_cCore && pAddress->address() == std::uint64_t(in_nAddress) &&
            pAddress->resourceType() == in_nType)
            return pAddress;
    }
    return nullptr;
}

// Many entries can share kind and category; the first in list order is the expected one.
Breakpoint* scanKind(const BreakpointHandler& in_cList, int in_nKind, int in_nType)
{
    for (int i = 0; i < in_cList.size(); ++i)
        if (in_cList.at(i)->kind() == in_nKind && in_cList.at(i)->resourceType() == in_nType)
            return in_cList.at(i);
    return nullptr;
}

// Breakpoints of every class over a few files, lines, cores and addresses, so that many are equal.
class RandomBreakpoints
{
public:
    // A given seed always yields the same sequence of choices, so a failing run can be repeated.
    explicit RandomBreakpoints(quint32 in_nSeed) : m_cRandom(in_nSeed) {}

    // Gives a number from 0 to in_nCount - 1, so the count must be at least 1.
    int pick(int in_nCount) { return int(m_cRandom.bounded(quint32(in_nCount))); }
    std::string file() { return pick(2) ? "/src/a.c" : "/src/b.c"; }
    std::string core() { return pick(2) ? "c0" : "c1"; }

    std::unique_ptr<Breakpoint> make()
    {
        std::unique_ptr<Breakpoint> pNew;
        switch (pick(6)) {
        case 0:
        case 1: {
            // Two out of three are plain breakpoints, the rest traces. An empty text builder is
            // enough, because no line text is read in this test.
            auto pSource = pick(3) ? std::make_unique<SourceBreakpoint>(nullptr, SourceBreakpoint::TextBuilder())
                                   : std::make_unique<SourceTracepoint>(pick(2), nullptr, SourceBreakpoint::TextBuilder());
            pSource->setLocation(file(), 1 + pick(6));
            pSource->setLineOffset(pick(3));
            return pSource;
        }
        case 2:
        case 3: {
            auto pAddress = pick(3) ? std::make_unique<AddressBreakpoint>(core(), nullptr)
                                    : std::make_unique<AddressTracepoint>(pick(2), core(), nullptr);
            // Six addresses on two cores are few enough that equal breakpoints turn up often.
            pAddress->setAddress(pick(6));
            return pAddress;
        }
        case 4: {
            auto pData = std::make_unique<DataBreakpoint>(core(), nullptr);
            pData->setRange(pick(3), pick(3));
            pData->setAccess(pick(2), pick(2));
            return pData;
        }
        default: {
            auto pWide = std::make_unique<CoreWideBreakpoint>(core(), nullptr);
            pWide->setAddress(pick(6));
            return pWide;
        }
        }
    }

    // Changes what the breakpoint is compared by, as the editors and the engine do to listed ones.
    void change(Breakpoint* io_pBreakpoint)
    {
        if (auto pSource = qobject_cast<SourceBreakpoint*>(io_pBreakpoint)) {
            // The calls in this function go to the breakpoint, not to the list, which still has to
            // answer correctly afterwards. They can also make two listed breakpoints equal,
            // something an add would refuse, and then the first in order has to be found.
            if (pick(3) == 0) {
                AddressBreakpoint cChild(core(), nullptr);
                cChild.setAddress(pick(6));
                pSource->addBreakpoint(&cChild, true);
            } else if (pick(2)) {
                pSource->setLineNumber(1 + pick(6));
            } else {
                pSource->setLineOffset(pick(3));
            }
        } else if (auto pAddress = qobject_cast<AddressBreakpoint*>(io_pBreakpoint)) {
            if (pick(2))
                pAddress->setAddress(pick(6));
            else
                pAddress->setCoreName(core());
        } else if (auto pData = qobject_cast<DataBreakpoint*>(io_pBreakpoint)) {
            if (pick(2))
                pData->setRange(pick(3), pick(3));
            else
                pData->setAccess(pick(2), pick(2));
        }
    }

private:
    QRandomGenerator m_cRandom;
};

} // namespace

// Adds, removals and changes of listed breakpoints in random order: after each, every look-up gives what a scan
// of the list in order gives.
void TestBreakpointHandler::lookUpsFollowTheList()
{
    RandomBreakpoints cRandom(84);
    BreakpointHandler cList;
    for (int nStep = 0; nStep < 600; ++nStep) {
        const int nAction = cRandom.pick(10);
        // Of ten steps about four add, one removes and five change an entry. An empty list always
        // gets an add, because there is nothing to pick from.
        if (nAction < 4 || cList.size() == 0) {
            // The made breakpoint is gone after this line; the list keeps a copy, or nothing when
            // an equal one is already listed.
            cList.addBreakpoint(cRandom.make().get(), false);
        } else if (nAction < 5) {
            QVERIFY(cList.removeBreakpoint(cList.at(cRandom.pick(cList.size()))));
        } else {
            cRandom.change(cList.at(cRandom.pick(cList.size())));
        }
        for (int nProbe = 0; nProbe < 8; ++nProbe) {
            const std::unique_ptr<Breakpoint> pLike = cRandom.make();
            const bool bDeep = cRandom.pick(2);
            // Compares pointers, so finding an equal breakpoint further down the list counts as a
            // failure.
            QCOMPARE(cList.findBreakpoint(pLike.get(), bDeep), scanEqual(cList, pLike.get(), bDeep));
            const std::string cFile = cRandom.file();
            const int nLine = 1 + cRandom.pick(8);
            const int nType = cRandom.pick(4);
            QCOMPARE(cList.findSourceBreakpoint(QString::fromStdString(cFile), nLine, Breakpoint::Kind::Source, nType),
                     scanSource(cList, cFile, nLine, nType));
            const std::string cCore = cRandom.core();
            const int nAddress = cRandom.pick(6);
            QCOMPARE(cList.findAddressBreakpoint(cCore, nAddress, Breakpoint::Kind::Address, nType),
                     scanAddress(cList, cCore, nAddress, nType));
            const int nKind = 1 + cRandom.pick(3);
            QCOMPARE(cList.findByKind(nKind, nType), scanKind(cList, nKind, nType));
        }
    }
    // Makes sure the list really grew; on a nearly empty one the comparisons would prove little.
    QVERIFY2(cList.size() > 20, qPrintable(QString::number(cList.size())));
}

// Listing many breakpoints compares each new one with the few listed ones it may equal, not with all.
void TestBreakpointHandler::lookUpsAreIndexed()
{
    BreakpointHandler cList;
    SourceBreakpoint cSource(nullptr, {});
    // The lines all differ, so all 5000 are listed. They share one file, so an index by file name
    // alone would not be enough.
    for (int nLine = 1; nLine <= 5000; ++nLine) {
        cSource.setLocation("/src/a.c", nLine);
        cList.addBreakpoint(&cSource, false);
    }
    CountingSource cLike;
    // Lies in the middle of the list, where a scan from either end would take thousands of
    // comparisons.
    cLike.setLocation("/src/a.c", 2500);
    QVERIFY(cList.findBreakpoint(&cLike, false));
    QVERIFY(cList.addBreakpoint(&cLike, false) == nullptr);
    cLike.setLocation("/src/a.c", 6000);
    QVERIFY(cList.addBreakpoint(&cLike, false) != nullptr);
    // Covers one look-up and two adds together. Counting the questions instead of measuring time
    // gives the same result on a slow machine.
    QVERIFY2(cLike.m_nAsked < 20, qPrintable(QString::number(cLike.m_nAsked)));
}

// The stored count is not trusted: only the entries that are there are read, however large the count.
void TestBreakpointHandler::storedCountNotTrusted()
{
    SettingsFile cFile;
    // With a count of 10000000 the last valid index is 9999999, so that entry is read while number
    // 10000000 is left out. Nothing is stored in between.
    cFile.write({"number=10000000", "0/Type=1", "0/Category=0", "0/Address=1", "9999999/Type=1",
                 "9999999/Category=0", "9999999/Address=2", "10000000/Type=1", "10000000/Category=0"});
    BreakpointHandler cHandler;
    // Opened before the timer starts, so only the load is measured.
    const std::unique_ptr<UserSettings> pSettings = cFile.open();
    QElapsedTimer cTimer;
    cTimer.start();
    cHandler.load(pSettings.get(), nullptr);
    const qint64 nElapsed = cTimer.elapsed();
    QCOMPARE(describeAll(cHandler), QStringList({"AddressBreakpoint c0 s3 p-1  0x1 ", "AddressBreakpoint c0 s3 p-1  0x2 "}));
    // The limit is one second times the factor from the environment. An unset variable reads as 0,
    // and qMax turns that into 1.
    QVERIFY2(nElapsed < 1000 * qMax(1, qEnvironmentVariableIntValue("ZELK_TEST_TIME_SCALE")),
             qPrintable(QString::number(nElapsed)));
}

// A project opened through a link: after a save and a load the breakpoint keeps the path the user opened, is found
// by that path and by the real one, and a second breakpoint on its line, by either path, is refused.
void TestBreakpointHandler::linkedProjectKeepsItsPaths()
{
    SettingsFile cFile;
    const QString cReal = cFile.m_cDir.filePath("real/proj");
    const QString cLink = cFile.m_cDir.filePath("link");
    writeFile(cReal + "/src/main.c", "int x;\nint y;\n");
    // The link points to the folder above the project, so the link is a part in the middle of
    // every opened path and not its last one.
    QVERIFY(QFile::link(cFile.m_cDir.filePath("real"), cLink));
    const QString cOpened = cLink + "/proj/src/main.c";
    {
        BreakpointHandler cHandler;
        cHandler.setProjectFolder(cLink + "/proj");
        SourceBreakpoint cSource(nullptr, {});
        cSource.setLocation(cOpened.toStdString(), 2);
        cHandler.addBreakpoint(&cSource, false);
        cHandler.save(cFile.open().get());
    }
    // The path is made relative although both it and the project folder go through the link.
    QCOMPARE(cFile.value("breakpoints/0/Filename"), "src/main.c");

    BreakpointHandler cHandler;
    cHandler.setProjectFolder(cLink + "/proj");
    cHandler.load(cFile.open().get(), nullptr);
    QCOMPARE(cHandler.size(), 1);
    auto pLoaded = qobject_cast<SourceBreakpoint*>(cHandler.at(0));
    // The link must not be replaced by the real folder, because the path has to stay the one the
    // user opened.
    QCOMPARE(QString::fromStdString(pLoaded->fileName()), cOpened);
    QCOMPARE(cHandler.findSourceBreakpoint(cOpened, 2, Breakpoint::Kind::Source, 0), pLoaded);
    // Another spelling of the same file finds the same entry, so the comparison goes by the file
    // behind the path and not by its text.
    QCOMPARE(cHandler.findSourceBreakpoint(cReal + "/src/main.c", 2, Breakpoint::Kind::Source, 0), pLoaded);
    for (const QString& cPath : {cOpened, cReal + "/src/main.c", cLink + "/proj/src/../src/main.c"}) {
        SourceBreakpoint cAgain(nullptr, {});
        cAgain.setLocation(cPath.toStdString(), 2);
        QVERIFY2(!cHandler.addBreakpoint(&cAgain, false), qPrintable(cPath));
    }
    QCOMPARE(cHandler.size(), 1);
}

QTEST_MAIN(TestBreakpointHandler)
#include "tst_breakpointhandler.moc"
