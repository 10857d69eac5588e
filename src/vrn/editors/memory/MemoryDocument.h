#pragma once

#include "texteditor/TextDocument.h"

namespace Morvanth::Vrn::Editors {

// The memory editor's document: no file, never saved, modified or reloaded.
class MemoryDocument : public TextEditor::TextDocument
{
    Q_OBJECT

public:
    explicit MemoryDocument(QObject* in_pParent = nullptr);

    bool save(QString* out_pErrorString, const QString& in_cFileName = QString(), bool in_bAutoSave = false) override;
    bool isFileReadOnly() const override;
    bool shouldAutoSave() const override;
    bool isModified() const override;
    bool isSaveAsAllowed() const override;
    bool reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType in_nType) override;
};

} // namespace Morvanth::Vrn::Editors
