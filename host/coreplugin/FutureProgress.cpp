/*
 * Connects a future watcher to a row of widgets: range, value and text signals go straight to the
 * bar and the status label, while cancellation and the end pass through slots that also settle the
 * button and emit this class's own signals. The title, value and maximum are read back from the
 * widgets, not stored separately.
 */
#include "coreplugin/FutureProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace Core {

FutureProgress::FutureProgress(const QFuture<void>& in_cFuture, const QString& in_cTitle, Id in_cType, QWidget* in_pParent)
    : QWidget(in_pParent), m_cType(in_cType), m_pTitle(new QLabel(in_cTitle)), m_pBar(new QProgressBar),
      m_pStatus(new QLabel), m_pCancel(new QToolButton)
{
    setObjectName(QStringLiteral("FutureProgress"));
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(2, 0, 2, 0);
    m_pTitle->setObjectName(QStringLiteral("title"));
    m_pBar->setObjectName(QStringLiteral("progressBar"));
    m_pBar->setMaximumWidth(160);
    m_pBar->setMaximumHeight(14);
    m_pBar->setTextVisible(false);
    // A range of 0 to 0 makes the bar a busy indicator until the future reports a real range.
    m_pBar->setRange(0, 0);
    m_pStatus->setObjectName(QStringLiteral("status"));
    m_pStatus->setMaximumWidth(260);
    m_pCancel->setObjectName(QStringLiteral("cancelButton"));
    m_pCancel->setText(QStringLiteral("\u00d7"));
    m_pCancel->setToolTip(tr("Cancel"));
    m_pCancel->setAutoRaise(true);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pBar);
    pLayout->addWidget(m_pStatus);
    pLayout->addWidget(m_pCancel);
    connect(m_pCancel, &QToolButton::clicked, this, &FutureProgress::cancel);
    connect(&m_cWatcher, &QFutureWatcherBase::progressRangeChanged, m_pBar, &QProgressBar::setRange);
    connect(&m_cWatcher, &QFutureWatcherBase::progressValueChanged, m_pBar, &QProgressBar::setValue);
    connect(&m_cWatcher, &QFutureWatcherBase::progressTextChanged, m_pStatus, &QLabel::setText);
    connect(&m_cWatcher, &QFutureWatcherBase::canceled, this, &FutureProgress::onCanceled);
    connect(&m_cWatcher, &QFutureWatcherBase::finished, this, &FutureProgress::onFinished);
    // Set last, after the connections, so that no signal of a future already running or finished
    // is missed.
    m_cWatcher.setFuture(in_cFuture);
}

FutureProgress::~FutureProgress() = default;

QString FutureProgress::title() const
{
    return m_pTitle->text();
}

QString FutureProgress::statusText() const
{
    return m_pStatus->text();
}

bool FutureProgress::isCanceled() const
{
    return m_cWatcher.isCanceled();
}

int FutureProgress::value() const
{
    return m_pBar->value();
}

int FutureProgress::maximum() const
{
    return m_pBar->maximum();
}

void FutureProgress::cancel()
{
    // Only a request: the button and text change when the watcher reports the cancellation, and
    // the task may run on until it notices.
    m_cWatcher.future().cancel();
}

void FutureProgress::onCanceled()
{
    m_pStatus->setText(tr("Canceled"));
    m_pCancel->setEnabled(false);
    emit canceled();
}

void FutureProgress::onFinished()
{
    // Lets the final state be set and finished() be emitted only once.
    if (m_bFinished)
        return;
    m_bFinished = true;
    m_pCancel->setEnabled(false);
    if (m_cWatcher.isCanceled()) {
        m_pStatus->setText(tr("Canceled"));
    } else {
        // A future that never reported a range would stay a busy indicator; 0 to 1 with value 1
        // shows a full bar.
        if (m_pBar->maximum() == 0)
            m_pBar->setRange(0, 1);
        m_pBar->setValue(m_pBar->maximum());
        // The last text may come after the state: read it from the future itself.
        const QString cText = m_cWatcher.progressText();
        if (!cText.isEmpty())
            m_pStatus->setText(cText);
    }
    emit finished();
}

} // namespace Core
