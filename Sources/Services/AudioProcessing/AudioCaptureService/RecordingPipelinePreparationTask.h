// One preparation of the recording pipeline, run as a task of its service, whose outcome any
// number of askers await. Main thread only.
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::audio {

class RecordingPipelinePreparationTask {
public:
    runtime::TaskId taskId = 0;

    // Completes when the preparation has ended; throws its failure.
    boost::asio::awaitable<void> wait();
    // Runs `preparation` and hands its outcome to every waiter, then to later ones; the task
    // itself always ends normally (the askers report the failure).
    static boost::asio::awaitable<void> run(std::shared_ptr<RecordingPipelinePreparationTask> task,
                                            boost::asio::awaitable<void> preparation);

private:
    void finish(std::exception_ptr failure);

    bool finished_ = false;
    std::exception_ptr failure_;
    std::vector<std::shared_ptr<runtime::AsyncStream<bool>::Continuation>> waiters_;
};

} // namespace nuvlo::audio
