#include "Platform/Headless/HeadlessAlphaFade.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

double HeadlessAlphaFade::value() const
{
    if (!transition_.isRunning())
        return alpha_;
    return alpha_ + (target_ - alpha_) * animationProgress(timing_, transition_.fraction());
}

void HeadlessAlphaFade::set(double alpha)
{
    transition_.end();
    alpha_ = target_ = std::clamp(alpha, 0.0, 1.0);
}

void HeadlessAlphaFade::animate(double alpha, runtime::Duration duration, AnimationTiming timing,
                                std::function<void()> completion)
{
    const double reached = value();
    transition_.end();
    alpha_ = reached;
    target_ = std::clamp(alpha, 0.0, 1.0);
    timing_ = timing;
    if (duration <= runtime::Duration::zero()) {
        alpha_ = target_;
        if (completion)
            boost::asio::post(runtime::Runtime::current().mainExecutor(), std::move(completion));
        return;
    }
    transition_.begin(duration, [this] { alpha_ = target_; }, std::move(completion));
}

} // namespace nuvlo::platform::headless
