#include "cpptools/CppToolsPlugin.h"

#include "cpptools/CppModelManager.h"

namespace CppTools {

CppToolsPlugin::CppToolsPlugin() = default;

CppToolsPlugin::~CppToolsPlugin()
{
    delete m_pModelManager;
}

bool CppToolsPlugin::initialize(const QStringList&, QString*)
{
    m_pModelManager = new CppModelManager;
    return true;
}

void CppToolsPlugin::extensionsInitialized() {}

} // namespace CppTools
