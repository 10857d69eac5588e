/*
 * Gives the shared base class two callbacks, one that fetches the editor area and one that moves
 * it into a default place held in a static pointer.
 */
#include "coreplugin/EditorManagerPlaceHolder.h"

#include "coreplugin/EditorManager.h"

#include <QLayout>

namespace Core {

QPointer<EditorManagerPlaceHolder> EditorManagerPlaceHolder::s_pDefault;

EditorManagerPlaceHolder::EditorManagerPlaceHolder(Id in_cMode, QWidget* in_pParent)
    : ModePlaceHolder(in_cMode, [] { return EditorManager::editorArea(); }, &EditorManagerPlaceHolder::returnToDefault,
                      in_pParent)
{
    setObjectName(QStringLiteral("EditorManagerPlaceHolder"));
}

// The default place takes the area with it.
EditorManagerPlaceHolder::~EditorManagerPlaceHolder()
{
    if (s_pDefault == this)
        s_pDefault = nullptr;
}

void EditorManagerPlaceHolder::setDefaultPlace(EditorManagerPlaceHolder* in_pPlace)
{
    s_pDefault = in_pPlace;
}

void EditorManagerPlaceHolder::returnToDefault(QWidget* in_pArea)
{
    // Without a default place the area stays where it is.
    if (!s_pDefault)
        return;
    s_pDefault->layout()->addWidget(in_pArea);
    // Qt hides a widget that gets a new parent, so the area must be shown again.
    in_pArea->show();
}

} // namespace Core
