#include "coreplugin/IEditor.h"

namespace Core {

IEditor::IEditor(QObject* in_pParent) : IContext(in_pParent) {}

} // namespace Core
