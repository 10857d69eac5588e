#pragma once

#include <QWidget>

namespace Utils {

// A thin tool-bar strip in the IDE's panel style.
class StyledBar : public QWidget
{
    Q_OBJECT

public:
    explicit StyledBar(QWidget* in_pParent = nullptr);

    void setLightColored(bool in_bLight);
    bool isLightColored() const;

protected:
    void paintEvent(QPaintEvent* in_pEvent) override;
};

// A one-pixel vertical divider for a StyledBar.
class StyledSeparator : public QWidget
{
    Q_OBJECT

public:
    explicit StyledSeparator(QWidget* in_pParent = nullptr);

protected:
    void paintEvent(QPaintEvent* in_pEvent) override;
};

} // namespace Utils
