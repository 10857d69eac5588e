// The memory box's drawing: layout from its size and font, the texts of words, block requests and the
// cache, the delayed refresh, the placeholder and refused blocks. A slot answers every request at once
// from a byte image.

#include "MemoryBoxOwner.h"
#include "PaintCounter.h"
#include "TestSupport.h"

#include "widgets/MemoryBox.h"
#include "widgets/TextEdit.h"

#include <QFontMetrics>
#include <QHash>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using Morvanth::Widgets::MemoryBox;
using Morvanth::Widgets::TextEdit;
using TestSupport::MemoryBoxOwner;

namespace {

const quint64 s_nBase = 0x100;

// 0x00 0x01 ... repeated, with 11 22 33 44 at the base.
QByteArray image(int in_nSize)
{
    return MemoryBoxOwner::pattern(in_nSize, QByteArray::fromHex("11223344"));
}

QFont paneFont()
{
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return cFont;
}

// Two boxes over one memory image, shown alike: "kept" may keep a page it shows already; "written" has
// its address column touched before each refresh, which makes it write every page.
struct Twins
{
    Twins()
    {
        for (MemoryBox* pBox : {&kept, &written}) {
            pBox->resize(900, 300);
            pBox->show();
            QObject::connect(pBox, &MemoryBox::addressChanged, pBox, [this, pBox] { ++moves[pBox == &written]; });
        }
        keptOwner.show(s_nBase, s_nBase + 0xfff);
        writtenOwner.show(s_nBase, s_nBase + 0xfff);
        // Neither box holds the focus, whose cursor blinks.
        focus.setFocusPolicy(Qt::StrongFocus);
        focus.show();
        QApplication::setActiveWindow(&focus);
        focus.setFocus();
    }

    MemoryBoxOwner::Reader reader()
    {
        return [this](quint64 in_nAddress, int in_nCount, QByteArray& out_cBytes) {
            return MemoryBoxOwner::fromBytes(s_nBase, memory)(in_nAddress, in_nCount, out_cBytes);
        };
    }

    void refresh(bool in_bReload)
    {
        QTextCursor cTouch(MemoryBoxOwner::pane(&written, 0)->document());
        cTouch.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cTouch.mergeCharFormat(QTextCharFormat());
        for (MemoryBox* pBox : {&kept, &written}) {
            pBox->refresh(in_bReload);
            pBox->refreshNow();
        }
        QCoreApplication::processEvents();
    }

    QByteArray memory = image(0x1000);
    MemoryBox kept{nullptr};
    MemoryBox written{nullptr};
    QWidget focus;
    MemoryBoxOwner keptOwner{&kept, reader()};
    MemoryBoxOwner writtenOwner{&written, reader()};
    int moves[2] = {0, 0};
};

// Everything of a box that a page write sets or leaves: texts with their formats, cursors, highlights,
// scrolling, locks and sizes of each pane.
QStringList boxState(MemoryBox* in_pBox)
{
    QStringList cState{QString::number(in_pBox->address(), 16),
                       QString::number(in_pBox->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)->value())};
    for (int i = 0; i < 3; ++i) {
        TextEdit* pPane = MemoryBoxOwner::pane(in_pBox, i);
        const QTextCursor cCursor = pPane->textCursor();
        const QTextCharFormat cFormat = pPane->currentCharFormat();
        cState << pPane->toHtml()
               << QStringLiteral("cursor %1-%2, width %3").arg(cCursor.anchor()).arg(cCursor.position()).arg(pPane->cursorWidth())
               << QStringLiteral("format %1 %2 %3").arg(cFormat.foreground().color().name()).arg(cFormat.fontItalic()).arg(cFormat.fontWeight())
               << QStringLiteral("scrolled %1 %2").arg(pPane->horizontalScrollBar()->value()).arg(pPane->verticalScrollBar()->value())
               << QStringLiteral("undo %1 redo %2 modified %3")
                      .arg(pPane->document()->isUndoAvailable())
                      .arg(pPane->document()->isRedoAvailable())
                      .arg(pPane->document()->isModified())
               << QStringLiteral("locked %1 enabled %2 visible %3 %4x%5")
                      .arg(pPane->isInputLocked())
                      .arg(pPane->isEnabled())
                      .arg(pPane->isVisible())
                      .arg(pPane->width())
                      .arg(pPane->height());
        for (const QTextEdit::ExtraSelection& cExtra : pPane->extraSelections())
            cState << QStringLiteral("extra %1-%2 %3")
                          .arg(cExtra.cursor.anchor())
                          .arg(cExtra.cursor.position())
                          .arg(cExtra.format.background().color().name());
    }
    return cState;
}

