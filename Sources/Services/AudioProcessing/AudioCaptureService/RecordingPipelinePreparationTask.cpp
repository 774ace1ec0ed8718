#include "Services/AudioProcessing/AudioCaptureService/RecordingPipelinePreparationTask.h"

namespace nuvlo::audio {

boost::asio::awaitable<void> RecordingPipelinePreparationTask::wait()
{
    if (finished_) {
        if (failure_)
            std::rethrow_exception(failure_);
        co_return;
    }
    auto made = runtime::AsyncStream<bool>::make();
    auto stream = std::move(made.first);
    waiters_.push_back(std::move(made.second));
    auto outcome = co_await stream.next();
    (void)outcome;
}

boost::asio::awaitable<void> RecordingPipelinePreparationTask::run(std::shared_ptr<RecordingPipelinePreparationTask> task,
                                                                   boost::asio::awaitable<void> preparation)
{
    std::exception_ptr failure;
    try {
        co_await std::move(preparation);
    } catch (...) {
        failure = std::current_exception();
    }
    task->finish(failure);
}

void RecordingPipelinePreparationTask::finish(std::exception_ptr failure)
{
    finished_ = true;
    failure_ = failure;
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& waiter : waiters) {
        if (failure)
            waiter->fail(failure);
        else
            waiter->yield(true);
    }
}

} // namespace nuvlo::audio
