#pragma once

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/internal/MainWindow.h"
#include "extensionsystem/PluginManager.h"

#include <QAbstractItemView>
#include <QAction>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

// The IDE of the tests that take a user's whole path: started as its program starts it, driven through its
// commands, read from what its views show.
namespace IdeUnderTest {

inline QAction* command(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

// Every text the visible item views of the widget show, one line per row with its columns joined by '|'.
inline QStringList shownRows(const QWidget* in_pWidget)
{
    QStringList cRows;
    QSet<const QAbstractItemModel*> cSeen;
    for (const QAbstractItemView* pView : in_pWidget->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* pModel = pView->model();
        if (!pModel || !pView->isVisible() || cSeen.contains(pModel))
            continue;
        cSeen.insert(pModel);
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& in_cParent) {
            for (int nRow = 0; nRow < pModel->rowCount(in_cParent); ++nRow) {
                QStringList cColumns;
                for (int nColumn = 0; nColumn < pModel->columnCount(in_cParent); ++nColumn)
                    cColumns << pModel->index(nRow, nColumn, in_cParent).data().toString().trimmed();
                cRows << cColumns.join(QLatin1Char('|'));
                walk(pModel->index(nRow, 0, in_cParent));
            }
        };
        walk(QModelIndex());
    }
    return cRows;
}

// The host's main window, its modules and the plug-ins, shown at the size; a plug-in's load error is a warning
// here (the caller checks the plug-ins it needs).
inline std::unique_ptr<Core::Internal::MainWindow> startIde(const QSize& in_cSize)
{
    using ExtensionSystem::PluginManager;
    auto pWindow = std::make_unique<Core::Internal::MainWindow>();
    PluginManager::addBuiltIn(QStringLiteral("Core"));
    PluginManager::setPluginPaths({QStringLiteral(ZELK_IDE_MODULE_DIR), QStringLiteral(ZELK_IDE_PLUGIN_DIR)});
    PluginManager::loadPlugins();
    for (const ExtensionSystem::PluginSpec* pSpec : PluginManager::plugins())
        if (pSpec->hasError())
            qWarning("%s", qPrintable(pSpec->errorString()));
    pWindow->resize(in_cSize);
    pWindow->show();
    return pWindow;
}

} // namespace IdeUnderTest