struct Box : TestSupport::MemoryBoxFixture
{
    explicit Box(const QByteArray& in_cImage = image(0x1000), int in_nWidth = 900, int in_nHeight = 300)
        : MemoryBoxFixture(s_nBase, in_cImage, in_nWidth, in_nHeight)
    {
    }
};

} // namespace

class TestMemoryBox : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void smallRegion();
    void wordText_data();
    void wordText();
    void unreadableBlock();
    void emptyCacheAsksOnce();
    void burstOfResizesDrawsOnce();
    void refreshNowEndsTheWait();
    void placeholder();
    void sameWidthChangesNothing();
    void refusedBlocks_data();
    void refusedBlocks();
    void blockCopies();
    void pagesFromManyBlocks();
    void samePageKept_data();
    void samePageKept();
    void cursorWidthsAfterRefresh_data();
    void cursorWidthsAfterRefresh();
    void settledPanesKept_data();
    void settledPanesKept();
};

void TestMemoryBox::layout_data()
{
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("wordBytes");
    QTest::addColumn<bool>("ascii");

    for (int nBoxWidth : {420, 900})
        for (int nWidth : {1, 2, 4})
            for (bool bAscii : {false, true})
                QTest::addRow("%d px, width %d, %s", nBoxWidth, nWidth, bAscii ? "ASCII" : "no ASCII")
                    << nBoxWidth << nWidth << 4 << bAscii;
    QTest::newRow("2-byte words, width 2, narrow") << 300 << 2 << 2 << true;
    QTest::newRow("2-byte words, width 1") << 900 << 1 << 2 << true;
}

// Groups per row from the width of '0', rounded to whole words, one or more fewer with the ASCII column;
// rows from the font's height; every row fits its pane.
void TestMemoryBox::layout()
{
    QFETCH(int, boxWidth);
    QFETCH(int, width);
    QFETCH(int, wordBytes);
    QFETCH(bool, ascii);

    Box f(image(0x4000), boxWidth, 300);
    f.box.setAsciiVisible(ascii);
    f.owner.show(s_nBase, s_nBase + 0x3fff, uchar(width), false, uchar(wordBytes));

    const QFontMetrics cMetrics(f.pane(1)->font()); // the pane's font carries its screen's resolution
    const int nChar = cMetrics.horizontalAdvance(QLatin1Char('0'));
    const int nUnit = (2 * width + 1) * nChar;
    const int nAvailable = boxWidth - 2 * nChar - 14 * nChar - QScrollBar(Qt::Vertical).sizeHint().width();
    const int nPerWord = wordBytes / width;
    int nGroups = nAvailable / nUnit;
    if (ascii)
        for (--nGroups; nGroups * nUnit + (nGroups + 4) * nChar > nAvailable; --nGroups) {
        }
    nGroups -= nGroups % nPerWord;
    const int nRows = int(300 - cMetrics.height() * 0.5) / cMetrics.height();

    QVERIFY(nGroups > 0);
    QCOMPARE(f.rows(0), nRows);
    QCOMPARE(f.rows(1), nRows);
    for (int i = 0; i < nRows; ++i)
        QCOMPARE(f.groupsInRow(i), nGroups);
    QCOMPARE(f.row(0, 1), QStringLiteral(" 0x%1 ").arg(s_nBase + quint64(nGroups / nPerWord * wordBytes), 8, 16, QLatin1Char('0')));
    QCOMPARE(f.pane(2)->isVisible(), ascii);
    if (ascii)
        QCOMPARE(f.row(2, 0).size(), nGroups + 2);
    // Every row's text fits the width its pane was given.
    QVERIFY(cMetrics.horizontalAdvance(f.row(1, 0).trimmed()) <= f.pane(1)->viewport()->width());
    QCOMPARE(f.box.findChild<QScrollBar*>()->pageStep(), nRows * nGroups / nPerWord * wordBytes);
}

