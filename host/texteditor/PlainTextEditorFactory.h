#pragma once

#include "texteditor/TextEditorFactory.h"

namespace TextEditor {

// Makes plain text editors, for "text/plain" and every type derived from it: C sources highlighted and
// with marks, others plain.
class PlainTextEditorFactory : public TextEditorFactory
{
    Q_OBJECT

public:
    PlainTextEditorFactory();
};

} // namespace TextEditor
