#pragma once

#include <QWizard>

class QListWidget;

namespace Utils {

// A wizard with a progress list beside its pages: one entry per page, named by the page's "shortTitle"
// property (its title when it has none), the current one marked.
class Wizard : public QWizard
{
    Q_OBJECT

public:
    explicit Wizard(QWidget* in_pParent = nullptr, Qt::WindowFlags in_nFlags = Qt::WindowFlags());
    ~Wizard() override;

    // The entries of the progress list, in page order.
    QStringList progressTitles() const;

private:
    void onPageChanged();
    void updateProgress();

    QListWidget* m_pProgress;
};

} // namespace Utils
