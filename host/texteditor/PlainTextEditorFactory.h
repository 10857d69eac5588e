#pragma once

#include "coreplugin/IEditorFactory.h"

namespace TextEditor {

// Makes plain text editors, for "text/plain" and every type derived from it.
class PlainTextEditorFactory : public Core::IEditorFactory
{
    Q_OBJECT

public:
    PlainTextEditorFactory();

    Core::IEditor* createEditor() override;
};

} // namespace TextEditor