// A region smaller than the page: its rows only, the others empty, nothing to scroll.
void TestMemoryBox::smallRegion()
{
    Box f(image(0x100), 900, 600);
    f.owner.show(s_nBase, s_nBase + 0xff, 4);
    const int nPerRow = f.groupsInRow(0) * 4;
    QCOMPARE(f.rows(1), (0x100 + nPerRow - 1) / nPerRow);
    QCOMPARE(f.row(1, 0).mid(1, 8), QStringLiteral("44332211"));
    QCOMPARE(f.box.findChild<QScrollBar*>()->maximum(), 0);
    QCOMPARE(f.owner.requests.size(), 1);
    QCOMPARE(f.owner.requests.first(), qMakePair(s_nBase, s_nBase + 0xff));
}

void TestMemoryBox::wordText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wordOrder");
    QTest::addColumn<int>("wordBytes");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("ascii");

    const QByteArray c11223344 = QByteArray::fromHex("11223344");
    QTest::newRow("width 1") << c11223344 << 1 << false << 4 << "11 22 33 44" << ".\"3D";
    QTest::newRow("width 1, word order") << c11223344 << 1 << true << 4 << "44 33 22 11" << "D3\".";
    QTest::newRow("width 2") << c11223344 << 2 << false << 4 << "2211 4433" << "..";
    QTest::newRow("width 2, word order") << c11223344 << 2 << true << 4 << "4433 2211" << "..";
    QTest::newRow("width 4") << c11223344 << 4 << false << 4 << "44332211" << ".";
    QTest::newRow("letters") << QByteArray("abcd") << 1 << false << 4 << "61 62 63 64" << "abcd";
    QTest::newRow("letters, word order") << QByteArray("abcd") << 1 << true << 4 << "64 63 62 61" << "dcba";
    QTest::newRow("space and controls") << QByteArray::fromHex("20097e7f") << 1 << false << 4 << "20 09 7e 7f" << "..~.";
    QTest::newRow("Latin-1 letter") << QByteArray::fromHex("e9410000") << 1 << false << 4 << "e9 41 00 00" << "\u00e9A..";
    QTest::newRow("2-byte words, width 1") << c11223344 << 1 << false << 2 << "11 22" << ".\"";
    QTest::newRow("2-byte words, width 2") << c11223344 << 2 << false << 2 << "2211" << ".";
    QTest::newRow("1-byte words") << c11223344 << 1 << false << 1 << "11" << ".";
    QTest::newRow("1-byte words, a leading zero") << QByteArray::fromHex("04000000") << 1 << false << 1 << "04" << ".";
    QTest::newRow("2-byte words, leading zeros") << QByteArray::fromHex("04050000") << 1 << false << 2 << "04 05" << "..";
    QTest::newRow("2-byte words, width 2, leading zeros") << QByteArray::fromHex("04000000") << 2 << false << 2 << "0004" << ".";
}

void TestMemoryBox::wordText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, width);
    QFETCH(bool, wordOrder);
    QFETCH(int, wordBytes);
    QFETCH(QString, hex);
    QFETCH(QString, ascii);

    Box f(bytes + QByteArray(0xfc, '\x2e'));
    f.owner.show(s_nBase, s_nBase + 0xff, uchar(width), wordOrder, uchar(wordBytes));
    QCOMPARE(f.row(1, 0).mid(1, hex.size()), hex);
    QCOMPARE(f.row(2, 0).mid(1, ascii.size()), ascii);
}

