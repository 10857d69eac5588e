/*
 * Builds a bold LineEdit whatever the value type and passes it to the watch's connectEditor before
 * returning it; the watch pointer must be valid by then.
 */
#include "debugger/core/ItemEditorFactory.h"

#include "debugger/core/CoreWatch.h"
#include "debugger/core/LineEdit.h"

namespace Morvanth::Debugger {

ItemEditorFactory::ItemEditorFactory(CoreWatch* in_pWatch) : m_pWatch(in_pWatch)
{
}

QWidget* ItemEditorFactory::createEditor(int, QWidget* in_pParent) const
{
    auto* pEditor = new LineEdit(in_pParent);
    QFont cFont = pEditor->font();
    cFont.setBold(true);
    pEditor->setFont(cFont);
    m_pWatch->connectEditor(pEditor);
    return pEditor;
}

} // namespace Morvanth::Debugger
