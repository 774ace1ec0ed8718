// Hands microphone frames from the capture thread to whoever sends them. Any thread; the
// handler runs after the lock is released, so it may replace itself.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace nuvlo {

class VoiceFrameSink {
public:
    using Handler = std::function<void(std::string frame)>;

    // None detaches.
    void setHandler(Handler handler)
    {
        std::lock_guard guard(lock_);
        handler_ = std::move(handler);
    }

    // Dropped when no handler is set.
    void deliver(std::string frame)
    {
        Handler handler;
        {
            std::lock_guard guard(lock_);
            handler = handler_;
        }
        if (handler)
            handler(std::move(frame));
    }

private:
    std::mutex lock_;
    Handler handler_;
};

} // namespace nuvlo