// Words of a block with the error flag show x and lock typing in both panes.
void TestMemoryBox::unreadableBlock()
{
    Box f(image(0x10));
    f.owner.show(s_nBase, s_nBase + 0xff);
    QCOMPARE(f.row(1, 0).left(25), QStringLiteral(" xx xx xx xx xx xx xx xx "));
    QCOMPARE(f.row(2, 0).left(5), QStringLiteral(" xxxx"));
    QVERIFY(f.pane(1)->isInputLocked());
    QVERIFY(f.pane(2)->isInputLocked());
    QTest::keyClick(f.pane(1), Qt::Key_7);
    QTest::keyClick(f.pane(2), Qt::Key_Q);
    QCOMPARE(f.row(1, 0).left(25), QStringLiteral(" xx xx xx xx xx xx xx xx "));
    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(!f.box.changedBlocks(cBlocks));

    // Readable again after a reload: the lock goes with the last unreadable word.
    Box g(image(0x1000));
    g.owner.show(s_nBase, s_nBase + 0xff);
    QVERIFY(!g.pane(1)->isInputLocked());
    QVERIFY(!g.pane(2)->isInputLocked());
}

// An empty cache asks for the whole page at once; a block of exactly that range draws it.
void TestMemoryBox::emptyCacheAsksOnce()
{
    MemoryBox cBox(nullptr);
    cBox.resize(700, 200);
    cBox.show();
    QList<QPair<quint64, quint64>> cRequests;
    connect(&cBox, &MemoryBox::blockRequest, &cBox,
            [&](qulonglong in_nFrom, qulonglong in_nTo) { cRequests << qMakePair(quint64(in_nFrom), quint64(in_nTo)); });
    cBox.setRegion(0x1000, 0x8fff, 4, 4, 1);
    cBox.setWidth(1, false);
    cBox.refreshNow();
    QCOMPARE(cRequests.size(), 1);
    QCOMPARE(cRequests.first().first, quint64(0x1000));
    QVERIFY(MemoryBoxOwner::row(&cBox, 1, 0).isEmpty());

    const quint64 nTo = cRequests.first().second;
    const QByteArray cBytes(int(nTo - 0x1000 + 1), '\x5a');
    QVERIFY(cBytes.size() % 4 == 0);
    QVERIFY(cBox.setBlock(MemoryBoxOwner::block(0x1000, nTo, cBytes, false)));
    QCOMPARE(cRequests.size(), 1);
    const TextEdit* pData = MemoryBoxOwner::pane(&cBox, 1);
    QVERIFY(!pData->toPlainText().contains(QLatin1Char('?')));
    const QStringList cAddresses = MemoryBoxOwner::pane(&cBox, 0)->toPlainText().split(QLatin1Char('\n'));
    const quint64 nPerRow = quint64(MemoryBoxOwner::row(&cBox, 1, 0).count(QLatin1Char(' ')) - 1);
    QCOMPARE(quint64(cAddresses.size()) * nPerRow, nTo - 0x1000 + 1);

    // Drawn again from the cache: no further request.
    cBox.refresh(false);
    cBox.refreshNow();
    QCOMPARE(cRequests.size(), 1);
    // A reload drops the cache and asks again.
    cBox.refresh(true);
    cBox.refreshNow();
    QCOMPARE(cRequests.size(), 2);
}

// Resizes within a second are drawn by one refresh, about a second after the first of them.
void TestMemoryBox::burstOfResizesDrawsOnce()
{
    Box f(image(0x4000), 400, 200);
    f.owner.show(s_nBase, s_nBase + 0x3fff);
    QCOMPARE(f.owner.requests.size(), 1);
    const int nGroups = f.groupsInRow(0);
    for (int nWidth = 500; nWidth <= 900; nWidth += 100) {
        f.box.resize(nWidth, 200);
        QTest::qWait(50);
    }
    QCOMPARE(f.owner.requests.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return f.owner.requests.size() > 1; }, TestSupport::scaledTime(2000)));
    QTest::qWait(1200);
    QCOMPARE(f.owner.requests.size(), 2);
    QVERIFY(f.groupsInRow(0) > nGroups);
}

