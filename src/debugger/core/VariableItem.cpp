/*
 * A tree item that composes its tool tip on demand from a path, a type and a value instead of
 * storing it in each column. setDetails switches this on, data() then answers tool tip requests,
 * and a direct tool tip write through setData switches it off again. The item also remembers what
 * its type columns were last filled from, so that a caller can skip filling them again, and keeps
 * a string copy of the user data in column 0.
 */
#include "debugger/core/VariableItem.h"

#include "debugger/core/CoreVariableTree.h"

#include <QSignalBlocker>

namespace Morvanth::Debugger {

VariableItem::VariableItem(const QTreeWidgetItem& in_cCells) : QTreeWidgetItem(Type)
{
    // Assignment copies the cells and flags without passing through setData, and takes no
    // children, so the stored path has to be read separately.
    QTreeWidgetItem::operator=(in_cCells);
    m_cStoredPath = QTreeWidgetItem::data(0, Qt::UserRole).toString();
}

VariableItem::VariableItem(const VariableItem& in_cOther)
    : QTreeWidgetItem(Type)
    , m_bDetails(in_cOther.m_bDetails)
    , m_bTypeColumns(in_cOther.m_bTypeColumns)
    , m_bBits(in_cOther.m_bBits)
    , m_nSize(in_cOther.m_nSize)
    , m_nType(in_cOther.m_nType)
    , m_cTags(in_cOther.m_cTags)
    , m_cPath(in_cOther.m_cPath)
    , m_cType(in_cOther.m_cType)
    , m_cValue(in_cOther.m_cValue)
    , m_cStoredPath(in_cOther.m_cStoredPath)
{
    QTreeWidgetItem::operator=(in_cOther);
}

QString VariableItem::detailsText() const
{
    return CoreVariableTree::detailsToolTip(m_cPath, m_cType, m_cValue);
}

QVariant VariableItem::data(int in_nColumn, int in_nRole) const
{
    if (m_bDetails && in_nRole == Qt::ToolTipRole && in_nColumn >= 0 && in_nColumn < s_nColumns)
        return detailsText();
    return QTreeWidgetItem::data(in_nColumn, in_nRole);
}

void VariableItem::setData(int in_nColumn, int in_nRole, const QVariant& in_cValue)
{
    // Any write to these columns voids the note, whatever its role, so noteTypeColumns must be
    // called after they are filled.
    if (in_nColumn == 2 || in_nColumn == 3)
        m_bTypeColumns = false;
    if (m_bDetails && in_nRole == Qt::ToolTipRole && in_nColumn >= 0 && in_nColumn < s_nColumns) {
        // What was shown becomes stored first, quietly: the change is then told against it.
        const QString cTip = detailsText();
        // Turned off before the write below, so that whoever reacts to its change signal reads
        // stored tips. Every column receives the old tip, since only one of them is about to get
        // the new text.
        m_bDetails = false;
        // An item outside a tree has no model; the blocker accepts null and does nothing.
        const QSignalBlocker cQuiet(treeWidget() ? treeWidget()->model() : nullptr);
        for (int i = 0; i < s_nColumns; ++i)
            QTreeWidgetItem::setData(i, Qt::ToolTipRole, cTip);
    }
    QTreeWidgetItem::setData(in_nColumn, in_nRole, in_cValue);
    if (in_nColumn == 0 && in_nRole == Qt::UserRole)
        m_cStoredPath = QTreeWidgetItem::data(0, Qt::UserRole).toString();
}

QTreeWidgetItem* VariableItem::clone() const
{
    return copyTree(this);
}

QTreeWidgetItem* VariableItem::copyTree(const QTreeWidgetItem* in_pItem)
{
    // The type number decides the cast. Neither copy constructor takes the children, so the loop
    // below clones them one level at a time.
    QTreeWidgetItem* pCopy = in_pItem->type() == Type ? new VariableItem(*static_cast<const VariableItem*>(in_pItem))
                                                       : new QTreeWidgetItem(*in_pItem);
    for (int i = 0; i < in_pItem->childCount(); ++i)
        pCopy->addChild(copyTree(in_pItem->child(i)));
    return pCopy;
}

bool VariableItem::setDetails(const QString& in_cPath, const QString& in_cType, const QString& in_cValue)
{
    bool bChanged = false;
    // With path and type unchanged, going from "5" to "5 " is stored but not reported as a change.
    if (m_bDetails && in_cPath == m_cPath && in_cType == m_cType) {
        // The tip shows the value trimmed, everything else escaped between fixed separators.
        bChanged = in_cValue != m_cValue && in_cValue.trimmed() != m_cValue.trimmed();
    } else {
        // A details tip is never empty: empty tips need not be compared with one.
        QString cNew;
        // Compares against what each column shows now, stored or composed, and stops at the first
        // difference. The new tip is built at most once, and not at all if the first column's tip
        // is empty.
        for (int i = 0; i < s_nColumns && !bChanged; ++i) {
            const QString cOld = toolTip(i);
            if (cOld.isEmpty()) {
                bChanged = true;
                continue;
            }
            if (cNew.isNull())
                cNew = CoreVariableTree::detailsToolTip(in_cPath, in_cType, in_cValue);
            bChanged = cOld != cNew;
        }
    }
    m_cPath = in_cPath;
    m_cType = in_cType;
    m_cValue = in_cValue;
    // No signal is sent from here: the return value is how the caller learns that the shown tip
    // changed.
    m_bDetails = true;
    return bChanged;
}

bool VariableItem::showsTypeColumns(quint64 in_nType, const QString& in_cTags, int in_nSize, bool in_bBits) const
{
    // False until noteTypeColumns has run, and again after a later write to column 2 or 3, even if
    // all four inputs still match.
    return m_bTypeColumns && m_nType == in_nType && m_nSize == in_nSize && m_bBits == in_bBits && m_cTags == in_cTags;
}

void VariableItem::noteTypeColumns(quint64 in_nType, const QString& in_cTags, int in_nSize, bool in_bBits)
{
    m_bTypeColumns = true;
    m_nType = in_nType;
    m_cTags = in_cTags;
    m_nSize = in_nSize;
    m_bBits = in_bBits;
}

} // namespace Morvanth::Debugger
