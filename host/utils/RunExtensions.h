#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QRunnable>
#include <QThreadPool>

#include <utility>

namespace Utils {

namespace Internal {

// A function run once on a thread pool; it reports results and progress through the future interface it is
// given and should stop when that is cancelled. The future is finished when the function returns, and also
// when the pool drops the job without running it.
template <typename ResultType, typename Function>
class AsyncJob : public QRunnable
{
public:
    explicit AsyncJob(Function&& in_cFunction) : m_cFunction(std::move(in_cFunction))
    {
        m_cInterface.setRunnable(this);
        m_cInterface.reportStarted();
    }
    ~AsyncJob() override { m_cInterface.reportFinished(); }

    QFuture<ResultType> future() { return m_cInterface.future(); }

    void run() override
    {
        if (!m_cInterface.isCanceled())
            m_cFunction(m_cInterface);
        m_cInterface.reportFinished();
    }

private:
    Function m_cFunction;
    QFutureInterface<ResultType> m_cInterface;
};

} // namespace Internal

// Runs the function (called with a QFutureInterface<ResultType>&) on the pool; the pool deletes the job.
template <typename ResultType, typename Function>
QFuture<ResultType> runAsync(QThreadPool* in_pPool, Function&& in_cFunction)
{
    auto* pJob = new Internal::AsyncJob<ResultType, std::decay_t<Function>>(std::forward<Function>(in_cFunction));
    QFuture<ResultType> cFuture = pJob->future();
    in_pPool->start(pJob);
    return cFuture;
}

} // namespace Utils
