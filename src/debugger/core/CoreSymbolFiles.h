#pragma once

#include "debugger/core/CoreTree.h"

class QKeyEvent;
class QMenu;

namespace Morvanth::Debugger {

class FileExistence;
struct SymbolFile;

// The symbol files of the session, one row per file, with the source tree recorded in each: compile
// folders, source files, their included files and (read on first expansion) their functions, each with
// the state of its location here. Files are added, moved and removed, compile folders hidden and shown,
// sources remapped and opened.
class CoreSymbolFiles : public CoreTree
{
    Q_OBJECT

public:
    explicit CoreSymbolFiles(CoreServices* in_pServices);

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    void coreListUpdated(const QStringList& in_cCores) override;

    void rebuild();
    // Adds or updates the rows of every symbol file without clearing the tree.
    void populate();
    void buildMenu();

public slots:
    void onAddAction();
    void onChangeCompDirAction();
    void onChangeFileAction();
    void onDeleteAction();
    void onDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onEditAction();
    void onHideUnmappedAction();
    void onItemExpanded(QTreeWidgetItem* in_pItem);
    void onItemSelectionChanged();
    void onKeyPressed(QKeyEvent* in_pEvent);
    void onRemapFilesAction();
    void onShowSourceAction();
    void onShowUnmappedAction();
    void onSymbolsChanged(const QString& in_cCoreName, bool in_bShowSymbols);

private:
    QTreeWidgetItem* fileRow(const SymbolFile& in_cFile);
    void populateFile(const SymbolFile& in_cFile, bool in_bUpdateExisting);
    bool addNewRows(QTreeWidgetItem* in_pRow, const QStringList& in_cKeys, QList<QTreeWidgetItem*>& io_cMade);
    void fillRow(QTreeWidgetItem* in_pItem, const SymbolFile& in_cFile);
    void collapsePlaceholders(QTreeWidgetItem* in_pItem);
    void addFunctions(QTreeWidgetItem* in_pItem, const SymbolFile& in_cFile, uint64_t in_nUnit);
    void remap(bool in_bFolder);
    void setStatus(QTreeWidgetItem* in_pItem, const QString& in_cText, Qt::GlobalColor in_nColor);
    static uint64_t handleOf(const QTreeWidgetItem* in_pItem);
    static QString rowPath(const QTreeWidgetItem* in_pItem);
    void notify(const QStringList& in_cCores, bool in_bShow);

    QMenu* m_pMenu = nullptr;

    // Files and folders on disk, answered from one listing per folder while populate runs.
    bool fileExists(const QString& in_cPath) const;
    FileExistence* m_pFiles = nullptr;
};

} // namespace Morvanth::Debugger
