#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QPointer>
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
    Fixture()
    {
        QObject::connect(&m_cHandler, &BreakpointHandler::setBreakpoint,
                         [this](Breakpoint* in_pBreakpoint) { m_cLog << "set:" + in_pBreakpoint->objectName(); });
        QObject::connect(&m_cHandler, &BreakpointHandler::unsetBreakpoint, [this](Breakpoint* in_pBreakpoint) {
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
            cAddress.setAddress(0x200 + 4 * i);
            pSource->addBreakpoint(&cAddress, true)->setObjectName(QStringLiteral("S.%1").arg(i));
        }
        AddressTracepoint cTrace(1, "c0", &m_cIcons);
        cTrace.setAddress(0x100);
        add(cTrace, "T", State::Error);
    }

    Breakpoint* add(Breakpoint& in_cBreakpoint, const char* in_pName, int in_nState)
    {
        Breakpoint* pListed = m_cHandler.addBreakpoint(&in_cBreakpoint, false);
        pListed->setObjectName(QLatin1String(in_pName));
        pListed->setState(in_nState);
        return pListed;
    }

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
            QString cState = QStringLiteral("%1=%2").arg(pBreakpoint->objectName()).arg(pBreakpoint->state());
            if (auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint))
                cState += QStringLiteral("(%1)").arg(pSource->size());
            cStates << cState;
        }
        return cStates.join(QLatin1Char(' '));
    }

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

Action enable(const char* in_pName, int in_nState, bool in_bEnable)
{
    return [=](Fixture& in_cFixture) {
        Breakpoint* pBreakpoint = in_cFixture.named(QLatin1String(in_pName));
        pBreakpoint->setState(in_nState);
        return text(in_cFixture.m_cHandler.setBreakpointEnabled(pBreakpoint, in_bEnable));
    };
}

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

Action findLike(std::uint64_t in_nAddress, bool in_bDeep)
{
    return [=](Fixture& in_cFixture) {
        AddressBreakpoint cLike("c0", nullptr);
        cLike.setAddress(in_nAddress);
        return name(in_cFixture.m_cHandler.findBreakpoint(&cLike, in_bDeep));
    };
}

} // namespace

Q_DECLARE_METATYPE(Action)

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
};

