#include "cpptools/CppToolsPlugin.h"

#include "cpptools/CppModelManager.h"

#include "coreplugin/ActionManager.h"

namespace CppTools {

CppToolsPlugin::CppToolsPlugin() = default;

CppToolsPlugin::~CppToolsPlugin()
{
    delete m_pModelManager;
}

bool CppToolsPlugin::initialize(const QStringList&, QString*)
{
    m_pModelManager = new CppModelManager;
    // The C/C++ editor's context menu; plug-ins add their commands to it.
    Core::ActionManager::createMenu("CppEditor.ContextMenu");
    return true;
}

void CppToolsPlugin::extensionsInitialized() {}

} // namespace CppTools
