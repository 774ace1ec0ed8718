#include "Platform/Headless/HeadlessClockTransition.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"

namespace nuvlo::platform::headless {

void HeadlessClockTransition::begin(runtime::Duration duration, std::function<void()> arrive,
                                    std::function<void()> completion)
{
    end();
    auto& clock = runtime::Runtime::current().clock();
    running_ = std::make_shared<Running>(Running{clock.now(), duration, std::move(arrive), std::move(completion)});
    // Only this object owns the running state, so while it can be locked `this` is alive.
    runtime::asyncWaitUntil(clock, runtime::deadlineAfter(clock.now(), duration),
                            [this, weak = std::weak_ptr(running_)](boost::system::error_code error) {
                                auto running = weak.lock();
                                if (error || !running || running != running_)
                                    return;
                                running_.reset();
                                if (running->arrive)
                                    running->arrive();
                                if (running->completion)
                                    running->completion();
                            });
}

double HeadlessClockTransition::fraction() const
{
    if (!running_)
        return 1;
    const auto elapsed = runtime::Runtime::current().clock().now() - running_->start;
    return std::clamp(double(elapsed.count()) / double(running_->duration.count()), 0.0, 1.0);
}

void HeadlessClockTransition::end()
{
    if (!running_)
        return;
    auto completion = std::move(running_->completion);
    running_.reset();
    if (completion)
        boost::asio::post(runtime::Runtime::current().mainExecutor(), std::move(completion));
}

} // namespace nuvlo::platform::headless