// A refresh drawn at once is not drawn again when its wait would have ended: an unanswered page would be
// asked for a second time.
void TestMemoryBox::refreshNowEndsTheWait()
{
    MemoryBox cBox(nullptr);
    cBox.resize(700, 200);
    cBox.show();
    int nRequests = 0;
    connect(&cBox, &MemoryBox::blockRequest, &cBox, [&] { ++nRequests; });
    cBox.setRegion(0x1000, 0x8fff, 4, 4, 1);
    cBox.setWidth(1, false);
    cBox.refreshNow();
    QCOMPARE(nRequests, 1);
    // Timers fire in the order of their ends, however late the process runs: once this one has fired, a
    // wait of the box's started before it would have too.
    QTimer cAfter;
    cAfter.setTimerType(Qt::PreciseTimer);
    cAfter.setSingleShot(true);
    QSignalSpy cEnded(&cAfter, &QTimer::timeout);
    cAfter.start(1200);
    QVERIFY(cEnded.wait(TestSupport::scaledTime(10000)));
    QCOMPARE(nRequests, 1);
}

void TestMemoryBox::placeholder()
{
    // A new box shows the text at once.
    Box f;
    f.box.setUnavailableText(QStringLiteral("No <Data> Available"));
    QCOMPARE(f.pane(1)->toPlainText().trimmed(), QStringLiteral("No <Data> Available"));
    QVERIFY(!f.pane(1)->isEnabled());
    QVERIFY(f.pane(1)->isInputLocked());

    // No region: the placeholder at once, the page and its edits gone.
    f.owner.show(s_nBase, s_nBase + 0xff);
    QVERIFY(f.pane(1)->isEnabled());
    QVERIFY(f.pane(0)->isVisible() && f.pane(2)->isVisible());
    QTest::keyClick(f.pane(1), Qt::Key_7);
    f.box.setRegion(0, 0, 0, 0, 0);
    QCOMPARE(f.pane(1)->toPlainText().trimmed(), QStringLiteral("No <Data> Available"));
    QVERIFY(!f.pane(0)->isVisible() && !f.pane(2)->isVisible());
    QVERIFY(!f.box.findChild<QScrollBar*>()->isVisible());
    QCOMPARE(f.pane(1)->font().family() == paneFont().family(), false);
    QTextBlock cText = f.pane(1)->document()->firstBlock();
    while (cText.isValid() && cText.text().isEmpty())
        cText = cText.next();
    QVERIFY(cText.blockFormat().alignment() & Qt::AlignHCenter);
    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(!f.box.changedBlocks(cBlocks));

    // A region again draws in the pane's own font.
    f.owner.show(s_nBase, s_nBase + 0xff);
    QCOMPARE(f.row(1, 0).left(12), QStringLiteral(" 11 22 33 44"));
    QCOMPARE(f.pane(1)->font().family(), paneFont().family());
}

void TestMemoryBox::sameWidthChangesNothing()
{
    Box f;
    f.owner.show(s_nBase, s_nBase + 0xff);
    f.box.setWidth(1, true);
    f.box.refreshNow();
    QCOMPARE(f.row(1, 0).left(12), QStringLiteral(" 11 22 33 44"));
    QCOMPARE(f.owner.requests.size(), 1);
    f.box.setWidth(2, true);
    f.box.refreshNow();
    QCOMPARE(f.row(1, 0).left(10), QStringLiteral(" 4433 2211"));
    QCOMPARE(f.owner.requests.size(), 2);
}

void TestMemoryBox::refusedBlocks_data()
{
    QTest::addColumn<quint64>("from");
    QTest::addColumn<quint64>("to");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("whole words") << quint64(0x100) << quint64(0x107) << 8 << true;
    QTest::newRow("length not a multiple of 4") << quint64(0x100) << quint64(0x105) << 6 << false;
    QTest::newRow("fewer bytes than addresses") << quint64(0x100) << quint64(0x10f) << 8 << false;
    QTest::newRow("last before first") << quint64(0x108) << quint64(0x100) << 8 << false;
    QTest::newRow("the whole 64-bit range") << quint64(0) << ~quint64(0) << 8 << false;
}

