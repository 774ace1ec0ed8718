#include "Platform/Headless/HeadlessMicrophonePermission.h"

namespace nuvlo::platform::headless {

using audio::MicrophoneAuthorization;

MicrophoneAuthorization HeadlessMicrophonePermission::status() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

void HeadlessMicrophonePermission::requestAccess(std::function<void(bool granted)> completion)
{
    std::lock_guard lock(mutex_);
    ++requests_;
    pending_.push_back(std::move(completion));
}

void HeadlessMicrophonePermission::setStatus(MicrophoneAuthorization status)
{
    std::lock_guard lock(mutex_);
    status_ = status;
}

void HeadlessMicrophonePermission::answer(bool granted)
{
    std::vector<std::function<void(bool)>> answered;
    {
        std::lock_guard lock(mutex_);
        status_ = granted ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
        answered.swap(pending_);
    }
    for (auto& completion : answered)
        completion(granted);
}

int HeadlessMicrophonePermission::requestCount() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int HeadlessMicrophonePermission::pendingRequestCount() const
{
    std::lock_guard lock(mutex_);
    return int(pending_.size());
}

} // namespace nuvlo::platform::headless
