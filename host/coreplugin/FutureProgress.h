#pragma once

#include "coreplugin/Id.h"

#include <QFutureWatcher>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace Core {

// One task of the progress area: its title, a bar that follows the future's range and value, the future's
// progress text and a cancel button. When the future ends the bar stays full, or shows "Canceled".
class FutureProgress : public QWidget
{
    Q_OBJECT

public:
    FutureProgress(const QFuture<void>& in_cFuture, const QString& in_cTitle, Id in_cType, QWidget* in_pParent = nullptr);
    ~FutureProgress() override;

    Id type() const { return m_cType; }
    QString title() const;
    // The future's latest progress text; "Canceled" once it was cancelled.
    QString statusText() const;
    QFuture<void> future() const { return m_cWatcher.future(); }
    bool isFinished() const { return m_bFinished; }
    bool isCanceled() const;
    int value() const;
    int maximum() const;

public slots:
    // As the cancel button: asks the future to cancel.
    void cancel();

signals:
    void finished();
    void canceled();

private:
    void onFinished();
    void onCanceled();

    QFutureWatcher<void> m_cWatcher;
    Id m_cType;
    QLabel* m_pTitle;
    QProgressBar* m_pBar;
    QLabel* m_pStatus;
    QToolButton* m_pCancel;
    bool m_bFinished = false;
};

} // namespace Core
