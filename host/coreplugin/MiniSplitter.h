#pragma once

#include <QSplitter>

namespace Core {

// A splitter with one-pixel handles, as the IDE's mode widgets use.
class MiniSplitter : public QSplitter
{
    Q_OBJECT

public:
    enum SplitterStyle { Dark, Light };

    explicit MiniSplitter(QWidget* in_pParent = nullptr, SplitterStyle in_nStyle = Dark);
    explicit MiniSplitter(Qt::Orientation in_nOrientation, QWidget* in_pParent = nullptr, SplitterStyle in_nStyle = Dark);
};

} // namespace Core
