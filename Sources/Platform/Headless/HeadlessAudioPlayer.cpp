#include "Platform/Headless/HeadlessAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <sndfile.h>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

namespace {

// The bytes behind libsndfile's virtual reads.
struct PlayerBytes {
    const std::string& bytes;
    sf_count_t position = 0;

    static PlayerBytes& of(void* user) { return *static_cast<PlayerBytes*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(of(user).bytes.size()); }
    static sf_count_t tell(void* user) { return of(user).position; }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }

    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto& source = of(user);
        const sf_count_t base = whence == SEEK_CUR ? source.position : whence == SEEK_END ? length(user) : 0;
        if (base + offset < 0 || base + offset > length(user))
            return -1;
        source.position = base + offset;
        return source.position;
    }

    static sf_count_t read(void* into, sf_count_t count, void* user)
    {
        auto& source = of(user);
        const auto available = std::max<sf_count_t>(0, length(user) - source.position);
        const auto taken = std::min(count, available);
        std::memcpy(into, source.bytes.data() + source.position, std::size_t(taken));
        source.position += taken;
        return taken;
    }
};

double secondsOf(runtime::Duration duration) { return std::chrono::duration<double>(duration).count(); }

} // namespace

HeadlessAudioPlayer::HeadlessAudioPlayer(std::string bytes, bool refusesPlay)
    : bytes_(std::move(bytes))
    , refusesPlay_(refusesPlay)
{
    PlayerBytes source{bytes_};
    SF_VIRTUAL_IO io{&PlayerBytes::length, &PlayerBytes::seek, &PlayerBytes::read, &PlayerBytes::write, &PlayerBytes::tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &source);
    if (!file)
        throw std::runtime_error(sf_strerror(nullptr));
    sf_close(file);
    if (info.samplerate <= 0)
        throw std::runtime_error("The audio has no sample rate.");
    duration_ = double(info.frames) / double(info.samplerate);
}

HeadlessAudioPlayer::~HeadlessAudioPlayer() { cancelFinish(); }

void HeadlessAudioPlayer::prepareToPlay() { prepared_ = true; }

bool HeadlessAudioPlayer::play()
{
    if (refusesPlay_)
        return false;
    if (playing_)
        return true;
    prepared_ = true;
    if (position_ >= duration_)
        position_ = 0;
    playing_ = true;
    positionTakenAt_ = runtime::Runtime::current().clock().now();
    scheduleFinish();
    return true;
}

void HeadlessAudioPlayer::stop()
{
    position_ = currentTime();
    playing_ = false;
    cancelFinish();
}

bool HeadlessAudioPlayer::isPlaying() const { return playing_; }

double HeadlessAudioPlayer::duration() const { return duration_; }

double HeadlessAudioPlayer::currentTime() const
{
    if (!playing_)
        return position_;
    const auto elapsed = secondsOf(runtime::Runtime::current().clock().now() - positionTakenAt_);
    return std::min(position_ + elapsed, duration_);
}

void HeadlessAudioPlayer::setCurrentTime(double seconds)
{
    position_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, duration_) : 0.0;
    positionTakenAt_ = runtime::Runtime::current().clock().now();
    if (playing_)
        scheduleFinish();
}

void HeadlessAudioPlayer::setFinishedHandler(std::function<void(bool)> handler) { finished_ = std::move(handler); }

void HeadlessAudioPlayer::scheduleFinish()
{
    cancelFinish();
    auto& runtime = runtime::Runtime::current();
    const auto remaining = std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(duration_ - position_));
    finishWait_ = std::make_shared<boost::asio::cancellation_signal>();
    auto slot = finishWait_->slot();
    runtime.clock().asyncWaitUntil(
        runtime::deadlineAfter(positionTakenAt_, remaining), runtime.mainExecutor(),
        boost::asio::bind_cancellation_slot(slot, [weak = weak_from_this(), signal = finishWait_](boost::system::error_code error) {
            auto self = weak.lock();
            if (error || !self || self->finishWait_ != signal)
                return;
            self->finishWait_.reset();
            self->position_ = self->duration_;
            self->playing_ = false;
            if (auto finished = self->finished_)
                finished(true);
        }));
}

void HeadlessAudioPlayer::cancelFinish()
{
    if (auto wait = std::exchange(finishWait_, nullptr))
        wait->emit(boost::asio::cancellation_type::all);
}

std::shared_ptr<audio::AudioPlayer> HeadlessAudioPlayerFactory::makePlayer(std::string bytes)
{
    std::lock_guard lock(mutex_);
    auto player = std::make_shared<HeadlessAudioPlayer>(std::move(bytes), refusesPlay_);
    players_.push_back(player);
    return player;
}

void HeadlessAudioPlayerFactory::setRefusesPlay(bool refuses)
{
    std::lock_guard lock(mutex_);
    refusesPlay_ = refuses;
}

std::vector<std::shared_ptr<HeadlessAudioPlayer>> HeadlessAudioPlayerFactory::players() const
{
    std::lock_guard lock(mutex_);
    return players_;
}

} // namespace nuvlo::platform::headless
