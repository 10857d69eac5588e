#pragma once

#include "texteditor/BaseTextEditor.h"

class QTextDocument;

namespace Morvanth::Vrn::Editors {

// The assembler editor: splits, and answers help requests for the kit command its line calls.
class AsmEditor : public TextEditor::BaseTextEditor
{
    Q_OBJECT

public:
    AsmEditor();

    // Answers with "command/" and the line's command word in lower case while the cursor stands on or
    // before the line's first "("; no answer otherwise.
    void contextHelp(const HelpCallback& in_cCallback) const override;
    // The help id for a position of the text; empty for none.
    static QString commandHelpId(const QTextDocument* in_pText, int in_nPosition);
};

} // namespace Morvanth::Vrn::Editors
