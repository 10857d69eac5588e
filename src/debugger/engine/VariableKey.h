#pragma once

#include "debugger/engine/VariableId.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Morvanth::Debugger {

// A variable identity as a plain value: the key of the variable manager's maps, with the order and
// equality of VariableId but no object behind each key.
struct VariableKey
{
    VariableKey() = default;
    VariableKey(QString in_cCoreName, QString in_cPath)
        : coreName(std::move(in_cCoreName))
        , path(std::move(in_cPath))
    {
    }
    VariableKey(const VariableId& in_cId)
        : coreName(in_cId.coreName)
        , path(in_cId.path)
    {
    }
    explicit operator VariableId() const { return VariableId(coreName, path); }

    // Copies of one text share their data: those are equal without a look at the characters.
    static bool sameText(const QString& in_cLeft, const QString& in_cRight)
    {
        if (in_cLeft.isSharedWith(in_cRight))
            return true;
        return in_cLeft.size() == in_cRight.size() &&
               std::memcmp(in_cLeft.constData(), in_cRight.constData(), size_t(in_cLeft.size()) * sizeof(QChar)) == 0;
    }

    // Negative, zero or positive as the left text sorts before, with or after the right one, by UTF-16
    // code units.
    static int compareText(const QString& in_cLeft, const QString& in_cRight)
    {
        if (in_cLeft.isSharedWith(in_cRight))
            return 0;
        const QChar* pLeft = in_cLeft.constData();
        const QChar* pRight = in_cRight.constData();
        const int nCommon = std::min(in_cLeft.size(), in_cRight.size());
        int n = 0;
        if (pLeft != pRight) {
            // Four code units at a time up to the block with the first difference.
            while (n + 4 <= nCommon && std::memcmp(pLeft + n, pRight + n, 4 * sizeof(QChar)) == 0)
                n += 4;
            for (; n < nCommon; ++n) {
                if (pLeft[n] != pRight[n])
                    return int(pLeft[n].unicode()) - int(pRight[n].unicode());
            }
        }
        return in_cLeft.size() - in_cRight.size();
    }

    // Descending: greater core names first, then greater paths.
    static bool isBefore(const QString& in_cLeftCore, const QString& in_cLeftPath, const QString& in_cRightCore,
                         const QString& in_cRightPath)
    {
        const int nCore = compareText(in_cLeftCore, in_cRightCore);
        return nCore != 0 ? nCore > 0 : compareText(in_cLeftPath, in_cRightPath) > 0;
    }

    bool operator==(const VariableKey& in_cOther) const
    {
        return sameText(coreName, in_cOther.coreName) && sameText(path, in_cOther.path);
    }
    bool operator!=(const VariableKey& in_cOther) const { return !(*this == in_cOther); }
    bool operator<(const VariableKey& in_cOther) const
    {
        return isBefore(coreName, path, in_cOther.coreName, in_cOther.path);
    }

    QString coreName;
    QString path;
};

} // namespace Morvanth::Debugger
