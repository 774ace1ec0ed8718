#include "App/VoiceMode/VoiceLevelMeter.h"

namespace nuvlo {

void VoiceLevelMeter::setHandler(Handler handler)
{
    std::lock_guard guard(lock_);
    handler_ = std::move(handler);
    lastEmitNanoseconds_.reset();
}

void VoiceLevelMeter::update(float level, std::uint64_t nowNanoseconds)
{
    Handler handler;
    {
        std::lock_guard guard(lock_);
        const bool due = !lastEmitNanoseconds_ || nowNanoseconds - *lastEmitNanoseconds_ >= reportIntervalNanoseconds
                         || (level == 0 && lastEmittedLevel_ != 0);
        if (!due || !handler_)
            return;
        lastEmitNanoseconds_ = nowNanoseconds;
        lastEmittedLevel_ = level;
        handler = handler_;
    }
    handler(level);
}

} // namespace nuvlo
