/*
 * Turns requests to show or hide a pane into signals, showing nothing itself.
 */
#include "coreplugin/IOutputPane.h"

namespace Core {

IOutputPane::IOutputPane(QObject* in_pParent) : QObject(in_pParent)
{
}

void IOutputPane::showPage(int in_nFlags)
{
    emit showPageRequested(in_nFlags);
}

void IOutputPane::hidePage()
{
    emit hidePageRequested();
}

} // namespace Core
