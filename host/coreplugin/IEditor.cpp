/*
 * Supplies the defaults for editors without lines, duplicates or a tool bar; subclasses override
 * what they support.
 */
#include "coreplugin/IEditor.h"

namespace Core {

IEditor::IEditor(QObject* in_pParent) : IContext(in_pParent) {}

void IEditor::gotoLine(int, int, bool) {}

int IEditor::currentLine() const
{
    return 0;
}

int IEditor::currentColumn() const
{
    return 0;
}

IEditor* IEditor::duplicate()
{
    return nullptr;
}

QWidget* IEditor::toolBar()
{
    return nullptr;
}

} // namespace Core
