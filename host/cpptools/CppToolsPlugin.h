/*
 * Ties the code model's life to the plug-in's: initialize creates it and the destructor deletes
 * it.
 */
#pragma once

#include "extensionsystem/IPlugin.h"

namespace CppTools {

class CppModelManager;

// The host module of the code model.
class CppToolsPlugin : public ExtensionSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QtCreatorPlugin" FILE "CppTools.json")

public:
    CppToolsPlugin();
    ~CppToolsPlugin() override;

    bool initialize(const QStringList& in_cArguments, QString* out_pErrorString) override;
    void extensionsInitialized() override;

private:
    // Owned; null until initialize runs, so deleting it before then does nothing.
    CppModelManager* m_pModelManager = nullptr;
};

} // namespace CppTools