// A block that breaks the rules is refused: nothing of it is stored, the next request asks for the
// same words again.
void TestMemoryBox::refusedBlocks()
{
    QFETCH(quint64, from);
    QFETCH(quint64, to);
    QFETCH(int, length);
    QFETCH(bool, accepted);

    MemoryBox cBox(nullptr);
    cBox.resize(700, 200);
    cBox.show();
    QList<quint64> cRequests;
    connect(&cBox, &MemoryBox::blockRequest, &cBox, [&](qulonglong in_nFrom, qulonglong) { cRequests << in_nFrom; });
    cBox.setRegion(0x100, 0x1ff, 4, 4, 1);
    cBox.setWidth(1, false);
    cBox.refreshNow();
    QCOMPARE(cRequests, QList<quint64>{0x100});
    QCOMPARE(cBox.setBlock(MemoryBoxOwner::block(from, to, QByteArray(length, '\x7e'), false)), accepted);
    if (accepted)
        QCOMPARE(cRequests, (QList<quint64>{0x100, 0x108}));
    cBox.refresh(false);
    cBox.refreshNow();
    QCOMPARE(cRequests.last(), quint64(accepted ? 0x108 : 0x100));
}

// Copies own their bytes, with zeros behind them; an assignment does not share them.
void TestMemoryBox::blockCopies()
{
    MemoryBox::DataBlock cBlock = MemoryBoxOwner::block(0x10, 0x13, QByteArray("wxyz"), true);
    MemoryBox::DataBlock cCopy(cBlock);
    MemoryBox::DataBlock cAssigned;
    cAssigned = cCopy;
    const MemoryBox::DataBlock& cSelf = cAssigned;
    cAssigned = cSelf;
    cCopy.data[0] = 'W';
    QCOMPARE(QByteArray(cAssigned.data, 8), QByteArray("wxyz\0\0\0\0", 8));
    QCOMPARE(QByteArray(cCopy.data, 4), QByteArray("Wxyz"));
    QVERIFY(cAssigned.error);
    QCOMPARE(cAssigned.to, quint64(0x13));
}

// Pages of two heights drawn at random places of a cache whose blocks overlap, the memory changing between
// the reads: every word shows the value of its latest read; after a snapshot and a reload, exactly the words
// that differ from their value at the snapshot are drawn as changed.
void TestMemoryBox::pagesFromManyBlocks()
{
    const int nSize = 0x2000;
    QByteArray cMemory = image(nSize);
    QHash<quint64, char> cLatest;
    const auto read = [&](quint64 in_nAddress, int in_nCount, QByteArray& out_cBytes) {
        out_cBytes = cMemory.mid(int(in_nAddress - s_nBase), in_nCount);
        for (int i = 0; i < in_nCount; ++i)
            cLatest[in_nAddress + quint64(i)] = out_cBytes.at(i);
        return true;
    };
    MemoryBox cBox(nullptr);
    cBox.resize(900, 300);
    cBox.show();
    MemoryBoxOwner cOwner(&cBox, read);
    cOwner.show(s_nBase, s_nBase + nSize - 1);

    // The words of the page as drawn (address, byte texts) and whether each is drawn as changed.
    const auto checkPage = [&](const QHash<quint64, char>* in_pReference) {
        const TextEdit* pHex = MemoryBoxOwner::pane(&cBox, 1);
        const QColor cNormal = pHex->palette().color(QPalette::WindowText);
        for (QTextBlock cRow = pHex->document()->begin(); cRow.isValid(); cRow = cRow.next()) {
            const quint64 nRow = MemoryBoxOwner::row(&cBox, 0, cRow.blockNumber()).trimmed().toULongLong(nullptr, 16);
            const QStringList cBytes = cRow.text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 0; i < cBytes.size(); ++i) {
                const quint64 nAddress = nRow + quint64(i);
                QCOMPARE(cBytes.at(i), QString::number(uchar(cLatest.value(nAddress)), 16).rightJustified(2, '0'));
                if (!in_pReference || i % 4)
                    continue;
                // A word read first after the snapshot is its own reference.
                bool bChanged = false;
                for (quint64 k = 0; k < 4 && in_pReference->contains(nAddress); ++k)
                    bChanged = bChanged || cLatest.value(nAddress + k) != in_pReference->value(nAddress + k);
                QTextCursor cCursor(pHex->document());
                cCursor.setPosition(cRow.position() + 3 * i + 2);
                QCOMPARE(cCursor.charFormat().foreground().color(), bChanged ? QColor(Qt::red) : cNormal);
            }
        }
    };
    QRandomGenerator cRandom(7);
    QVector<quint64> cPlaces;
    for (int nStep = 0; nStep < 80; ++nStep) {
        cPlaces << s_nBase + cRandom.bounded(nSize);
        for (int i = 0; i < nSize; ++i)
            cMemory[i] = char(cMemory.at(i) + 1 + i % 3);
        // Short pages leave islands in the cache that taller ones read around: their blocks overlap.
        cBox.resize(900, nStep % 3 ? 300 : 90);
        cBox.setAddress(cPlaces.last());
        cBox.refreshNow();
        checkPage(nullptr);
    }
    QVERIFY(cOwner.requests.size() > 20);

    cBox.snapshotData();
    const QHash<quint64, char> cSnapshot = cLatest;
    for (int i = 0; i < nSize; i += 7)
        cMemory[i] = char(cMemory.at(i) ^ 0x5a);
    cBox.refresh(true);
    for (quint64 nPlace : qAsConst(cPlaces)) {
        cBox.setAddress(nPlace);
        cBox.refreshNow();
        checkPage(&cSnapshot);
    }
}


