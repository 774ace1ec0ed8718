#include "App/Meeting/Recorder/OutboundAudioRetention.h"

#include <algorithm>
#include <limits>

#include <boost/json/object.hpp>

#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::meeting {

OutboundAudioRetention::OutboundAudioRetention(std::size_t maxBytes, audio::SecondsClock uptime)
    : maxBytes_(maxBytes)
    , uptime_(audio::secondsClockOrRuntime(std::move(uptime)))
{
}

void OutboundAudioRetention::evictIfOverLimit()
{
    const bool unconfirmed = hasHadConnection_ && !confirmationSeen_;
    const auto limit = unconfirmed ? std::min(maxBytes_, unconfirmedMaxBytes) : maxBytes_;
    auto first = chunks_.begin();
    while (retainedBytes_ > limit && first != chunks_.end()) {
        retainedBytes_ -= first->data->size();
        discardedBytes_ += first->data->size();
        ++first;
    }
    chunks_.erase(chunks_.begin(), first);
}

void OutboundAudioRetention::submit(std::shared_ptr<const std::string> data, double startElapsed,
                                    const std::function<bool()>& canSend, const Send& send)
{
    if (!data || data->empty())
        return;
    std::lock_guard lock(mutex_);
    const Chunk chunk{startElapsed, std::move(data), totalAppended_};
    chunks_.push_back(chunk);
    retainedBytes_ += chunk.data->size();
    totalAppended_ += chunk.data->size();
    evictIfOverLimit();
    if (isLive_ && canSend()) {
        send(chunk);
        sentThrough_ = chunk.end();
        if (!awaitingSince_)
            awaitingSince_ = uptime_();
        return;
    }
    isLive_ = false;
    awaitingSince_.reset();
}

void OutboundAudioRetention::acknowledge(std::uint64_t connectionBytes)
{
    std::lock_guard lock(mutex_);
    confirmationSeen_ = true;
    const auto position = std::min(connectionBase_ + connectionBytes, sentThrough_);
    auto first = chunks_.begin();
    while (first != chunks_.end() && first->end() <= position) {
        retainedBytes_ -= first->data->size();
        ++first;
    }
    chunks_.erase(chunks_.begin(), first);
    if (!chunks_.empty() && chunks_.front().absoluteStart < sentThrough_)
        awaitingSince_ = uptime_();
    else
        awaitingSince_.reset();
}

OutboundAudioRetention::ReplayResult OutboundAudioRetention::replay(const std::function<void(std::optional<double>)>& timing,
                                                                    const Send& send, const std::function<void()>& goLive)
{
    std::lock_guard lock(mutex_);
    ReplayResult result;
    if (hasHadConnection_ && !confirmationSeen_ && !chunks_.empty()) {
        chunks_.clear();
        retainedBytes_ = 0;
        result.droppedUnconfirmed = true;
    }
    connectionBase_ = chunks_.empty() ? totalAppended_ : chunks_.front().absoluteStart;
    sentThrough_ = connectionBase_;
    hasHadConnection_ = true;
    confirmationSeen_ = false;
    timing(chunks_.empty() ? std::nullopt : std::optional(chunks_.front().startElapsed));
    for (const auto& chunk : chunks_) {
        send(chunk);
        sentThrough_ = chunk.end();
        ++result.replayedChunks;
        result.replayedBytes += chunk.data->size();
    }
    isLive_ = true;
    if (chunks_.empty())
        awaitingSince_.reset();
    else
        awaitingSince_ = uptime_();
    goLive();
    result.discardedBytes = discardedBytes_;
    return result;
}

void OutboundAudioRetention::reset()
{
    std::lock_guard lock(mutex_);
    chunks_.clear();
    retainedBytes_ = 0;
    totalAppended_ = 0;
    connectionBase_ = 0;
    sentThrough_ = 0;
    discardedBytes_ = 0;
    isLive_ = false;
    hasHadConnection_ = false;
    confirmationSeen_ = false;
    awaitingSince_.reset();
}

std::optional<std::uint64_t> OutboundAudioRetention::acknowledgedBytes(std::string_view message)
{
    if (message.find("\"audio_ack\"") == std::string_view::npos)
        return std::nullopt;
    const auto parsed = json::tryParse(message);
    const auto* object = parsed ? parsed->if_object() : nullptr;
    if (!object)
        return std::nullopt;
    const auto* type = object->if_contains("type");
    if (!type || !type->is_string() || type->get_string() != "audio_ack")
        return std::nullopt;
    const auto* count = object->if_contains("bytes_received");
    if (!count || !count->is_number())
        return std::nullopt;
    if (const auto bytes = json::integerValue<std::uint64_t>(*count, json::Fraction::truncated))
        return bytes;
    // Beyond the count's range: everything is acknowledged.
    return count->to_number<double>() > 0 ? std::optional(std::numeric_limits<std::uint64_t>::max()) : std::nullopt;
}

std::optional<double> OutboundAudioRetention::acknowledgementWaitSeconds() const
{
    std::lock_guard lock(mutex_);
    if (!isLive_ || !confirmationSeen_ || !awaitingSince_)
        return std::nullopt;
    return uptime_() - *awaitingSince_;
}

std::size_t OutboundAudioRetention::retainedBytes() const
{
    std::lock_guard lock(mutex_);
    return retainedBytes_;
}

bool OutboundAudioRetention::isLive() const
{
    std::lock_guard lock(mutex_);
    return isLive_;
}

} // namespace nuvlo::meeting
