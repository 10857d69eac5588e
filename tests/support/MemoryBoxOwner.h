#pragma once

// Stands in for the memory pane that owns a MemoryBox: answers each blockRequest at once from a reader,
// clamped to the region (a block of zeros with the error flag where the reader fails), and on
// dataChanged writes changedBlocks through a writer and commits them.
//
//     TestSupport::MemoryBoxOwner cOwner(&cBox, TestSupport::MemoryBoxOwner::fromBytes(0x100, cBytes));
//     cOwner.show(0x100, 0x1ff);          // byte addresses, 4-byte words, width 1, drawn at once

#include "widgets/MemoryBox.h"
#include "widgets/TextEdit.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTextBlock>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace TestSupport {

class MemoryBoxOwner
{
public:
    using MemoryBox = Morvanth::Widgets::MemoryBox;
    // Fills out_cBytes with in_nCount bytes from an address; false when they cannot be read.
    using Reader = std::function<bool(quint64 in_nAddress, int in_nCount, QByteArray& out_cBytes)>;
    using Writer = std::function<bool(quint64 in_nAddress, const QByteArray& in_cBytes)>;

    MemoryBoxOwner(MemoryBox* in_pBox, Reader in_cReader, Writer in_cWriter = {})
        : m_pBox(in_pBox), m_cReader(std::move(in_cReader)), m_cWriter(std::move(in_cWriter))
    {
        QObject::connect(in_pBox, &MemoryBox::blockRequest, in_pBox,
                         [this](qulonglong in_nFrom, qulonglong in_nTo) { answer(in_nFrom, in_nTo); });
        QObject::connect(in_pBox, &MemoryBox::dataChanged, in_pBox, [this] { writeBack(); });
    }

    // A reader over a byte image of memory that starts at in_nBase, in_nUnitBytes bytes per address.
    static Reader fromBytes(quint64 in_nBase, const QByteArray& in_cImage, quint64 in_nUnitBytes = 1)
    {
        return [=](quint64 in_nAddress, int in_nCount, QByteArray& out_cBytes) {
            const quint64 nOffset = (in_nAddress - in_nBase) * in_nUnitBytes;
            if (in_nAddress < in_nBase || nOffset + quint64(in_nCount) > quint64(in_cImage.size()))
                return false;
            out_cBytes = in_cImage.mid(int(nOffset), in_nCount);
            return true;
        };
    }

    // Bytes 0x00, 0x01, ... of an image, the first ones replaced by in_cHead.
    static QByteArray pattern(int in_nSize, const QByteArray& in_cHead)
    {
        QByteArray cBytes(in_nSize, '\0');
        for (int i = 0; i < in_nSize; ++i)
            cBytes[i] = char(i);
        return cBytes.replace(0, in_cHead.size(), in_cHead);
    }

    // Sets a region of byte addresses with 4-byte words, then draws it at once.
    void show(quint64 in_nFirst, quint64 in_nLast, uchar in_nWidth = 1, bool in_bWordOrder = false,
              uchar in_nWordBytes = 4, uchar in_nUnitBytes = 1)
    {
        m_nLast = in_nLast;
        m_nUnitBytes = in_nUnitBytes;
        m_pBox->setRegion(in_nFirst, in_nLast, 4, in_nWordBytes, in_nUnitBytes);
        // The word-order flag is taken only with a change of width.
        m_pBox->setWidth(0, false);
        m_pBox->setWidth(in_nWidth, in_bWordOrder);
        m_pBox->refreshNow();
    }

    static MemoryBox::DataBlock block(quint64 in_nFrom, quint64 in_nTo, const QByteArray& in_cBytes, bool in_bError)
    {
        MemoryBox::DataBlock cBlock;
        cBlock.from = in_nFrom;
        cBlock.to = in_nTo;
        cBlock.length = quint64(in_cBytes.size());
        cBlock.error = in_bError;
        cBlock.data = static_cast<char*>(std::malloc(size_t(in_cBytes.size()) + 1));
        std::memcpy(cBlock.data, in_cBytes.constData(), size_t(in_cBytes.size()));
        return cBlock;
    }

    // The box's panes: 0 the address column, 1 the hex pane, 2 the ASCII pane.
    static Morvanth::Widgets::TextEdit* pane(MemoryBox* in_pBox, int in_nIndex)
    {
        return in_pBox->findChildren<Morvanth::Widgets::TextEdit*>().value(in_nIndex);
    }
    static QString row(MemoryBox* in_pBox, int in_nPane, int in_nRow)
    {
        return pane(in_pBox, in_nPane)->document()->findBlockByNumber(in_nRow).text();
    }

    QList<QPair<quint64, quint64>> requests;
    int writes = 0;

private:
    void answer(quint64 in_nFrom, quint64 in_nTo)
    {
        requests << qMakePair(in_nFrom, in_nTo);
        const quint64 nTo = qMin(in_nTo, m_nLast);
        if (nTo < in_nFrom)
            return;
        const int nCount = int((nTo - in_nFrom + 1) * m_nUnitBytes);
        QByteArray cBytes;
        const bool bRead = m_cReader(in_nFrom, nCount, cBytes) && cBytes.size() == nCount;
        if (!bRead)
            cBytes = QByteArray(nCount, '\0');
        cBytes.append(QByteArray((4 - nCount % 4) % 4, '\0'));
        m_pBox->setBlock(block(in_nFrom, nTo, cBytes, !bRead));
    }

    void writeBack()
    {
        QList<MemoryBox::DataBlock> cBlocks;
        if (!m_pBox->changedBlocks(cBlocks))
            return;
        for (const MemoryBox::DataBlock& cBlock : qAsConst(cBlocks))
            if (m_cWriter && m_cWriter(cBlock.from, QByteArray(cBlock.data, int(cBlock.length))))
                ++writes;
        m_pBox->commitChanges();
    }

    MemoryBox* m_pBox;
    Reader m_cReader;
    Writer m_cWriter;
    quint64 m_nLast = 0;
    quint64 m_nUnitBytes = 1;
};

// A shown box of a fixed size with its owner over a byte image at in_nBase.
struct MemoryBoxFixture
{
    MemoryBoxFixture(quint64 in_nBase, const QByteArray& in_cImage, int in_nWidth = 900, int in_nHeight = 300,
                     quint64 in_nUnitBytes = 1)
        : owner(&box, MemoryBoxOwner::fromBytes(in_nBase, in_cImage, in_nUnitBytes))
    {
        box.resize(in_nWidth, in_nHeight);
        box.show();
    }
    Morvanth::Widgets::TextEdit* pane(int in_nIndex) { return MemoryBoxOwner::pane(&box, in_nIndex); }
    QString row(int in_nPane, int in_nRow) { return MemoryBoxOwner::row(&box, in_nPane, in_nRow); }
    int rows(int in_nPane)
    {
        return pane(in_nPane)->document()->isEmpty() ? 0 : pane(in_nPane)->document()->blockCount();
    }
    int groupsInRow(int in_nRow) { return row(1, in_nRow).split(QLatin1Char(' '), Qt::SkipEmptyParts).size(); }

    Morvanth::Widgets::MemoryBox box{nullptr};
    MemoryBoxOwner owner;
};

} // namespace TestSupport
