#pragma once

#include <QLabel>

namespace Morvanth::Vrn::Welcome {

// A label that tells when the mouse enters and leaves it.
class Label : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void enter();
    void leave();

protected:
    void enterEvent(QEvent* in_pEvent) override;
    void leaveEvent(QEvent* in_pEvent) override;
};

} // namespace Morvanth::Vrn::Welcome
