/*
 * Ties the property-file editor to its id, display name and MIME type; createEditor() returns a
 * new editor without a parent on each call.
 */
#include "vrn/editors/properties/PropertiesEditorFactory.h"

#include "vrn/editors/properties/PropertiesEditor.h"

namespace Morvanth::Vrn::Editors {

PropertiesEditorFactory::PropertiesEditorFactory()
{
    setId("Zelk.PropertiesEditor.Id");
    setDisplayName(tr("Zelk Property Editor"));
    addMimeType(QStringLiteral("text/x-zelk-props"));
}

Core::IEditor* PropertiesEditorFactory::createEditor()
{
    return new PropertiesEditor;
}

} // namespace Morvanth::Vrn::Editors
