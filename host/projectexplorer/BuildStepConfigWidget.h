#pragma once

#include <QString>
#include <QWidget>

namespace ProjectExplorer {

class BuildStep;

// The settings widget of a step in the Build & Run panel: a display name, a rich-text summary shown above it
// and the widget itself.
class BuildStepConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BuildStepConfigWidget(BuildStep* in_pStep);

    BuildStep* step() const { return m_pStep; }
    QString displayName() const { return m_cDisplayName; }
    void setDisplayName(const QString& in_cName);
    QString summaryText() const { return m_cSummaryText; }
    void setSummaryText(const QString& in_cText);

signals:
    void updateSummary();

private:
    BuildStep* m_pStep;
    QString m_cDisplayName;
    QString m_cSummaryText;
};

} // namespace ProjectExplorer
