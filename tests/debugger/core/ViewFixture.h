#pragma once

// The debugger views as the view manager makes them from the view table, in a plain main window, on the
// debug engine of a copy of the demo kit (TestSupport::EngineFixture). Every icon of the engine's icon set
// is a distinct image, so that a shown icon can be told by its cache key.

#include "EngineFixture.h"

#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/core/ui/MainWindow.h"
#include "debugger/engine/CoreState.h"
#include "resources/Resources.h"
#include "vrn/debugger/ViewTable.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPixmap>

#include <memory>

namespace TestSupport {

class ViewWindow : public QMainWindow, public Morvanth::Debugger::UI::MainWindow
{
public:
    bool registerAction(const QString&, QAction*) override { return true; }
    bool addDock(QWidget* in_pView, QWidget*, Qt::DockWidgetArea in_nArea, const QKeySequence&) override
    {
        auto* pDock = new QDockWidget(in_pView->windowTitle(), this);
        pDock->setObjectName(in_pView->objectName());
        pDock->setWidget(in_pView);
        addDockWidget(in_nArea, pDock);
        return true;
    }
    void updateViewsMenu() override {}
    bool unregisterAction(const QString&) override { return true; }
    bool removeDock(QObject*) override { return false; }
    bool selectCore(const QString&) override { return false; }
    void registerDockAction(QObject*) override {}
};

class ViewFixture : public EngineFixture
{
public:
    bool setUpViews(const QString& in_cDemoKit, const QString& in_cDeployTool,
                    const std::function<bool(const QString&)>& in_cPrepare = {})
    {
        Morvanth::Vrn::Plugin::registerResources();
        for (size_t i = 0; i < icons.size(); ++i) {
            QPixmap cPixmap(2, 2);
            cPixmap.fill(QColor::fromRgb(int(i), 0, 0));
            icons[i] = QIcon(cPixmap);
        }
        if (!setUp(in_cDemoKit, in_cDeployTool, in_cPrepare))
            return false;
        window = std::make_unique<ViewWindow>();
        window->resize(1000, 700);
        manager = std::make_unique<Morvanth::Debugger::CoreManager>(engine.get(), window.get());
        manager->createViews(Morvanth::Vrn::Debugger::ViewTable::rows(), Morvanth::Vrn::Debugger::ViewTable::size);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Connects to the device; the views hear of it as from the debug manager, the core becomes current.
    bool connectViews(const std::string& in_cDevice, const Morvanth::Debugger::ELFlist& in_cFiles,
                      const QString& in_cCurrent)
    {
        if (!connect(in_cDevice, 0, false, in_cFiles))
            return false;
        manager->setConnected(true);
        manager->setCurrentCore(in_cCurrent);
        return true;
    }

    // Connected to the dual board with the demo's symbols on cpu0, the current core.
    bool connectDemo()
    {
        const QString cElf = kitFolder + QStringLiteral("/demo/demo.elf");
        return connectViews("device://sim/dual", {Morvanth::Debugger::ELF{"cpu0", cElf.toStdString()}},
                            QStringLiteral("cpu0"))
               && engine->loadSymbols("cpu0");
    }

    // Runs cpu0 to the line of the demo's demo.c (through a breakpoint taken away again) and waits for the stop.
    bool runToLine(int in_nLine)
    {
        Morvanth::Debugger::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        const void* pAddress = nullptr;
        if (!engine->getCoreDebug("cpu0", &pApi, &pHandle)
            || pApi->cd_get_single_break_address_from_source_location(pHandle, "/src/demo/demo.c", in_nLine, &pAddress) != 0)
            return false;
        bool bStopped = pApi->cd_set_program_bp(pHandle, pAddress, -1, nullptr) == 0;
        log.clear();
        bStopped = bStopped && pApi->cd_run(pHandle) == 0
                   && waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Morvanth::Debugger::Paused)));
        bStopped = pApi->cd_remove_program_bp(pHandle, pAddress) == 0 && bStopped;
        pApi->cd_free_logical_address(pAddress);
        return bStopped;
    }

    template <class View>
    View* view(const QString& in_cDockId) const
    {
        const QList<Morvanth::Debugger::CoreWidget*> cViews = manager->findViews(in_cDockId);
        return cViews.isEmpty() ? nullptr : qobject_cast<View*>(cViews.constFirst());
    }

    qint64 iconKey(int in_nIndex) const { return icons[size_t(in_nIndex)].cacheKey(); }

    ~ViewFixture()
    {
        manager.reset();
        window.reset();
    }

    std::unique_ptr<ViewWindow> window;
    std::unique_ptr<Morvanth::Debugger::CoreManager> manager;
};

} // namespace TestSupport
