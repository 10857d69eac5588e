#pragma once

#include "debugger/core/TextColorDelegate.h"

#include <QFont>
#include <QHash>
#include <QSize>

namespace Morvanth::Debugger {

// A text colour delegate whose size hints, while a measuring pass lasts, are worked out once for each
// distinct plain text cell (text, fonts and options) and given again for equal ones.
class TextSizeDelegate : public TextColorDelegate
{
    Q_OBJECT

public:
    explicit TextSizeDelegate(QObject* in_pParent);

    QSize sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;

    // A measuring pass for its lifetime; the sizes kept go with the outermost pass. Null: none.
    class Pass
    {
    public:
        explicit Pass(const TextSizeDelegate* in_pDelegate);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        const TextSizeDelegate* m_pDelegate;
    };

    // Sizes kept by the pass under way.
    int keptSizes() const { return m_cSizes.size(); }

    struct Key
    {
        QString text;
        int textState = 0;
        QFont cellFont;
        QFont optionFont;
        QRect rect;
        QSize decorationSize;
        int features = 0;
        int decorationPosition = 0;
        int displayAlignment = 0;
        int decorationAlignment = 0;
        int direction = 0;
        int state = 0;
        bool showDecorationSelected = false;
        const QWidget* widget = nullptr;

        bool operator==(const Key& in_cOther) const;
    };

private:
    // False for a cell whose size does not follow from the key alone.
    static bool makeKey(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex, Key& out_cKey);

    mutable int m_nPasses = 0;
    mutable QHash<Key, QSize> m_cSizes;
};

uint qHash(const TextSizeDelegate::Key& in_cKey, uint in_nSeed = 0);

} // namespace Morvanth::Debugger