void TestBreakpointHandler::rules_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("states");

    const QString cStart = QStringLiteral("A=2 D=3 S=0(2) T=4");
    const QStringList cNone;

    QTest::newRow("add equal gives null") << addAddress(0x100, true) << "null" << cNone << cStart;
    QTest::newRow("add equal to a child only") << addAddress(0x204, false) << "new" << cNone << cStart + " new=0";
    QTest::newRow("add with apply") << addAddress(0x104, true) << "new" << QStringList{"update:true"}
                                    << cStart + " new=0";
    QTest::newRow("at beyond the end") << Action([](Fixture& f) { return name(f.m_cHandler.at(4)); }) << "null"
                                       << cNone << cStart;
    QTest::newRow("at before the start") << Action([](Fixture& f) { return name(f.m_cHandler.at(-1)); }) << "null"
                                         << cNone << cStart;
    QTest::newRow("unsetAll") << Action([](Fixture& f) { return QString::number(f.m_cHandler.unsetAll()); }) << "3"
                              << QStringList{"unset:A/4", "unset:S/4", "unset:T/4"} << "A=0 D=3 S=0(0) T=0";
    QTest::newRow("remove") << Action([](Fixture& f) { return text(f.m_cHandler.removeBreakpoint(f.named("D"))); })
                            << "true" << QStringList{"unset:D/4", "update:false"} << "A=2 S=0(2) T=4";
    QTest::newRow("remove a child") << Action([](Fixture& f) {
        return text(f.m_cHandler.removeBreakpoint(f.named("S.1")));
    }) << "false" << cNone << cStart;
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
    QTest::newRow("find source as trace") << Action([](Fixture& f) {
        return name(f.m_cHandler.findSourceBreakpoint("/src/a.c", 12, Breakpoint::Kind::Source, 2));
    }) << "null" << cNone << cStart;
    QTest::newRow("find address") << Action([](Fixture& f) {
        return name(f.m_cHandler.findAddressBreakpoint("c0", 0x100, Breakpoint::Kind::Address, 0));
    }) << "A" << cNone << cStart;
    QTest::newRow("find address trace") << Action([](Fixture& f) {
        return name(f.m_cHandler.findAddressBreakpoint("c0", 0x100, Breakpoint::Kind::Address, 2));
    }) << "T" << cNone << cStart;
    QTest::newRow("find address other core") << Action([](Fixture& f) {
        return name(f.m_cHandler.findAddressBreakpoint("c1", 0x100, Breakpoint::Kind::Address, 0));
    }) << "null" << cNone << cStart;
    QTest::newRow("find by kind") << Action([](Fixture& f) {
        return name(f.m_cHandler.findByKind(Breakpoint::Kind::Data, Breakpoint::ResourceType::Data));
    }) << "D" << cNone << cStart;
    QTest::newRow("find child, not deep") << findLike(0x204, false) << "null" << cNone << cStart;
    QTest::newRow("find child, deep") << findLike(0x204, true) << "S.1" << cNone << cStart;
    QTest::newRow("find listed before children") << findLike(0x100, true) << "A" << cNone << cStart;

    QTest::newRow("enable pending") << enable("S", State::Pending, true) << "true"
                                    << QStringList{"unset:S/4", "update:false"} << cStart;
    QTest::newRow("disable pending") << enable("S", State::Pending, false) << "true"
                                     << QStringList{"unset:S/4", "update:false"} << cStart;
    QTest::newRow("enable enabled") << enable("A", State::Enabled, true) << "false" << cNone << cStart;
    QTest::newRow("disable enabled") << enable("A", State::Enabled, false) << "true"
                                     << QStringList{"unset:A/4", "update:false"} << cStart;
    QTest::newRow("enable disabled") << enable("D", State::Disabled, true) << "true"
                                     << QStringList{"set:D", "update:true"} << "A=2 D=0 S=0(2) T=4";
    QTest::newRow("disable disabled") << enable("D", State::Disabled, false) << "false" << cNone << cStart;
    QTest::newRow("enable error") << enable("T", State::Error, true) << "true"
                                  << QStringList{"set:T", "update:true"} << "A=2 D=3 S=0(2) T=0";
    QTest::newRow("disable error") << enable("T", State::Error, false) << "false" << cNone << cStart;
    QTest::newRow("enable insufficient") << enable("A", State::Insufficient, true) << "true"
                                         << QStringList{"set:A", "update:true"} << "A=0 D=3 S=0(2) T=4";
    QTest::newRow("enable partial") << enable("S", State::Partial, true) << "true"
                                    << QStringList{"set:S", "update:true"} << "A=2 D=3 S=0(2) T=4";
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
    QCOMPARE(cFixture.states(), QStringLiteral("A=2 D=3 S=0(2) T=4"));
    QCOMPARE(action(cFixture), result);
    QCOMPARE(cFixture.m_cLog, log);
    QCOMPARE(cFixture.states(), states);
}

void TestBreakpointHandler::interfaces()
{
    BreakpointHandler cHandler;
    QObject* pObject = &cHandler;
    QCOMPARE(qobject_cast<BreakpointManager*>(pObject), static_cast<BreakpointManager*>(&cHandler));
    QCOMPARE(qobject_cast<BreakpointContainer*>(pObject), static_cast<BreakpointContainer*>(&cHandler));

    // The stored form is not written yet: nothing is changed and save answers 0.
    AddressBreakpoint cAddress("c0", nullptr);
    cHandler.addBreakpoint(&cAddress, false);
    cHandler.load(nullptr, nullptr);
    QCOMPARE(cHandler.size(), 1);
    QCOMPARE(cHandler.save(nullptr), 0);
}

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
    int nUnset = 0;
    connect(&cHandler, &BreakpointHandler::unsetBreakpoint, [&](Breakpoint*) {
        if (++nUnset > 1)
            return;
        for (int i = 0; i < 200; ++i) {
            cAddress.setAddress(0x1000 + i);
            cHandler.addBreakpoint(&cAddress, false);
        }
    });
    QCOMPARE(cHandler.unsetAll(), 203);
    QCOMPARE(nUnset, 203);
    for (int i = 0; i < cHandler.size(); ++i)
        QCOMPARE(cHandler.at(i)->state(), int(State::Pending));
}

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
    cSource.close();

    SourceBreakpoint cBreakpoint(nullptr, &BreakpointHandler::sourceLineText);
    cBreakpoint.setLocation(cDir.filePath(file).toStdString(), line);
    cBreakpoint.setLineOffset(offset);
    QCOMPARE(cBreakpoint.displayText(), text);
}

QTEST_MAIN(TestBreakpointHandler)
#include "tst_breakpointhandler.moc"
