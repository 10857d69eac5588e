#pragma once

#include "coreplugin/IEditor.h"

#include <QPointer>

namespace Morvanth::Vrn::Projects {
class PropertiesDocument;
}

namespace Morvanth::Vrn::Editors {

class PropertiesEditorDlg;

// The editor of a property definition file: its form edits the document's table, which the host saves.
class PropertiesEditor : public Core::IEditor
{
    Q_OBJECT

public:
    explicit PropertiesEditor(QObject* in_pParent = nullptr);
    ~PropertiesEditor() override;

    Core::IDocument* document() const override;
    PropertiesEditorDlg* form() const;

signals:
    void dirty();

private slots:
    void onContentsChanged();
    void onReloadFinished(bool in_bSuccess);

private:
    QPointer<PropertiesEditorDlg> m_pForm;
    Projects::PropertiesDocument* m_pDocument;
};

} // namespace Morvanth::Vrn::Editors
