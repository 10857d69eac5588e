/*
 * Creates memory editors for the editor manager. Its id is the one MemoryView::open() asks for,
 * and setServices() must have run before the first editor is made.
 */
#include "vrn/editors/memory/MemoryViewFactory.h"

#include "vrn/editors/memory/MemoryView.h"

#include "utils/QtcAssert.h"

namespace Morvanth::Vrn::Editors {

namespace {

Morvanth::Debugger::CoreServices* g_pServices = nullptr;

} // namespace

MemoryViewFactory::MemoryViewFactory()
{
    setId(Core::Id(MemoryView::id));
    setDisplayName(tr("Morvanth Memory Viewer"));
    addMimeType(QLatin1String(MemoryView::mimeType));
}

void MemoryViewFactory::setServices(Morvanth::Debugger::CoreServices* in_pServices)
{
    g_pServices = in_pServices;
}

Core::IEditor* MemoryViewFactory::createEditor()
{
    // Without services the assertion logs and no editor is made, so MemoryView::open() returns
    // null as well.
    QTC_ASSERT(g_pServices, return nullptr);
    return new MemoryView(g_pServices);
}

} // namespace Morvanth::Vrn::Editors
