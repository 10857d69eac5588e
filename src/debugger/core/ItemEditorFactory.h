#pragma once

#include <QItemEditorFactory>

namespace Morvanth::Debugger {

class CoreWatch;

// Makes the watch view's name editor.
class ItemEditorFactory : public QItemEditorFactory
{
public:
    explicit ItemEditorFactory(CoreWatch* in_pWatch);

    QWidget* createEditor(int in_nUserType, QWidget* in_pParent) const override;

private:
    CoreWatch* m_pWatch;
};

} // namespace Morvanth::Debugger
