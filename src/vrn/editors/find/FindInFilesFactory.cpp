/*
 * Registers the search pane under an id, priority and title, and hands out a new FindInFilesWidget
 * on every createWidget call.
 */
#include "vrn/editors/find/FindInFilesFactory.h"

#include "vrn/editors/find/FindInFilesWidget.h"

namespace Morvanth::Vrn::Editors {

FindInFilesFactory::FindInFilesFactory()
{
    setId("Zelk.VariablesView.Id");
    setPriority(900);
    setDisplayName(FindInFilesWidget::tr("Find In Projects"));
}

QWidget* FindInFilesFactory::createWidget()
{
    return new FindInFilesWidget;
}

} // namespace Morvanth::Vrn::Editors
