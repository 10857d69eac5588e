/*
 * Answers size hints from a hash while at least one Pass object is alive, and otherwise measures
 * every time through the base class. Each hint asked for in a pass is turned into a key of
 * everything the measurement depends on; a key met before returns its kept size, a new one is
 * measured and stored. The pass counter and the hash are mutable because passes and hints work on
 * a const delegate.
 */
#include "debugger/core/TextSizeDelegate.h"

namespace Morvanth::Debugger {

TextSizeDelegate::TextSizeDelegate(QObject* in_pParent) : TextColorDelegate(in_pParent) {}

TextSizeDelegate::Pass::Pass(const TextSizeDelegate* in_pDelegate) : m_pDelegate(in_pDelegate)
{
    // The delegate must outlive the pass, whose destructor uses this pointer again.
    if (m_pDelegate)
        ++m_pDelegate->m_nPasses;
}

TextSizeDelegate::Pass::~Pass()
{
    // Passes nest: with two open, ending the inner one takes the count from 2 to 1 and keeps the
    // sizes; ending the outer one reaches 0 and drops them.
    if (m_pDelegate && --m_pDelegate->m_nPasses == 0)
        m_pDelegate->m_cSizes.clear();
}

bool TextSizeDelegate::Key::operator==(const Key& in_cOther) const
{
    return textState == in_cOther.textState && text == in_cOther.text && features == in_cOther.features
        && decorationPosition == in_cOther.decorationPosition && displayAlignment == in_cOther.displayAlignment
        && decorationAlignment == in_cOther.decorationAlignment && direction == in_cOther.direction
        && state == in_cOther.state && showDecorationSelected == in_cOther.showDecorationSelected
        && widget == in_cOther.widget && rect == in_cOther.rect && decorationSize == in_cOther.decorationSize
        && cellFont == in_cOther.cellFont && optionFont == in_cOther.optionFont;
}

uint qHash(const TextSizeDelegate::Key& in_cKey, uint in_nSeed)
{
    // Hashes only some of the fields operator== compares, so equal keys still hash alike; cells
    // differing only in, say, rect collide and are told apart by the comparison.
    return qHash(in_cKey.text, in_nSeed) ^ uint(in_cKey.textState) ^ (uint(in_cKey.cellFont.pointSize()) << 8);
}

bool TextSizeDelegate::makeKey(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex, Key& out_cKey)
{
    // Only a text (or nothing) with no size, decoration or check state of its own.
    if (in_cIndex.data(Qt::SizeHintRole).isValid() || in_cIndex.data(Qt::DecorationRole).isValid()
        || in_cIndex.data(Qt::CheckStateRole).isValid())
        return false;
    const QVariant cText = in_cIndex.data(Qt::DisplayRole);
    if (cText.isValid() && cText.userType() != QMetaType::QString)
        return false;
    out_cKey.text = cText.toString();
    // QString compares a null and an empty text as equal, so the state keeps no value (0), a null
    // string (1) and a real string (2) apart.
    out_cKey.textState = !cText.isValid() ? 0 : cText.isNull() ? 1 : 2;
    out_cKey.cellFont = qvariant_cast<QFont>(in_cIndex.data(Qt::FontRole)).resolve(in_cOption.font);
    out_cKey.optionFont = in_cOption.font;
    out_cKey.rect = in_cOption.rect;
    out_cKey.decorationSize = in_cOption.decorationSize;
    out_cKey.features = int(in_cOption.features);
    out_cKey.decorationPosition = int(in_cOption.decorationPosition);
    out_cKey.displayAlignment = int(in_cOption.displayAlignment);
    out_cKey.decorationAlignment = int(in_cOption.decorationAlignment);
    out_cKey.direction = int(in_cOption.direction);
    out_cKey.state = int(in_cOption.state);
    out_cKey.showDecorationSelected = in_cOption.showDecorationSelected;
    out_cKey.widget = in_cOption.widget;
    return true;
}

QSize TextSizeDelegate::sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const
{
    Key cKey;
    // Cells that makeKey refuses are measured afresh even during a pass.
    if (m_nPasses == 0 || !makeKey(in_cOption, in_cIndex, cKey))
        return TextColorDelegate::sizeHint(in_cOption, in_cIndex);
    const auto it = m_cSizes.constFind(cKey);
    if (it != m_cSizes.constEnd())
        return it.value();
    const QSize cSize = TextColorDelegate::sizeHint(in_cOption, in_cIndex);
    m_cSizes.insert(cKey, cSize);
    return cSize;
}

} // namespace Morvanth::Debugger