void TestMemoryBox::samePageKept_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("samePage");

    QTest::newRow("nothing") << 0 << true;
    QTest::newRow("memory changed") << 1 << false;
    QTest::newRow("memory changed after a snapshot") << 2 << false;
    QTest::newRow("cursor on another word") << 3 << true;
    QTest::newRow("hex selection") << 4 << true;
    QTest::newRow("address rows selected") << 5 << true;
    QTest::newRow("typed over a group") << 6 << false;
    QTest::newRow("scrolled") << 7 << false;
    QTest::newRow("read-only") << 8 << false;
    QTest::newRow("no reload") << 9 << true;
}

// A refresh that finds the page shown already leaves the box as writing the page leaves it, to the pixel,
// whatever the user did in it before; the next refresh too.
void TestMemoryBox::samePageKept()
{
    QFETCH(int, step);
    QFETCH(bool, samePage);

    Twins f;
    const auto both = [&](const std::function<void(MemoryBox*)>& in_cStep) {
        in_cStep(&f.kept);
        in_cStep(&f.written);
    };
    const auto place = [](MemoryBox* in_pBox, int in_nPane, int in_nAnchor, int in_nPosition) {
        TextEdit* pPane = MemoryBoxOwner::pane(in_pBox, in_nPane);
        QTextCursor cCursor(pPane->document());
        cCursor.setPosition(in_nAnchor);
        cCursor.setPosition(in_nPosition, QTextCursor::KeepAnchor);
        pPane->setTextCursor(cCursor);
    };
    switch (step) {
    case 1:
        f.memory[9] = char(0xee);
        break;
    case 2:
        both([](MemoryBox* in_pBox) { in_pBox->snapshotData(); });
        f.memory[9] = char(0xee);
        break;
    case 3:
        both([&](MemoryBox* in_pBox) { place(in_pBox, 1, 40, 40); });
        break;
    case 4:
        both([&](MemoryBox* in_pBox) { place(in_pBox, 1, 4, 70); });
        break;
    case 5:
        both([&](MemoryBox* in_pBox) { place(in_pBox, 0, 2, 30); });
        break;
    case 6:
        both([&](MemoryBox* in_pBox) {
            place(in_pBox, 1, 13, 13);
            QTest::keyClick(MemoryBoxOwner::pane(in_pBox, 1), Qt::Key_7);
        });
        break;
    case 7:
        both([](MemoryBox* in_pBox) { in_pBox->setAddress(s_nBase + 0x40); });
        break;
    case 8:
        both([](MemoryBox* in_pBox) { in_pBox->setReadOnly(true); });
        break;
    default:
        break;
    }
    QCOMPARE(boxState(&f.kept), boxState(&f.written));
    const int nRevision = MemoryBoxOwner::pane(&f.kept, 1)->document()->revision();
    f.refresh(step != 9);
    QVERIFY(!MemoryBoxOwner::pane(&f.written, 0)->document()->isUndoAvailable());
    QCOMPARE(MemoryBoxOwner::pane(&f.kept, 1)->document()->revision() == nRevision, samePage);
    QCOMPARE(boxState(&f.kept), boxState(&f.written));
    QCOMPARE(f.kept.grab().toImage(), f.written.grab().toImage());
    QCOMPARE(f.moves[0], f.moves[1]);

    const int nNext = MemoryBoxOwner::pane(&f.kept, 1)->document()->revision();
    f.refresh(true);
    QCOMPARE(MemoryBoxOwner::pane(&f.kept, 1)->document()->revision(), nNext);
    QCOMPARE(boxState(&f.kept), boxState(&f.written));
    QCOMPARE(f.kept.grab().toImage(), f.written.grab().toImage());
    QCOMPARE(f.moves[0], f.moves[1]);
}

