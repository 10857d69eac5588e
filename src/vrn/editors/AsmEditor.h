#pragma once

#include "coreplugin/HelpItem.h"
#include "texteditor/BaseTextEditor.h"

#include <functional>

class QTextDocument;

namespace Morvanth::Vrn::Editors {

// The assembler editor: splits, and answers help requests for the kit command its line calls.
class AsmEditor : public TextEditor::BaseTextEditor
{
    Q_OBJECT

public:
    using HelpCallback = std::function<void(const Core::HelpItem&)>;

    AsmEditor();

    // Answers with "command/" and the line's command word in lower case while the cursor stands on or
    // before the line's first "("; no answer otherwise.
    void contextHelp(const HelpCallback& in_cCallback) const;
    // The help id for a position of the text; empty for none.
    static QString commandHelpId(const QTextDocument* in_pText, int in_nPosition);
    bool duplicateSupported() const { return m_bDuplicateSupported; }

private:
    bool m_bDuplicateSupported = false;
};

} // namespace Morvanth::Vrn::Editors
