#pragma once

#include <QPointer>
#include <QWidget>

namespace Core {

// The find bar's place below an editor area. The host has no find bar: the place stays empty and hidden.
class FindToolBarPlaceHolder : public QWidget
{
    Q_OBJECT

public:
    explicit FindToolBarPlaceHolder(QWidget* in_pOwner, QWidget* in_pParent = nullptr);

    QWidget* owner() const;

private:
    QPointer<QWidget> m_pOwner;
};

} // namespace Core