void TestMemoryBox::cursorWidthsAfterRefresh_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");

    QTest::newRow("untouched") << -1 << 0 << 0;
    QTest::newRow("hex selection") << 1 << 4 << 70;
    QTest::newRow("ascii selection") << 2 << 2 << 9;
    QTest::newRow("hex cursor") << 1 << 40 << 40;
}

// Whatever a selection left, a refresh gives both panes a cursor one digit wide.
void TestMemoryBox::cursorWidthsAfterRefresh()
{
    QFETCH(int, pane);
    QFETCH(int, anchor);
    QFETCH(int, position);
    Box f;
    f.owner.show(s_nBase, s_nBase + 0xfff);
    const int nDigit = QFontMetrics(f.pane(1)->font()).horizontalAdvance(QLatin1Char('0'));
    QVERIFY(nDigit > 0);
    QCOMPARE(f.pane(1)->cursorWidth(), nDigit);
    QCOMPARE(f.pane(2)->cursorWidth(), nDigit);
    if (pane > 0) {
        QTextCursor cCursor(f.pane(pane)->document());
        cCursor.setPosition(anchor);
        cCursor.setPosition(position, QTextCursor::KeepAnchor);
        f.pane(pane)->setTextCursor(cCursor);
        QCOMPARE(f.pane(pane)->cursorWidth(), anchor == position ? nDigit : 0);
    }
    f.box.refresh(true);
    f.box.refreshNow();
    QCOMPARE(f.pane(1)->cursorWidth(), nDigit);
    QCOMPARE(f.pane(2)->cursorWidth(), nDigit);
}

void TestMemoryBox::settledPanesKept_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("painted");

    QTest::newRow("nothing") << 0 << false;
    QTest::newRow("address on the page") << 1 << true;
    QTest::newRow("resized") << 2 << true;
    QTest::newRow("ascii cursor moved") << 3 << true;
    QTest::newRow("highlights cleared") << 4 << true;
}

// A refresh of the same page over panes as the last refresh left them paints nothing in them, and leaves
// the box as writing the page does, to the pixel, with the same address signals.
void TestMemoryBox::settledPanesKept()
{
    QFETCH(int, step);
    QFETCH(bool, painted);

    Twins f;
    f.refresh(true);
    for (MemoryBox* pBox : {&f.kept, &f.written}) {
        switch (step) {
        case 1:
            pBox->setAddress(s_nBase + 8);
            break;
        case 2:
            pBox->resize(860, 280);
            break;
        case 3:
            MemoryBoxOwner::pane(pBox, 2)->moveCursor(QTextCursor::Start);
            break;
        case 4:
            MemoryBoxOwner::pane(pBox, 1)->setExtraSelections({});
            break;
        default:
            break;
        }
    }
    QCoreApplication::processEvents();
    TestSupport::PaintCounter cCounter(&f.kept);
    const int nMoves = f.moves[0];
    f.refresh(true);
    QCOMPARE(cCounter.paints > 0, painted);
    QVERIFY(f.moves[0] > nMoves);
    QCOMPARE(f.moves[0], f.moves[1]);
    QCOMPARE(boxState(&f.kept), boxState(&f.written));
    QCOMPARE(f.kept.grab().toImage(), f.written.grab().toImage());
}

QTEST_MAIN(TestMemoryBox)
#include "tst_memorybox.moc"
