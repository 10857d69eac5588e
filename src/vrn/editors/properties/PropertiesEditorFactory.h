#pragma once

#include "coreplugin/IEditorFactory.h"

namespace Morvanth::Vrn::Editors {

// Opens property definition files ("text/x-zelk-props") in the property-file editor.
class PropertiesEditorFactory : public Core::IEditorFactory
{
    Q_OBJECT

public:
    PropertiesEditorFactory();

    Core::IEditor* createEditor() override;
};

} // namespace Morvanth::Vrn::Editors
