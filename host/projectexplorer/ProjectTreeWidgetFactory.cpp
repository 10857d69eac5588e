/*
 * Sets the id, title and priority under which the side view is offered, and makes a new tree
 * widget without a parent on each call.
 */
#include "projectexplorer/ProjectTreeWidgetFactory.h"

#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectTreeWidget.h"

namespace ProjectExplorer {

ProjectTreeWidgetFactory::ProjectTreeWidgetFactory()
{
    setId(Constants::PROJECTTREE_ID);
    setDisplayName(tr("Projects"));
    setPriority(100);
}

QWidget* ProjectTreeWidgetFactory::createWidget()
{
    return new ProjectTreeWidget;
}

} // namespace ProjectExplorer
