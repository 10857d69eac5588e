/*
 * Lends the one set of output panes to a mode's place and puts them back at the end of the
 * splitter.
 */
#include "coreplugin/OutputPanePlaceHolder.h"

#include <QSplitter>

namespace Core {

QPointer<QWidget> OutputPanePlaceHolder::s_pPanes;
QPointer<QSplitter> OutputPanePlaceHolder::s_pSplitter;

// The lambda reads s_pPanes at each call, so it gives null once the panes are deleted.
OutputPanePlaceHolder::OutputPanePlaceHolder(Id in_cMode, QWidget* in_pParent)
    : ModePlaceHolder(in_cMode, [] { return s_pPanes.data(); }, &OutputPanePlaceHolder::returnToDefault, in_pParent)
{
}

void OutputPanePlaceHolder::setDefaultPlace(QWidget* in_pPanes, QSplitter* in_pSplitter)
{
    s_pPanes = in_pPanes;
    s_pSplitter = in_pSplitter;
}

void OutputPanePlaceHolder::returnToDefault(QWidget* in_pPanes)
{
    if (!s_pSplitter)
        return;
    s_pSplitter->addWidget(in_pPanes);
    in_pPanes->show();
}

} // namespace Core
