#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTabWidget>

namespace Core {

class IOutputPane;

namespace Internal {

// The output panes at the bottom of the main window: one tab per IOutputPane in the object pool.
class OutputPaneArea : public QTabWidget
{
    Q_OBJECT

public:
    explicit OutputPaneArea(QWidget* in_pParent = nullptr);

private slots:
    void onObjectAdded(QObject* in_pObject);
    void onAboutToRemoveObject(QObject* in_pObject);
    void onShowPageRequested(int in_nFlags);
    void onHidePageRequested();
    void onCurrentChanged(int in_nIndex);

private:
    int paneIndex(const QObject* in_pPane) const;

    QHash<const QObject*, QPointer<QWidget>> m_cWidgets;
    // Panes hidden since they were last shown.
    QSet<const QObject*> m_cHidden;
};

} // namespace Internal
} // namespace Core
