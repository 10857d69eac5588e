// The memory box on a full page of a maximised window (ASCII column on, width 1): one redraw from the
// cache beside putting the same three texts into plain QTextEdits of the same sizes, in one run, with
// their ratio; and the handling of one keystroke typed into the hex pane.
#include "widgets/MemoryBox.h"
#include "widgets/TextEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Morvanth::Widgets::MemoryBox;
using Morvanth::Widgets::TextEdit;
using Clock = std::chrono::steady_clock;

// The region spans 0x10000 bytes; kLast is its last byte, not one past it.
constexpr quint64 kFirst = 0x20000000;
constexpr quint64 kLast = kFirst + 0xffff;

double seconds(Clock::time_point in_cStart)
{
    return std::chrono::duration<double>(Clock::now() - in_cStart).count();
}

// A maximised box answering its requests from a byte pattern, and three plain edits of its panes' sizes.
struct Fixture
{
    Fixture()
    {
        box.setGeometry(0, 0, 1920, 1040);
        box.show();
        QObject::connect(&box, &MemoryBox::blockRequest, &box, [this](qulonglong in_nFrom, qulonglong in_nTo) {
            // A request can reach past the region's end, so the answer stops at kLast, which is
            // itself included.
            const quint64 nTo = qMin<quint64>(in_nTo, kLast);
            MemoryBox::DataBlock cBlock;
            cBlock.from = in_nFrom;
            cBlock.to = nTo;
            // Both ends count, hence the + 1, and the sum is rounded up to a multiple of four: ten
            // bytes give 13 & ~3 = 12. The rounding can take the buffer past cBlock.to, and the
            // loop below fills those bytes too.
            cBlock.length = ((nTo - in_nFrom + 1) + 3) & ~quint64(3);
            cBlock.data = static_cast<char*>(std::malloc(cBlock.length));
            for (quint64 i = 0; i < cBlock.length; ++i)
                cBlock.data[i] = char((in_nFrom + i) * 7);
            box.setBlock(cBlock);
        });
        box.setRegion(kFirst, kLast, 4, 4, 1);
        box.setWidth(1, false);
        box.setAsciiVisible(true);
        // The box is set up and drawn before the plain edits are made, because they copy the fonts
        // and widths of its panes.
        box.refreshNow();
        auto* pLayout = new QHBoxLayout(&plain);
        pLayout->setSpacing(0);
        pLayout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            edits[i] = new QTextEdit(&plain);
            edits[i]->setFont(pane(i)->font());
            edits[i]->setFixedWidth(pane(i)->width());
            pLayout->addWidget(edits[i]);
        }
        plain.setGeometry(0, 0, 1920, 1040);
        plain.show();
    }
    // Looks the panes up among the box's children on each call, in the order Qt lists them; an
    // index past the last gives null. Index 1 is the hex pane that the keystrokes go to.
    TextEdit* pane(int in_nIndex) { return box.findChildren<TextEdit*>().value(in_nIndex); }

    MemoryBox box{nullptr};
    QWidget plain;
    QTextEdit* edits[3] = {};
};

// Points at the fixture on main's stack, since widgets can only be made once the application
// exists. It must be set before a benchmark runs.
Fixture* g_pFixture = nullptr;

void BM_RedrawPage(benchmark::State& io_cState)
{
    Fixture& f = *g_pFixture;
    QString aTexts[3];
    for (int i = 0; i < 3; ++i)
        aTexts[i] = f.pane(i)->toPlainText();
    double fBox = 0;
    double fPlain = 0;
    for (auto _ : io_cState) {
        Clock::time_point cStart = Clock::now();
        f.box.refresh(false);
        f.box.refreshNow();
        const double fThis = seconds(cStart);
        fBox += fThis;
        // Only the box's share is reported as the iteration's time. The plain edits are timed
        // apart and show only in the counters.
        io_cState.SetIterationTime(fThis);
        cStart = Clock::now();
        for (int i = 0; i < 3; ++i)
            f.edits[i]->setPlainText(aTexts[i]);
        fPlain += seconds(cStart);
    }
    // Guards against timing a redraw that changed or emptied the hex pane.
    if (f.pane(1)->toPlainText() != aTexts[1])
        io_cState.SkipWithError("the redraw gave another page");
    const double fIterations = double(io_cState.iterations());
    io_cState.counters["box_ms"] = 1000 * fBox / fIterations;
    io_cState.counters["plain_ms"] = 1000 * fPlain / fIterations;
    io_cState.counters["ratio"] = fBox / fPlain;
    // This is the length of the third pane's text in characters, line breaks included.
    io_cState.counters["words"] = aTexts[2].size();
}

// One hex digit typed over a word in the middle of the page, as a key press reaches the pane.
void BM_Keystroke(benchmark::State& io_cState)
{
    Fixture& f = *g_pFixture;
    TextEdit* pData = f.pane(1);
    pData->setFocus();
    const QTextBlock cRow = pData->document()->findBlockByNumber(pData->document()->blockCount() / 2);
    int nDigit = 0;
    for (auto _ : io_cState) {
        QTextCursor cCursor = pData->textCursor();
        // The cursor is put back 61 characters into the row before each key, so every press lands
        // on the same place wherever the last one left the cursor.
        cCursor.setPosition(cRow.position() + 1 + 3 * 20);
        pData->setTextCursor(cCursor);
        // The codes of Key_0 to Key_9 equal the characters '0' to '9', so one value serves as key
        // and text. Successive digits differ, so no press repeats the digit before it.
        const Qt::Key nKey = Qt::Key(Qt::Key_0 + (nDigit++ % 10));
        QKeyEvent cPress(QEvent::KeyPress, nKey, Qt::NoModifier, QString(QChar(char(nKey))));
        const Clock::time_point cStart = Clock::now();
        // The event is handled before sendEvent returns; work that the pane only posts for later
        // is not in the time.
        QCoreApplication::sendEvent(pData, &cPress);
        io_cState.SetIterationTime(seconds(cStart));
    }
    QList<MemoryBox::DataBlock> cBlocks;
    if (!f.box.changedBlocks(cBlocks))
        io_cState.SkipWithError("no edit was made");
    f.box.commitChanges();
}

BENCHMARK(BM_RedrawPage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    // Declared after the application, so the widgets are destroyed before it.
    Fixture cFixture;
    g_pFixture = &cFixture;
    benchmark::AddCustomContext("build_type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
