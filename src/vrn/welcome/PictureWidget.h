#pragma once

#include <QIcon>
#include <QWidget>

namespace Morvanth::Vrn::Welcome {

// Shows a picture as the style sheet property "image" does: centred, scaled down to fit, never up.
class PictureWidget : public QWidget
{
public:
    PictureWidget(const QIcon& in_cPicture, QWidget* in_pParent);

protected:
    void paintEvent(QPaintEvent* in_pEvent) override;

private:
    QIcon m_cPicture;
};

} // namespace Morvanth::Vrn::Welcome
