#include "App/Meeting/Recorder/SystemAudioChunkSender.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::meeting {

static_assert(std::endian::native == std::endian::little, "audio bytes are little-endian");

namespace {

// Four samples at a time in the compiler's vector types: written as scalar code, the clamp and
// the finiteness test stay branches under the default floating-point model, at three times the cost.
using SampleFloats = float __attribute__((vector_size(16)));
using SampleWords = std::int32_t __attribute__((vector_size(16)));
using SampleHalves = std::int16_t __attribute__((vector_size(8)));
constexpr std::size_t sampleLanes = sizeof(SampleFloats) / sizeof(float);

void convertSampleLanes(const char* float32, char* int16)
{
    SampleFloats samples;
    SampleWords bits;
    std::memcpy(&samples, float32, sizeof samples);
    std::memcpy(&bits, float32, sizeof bits);
    const SampleFloats zero{};
    const SampleFloats one = zero + 1.0f;
    SampleFloats value = (bits & 0x7f800000) != 0x7f800000 ? samples : zero;
    value = value < -one ? -one : value;
    value = value > one ? one : value;
    const SampleHalves converted = __builtin_convertvector(__builtin_convertvector(value * 32767.0f, SampleWords), SampleHalves);
    std::memcpy(int16, &converted, sizeof converted);
}

} // namespace

struct SystemAudioChunkSender::Strand {
    boost::asio::strand<boost::asio::any_io_executor> strand;
};

std::shared_ptr<SystemAudioChunkSender> SystemAudioChunkSender::make(RecordingClock& clock, Events events,
                                                                     audio::SecondsClock uptime)
{
    return std::shared_ptr<SystemAudioChunkSender>(new SystemAudioChunkSender(clock, std::move(events), std::move(uptime)));
}

SystemAudioChunkSender::SystemAudioChunkSender(RecordingClock& clock, Events events, audio::SecondsClock uptime)
    : retention_(OutboundAudioRetention::defaultMaxBytes, uptime)
    , clock_(clock)
    , events_(std::move(events))
    , uptime_(audio::secondsClockOrRuntime(std::move(uptime)))
    , strand_(std::make_unique<Strand>(Strand{boost::asio::make_strand(runtime::Runtime::current().backgroundExecutor())}))
{
}

SystemAudioChunkSender::~SystemAudioChunkSender() = default;

void SystemAudioChunkSender::submit(std::shared_ptr<const std::string> floatAudio, double endElapsed)
{
    if (!floatAudio)
        return;
    double clockElapsed = 0;
    {
        std::lock_guard lock(stateLock_);
        clockElapsed = stoppedElapsed_ ? *stoppedElapsed_ : clock_.elapsedSeconds();
    }
    boost::asio::post(strand_->strand, [self = shared_from_this(), floatAudio = std::move(floatAudio),
                                        end = std::min(endElapsed, clockElapsed)] {
        self->process(*floatAudio, end);
    });
}

double SystemAudioChunkSender::placedEnd(const std::string& floatAudio, double endElapsed)
{
    const double seconds = double(floatAudio.size() / 4 * 2) / OutboundAudioRetention::bytesPerSecond;
    if (seconds <= 0)
        return endElapsed;
    return timeline_.place(endElapsed - seconds, seconds) + seconds;
}

void SystemAudioChunkSender::recordingStopped()
{
    const double elapsed = clock_.elapsedSeconds();
    std::lock_guard lock(stateLock_);
    stoppedElapsed_ = elapsed;
}

void SystemAudioChunkSender::whenIdle(std::function<void()> handler)
{
    boost::asio::post(strand_->strand, [self = shared_from_this(), handler = std::move(handler)] { handler(); });
}

void SystemAudioChunkSender::process(const std::string& floatAudio, double capturedEnd)
{
    // A block is dropped whole, before it is placed: what is dropped takes no place, so the next
    // block kept goes where the clock stood.
    if (const auto gate = this->gate(); !gate.isRecording || gate.isCapturePaused)
        return;
    const double endElapsed = placedEnd(floatAudio, capturedEnd);
    // Each chunk is converted straight from its floats; a chunk not sent is not converted.
    const std::string_view floats(floatAudio.data(), floatAudio.size() / 4 * 4);
    const std::size_t pcmBytes = floats.size() / 2;
    for (std::size_t offset = 0; offset < pcmBytes; offset += chunkBytes) {
        const auto gate = this->gate();
        const double start = std::max(0.0, endElapsed - double(pcmBytes - offset) / OutboundAudioRetention::bytesPerSecond);
        auto chunk = std::make_shared<const std::string>(int16Samples(floats.substr(offset * 2, chunkBytes * 2)));
        const auto maySend = [this] {
            std::lock_guard lock(stateLock_);
            return gate_.isRecording && !gate_.isReconnectInFlight && !gate_.isCapturePaused && gate_.isStreamTimingReady
                   && gate_.transport;
        };
        const auto send = [this](const OutboundAudioRetention::Chunk& retained) {
            std::shared_ptr<SystemAudioChunkTransport> transport;
            {
                std::lock_guard lock(stateLock_);
                transport = gate_.transport;
            }
            if (transport)
                sendChunk(retained, transport);
        };
        retention_.submit(std::move(chunk), start, maySend, send);
        if (gate.isReconnectInFlight || !gate.isStreamTimingReady || gate.transport)
            continue;
        bool report = false;
        {
            std::lock_guard lock(stateLock_);
            report = claimReport(lastSocketMissingReport_);
        }
        if (report && events_.socketMissing)
            events_.socketMissing();
    }
}

OutboundAudioRetention::ReplayResult SystemAudioChunkSender::replayRetainedAudio(
    const std::function<void(std::optional<double>)>& timing, const std::shared_ptr<SystemAudioChunkTransport>& transport)
{
    const auto send = [this, &transport](const OutboundAudioRetention::Chunk& chunk) {
        if (transport)
            sendChunk(chunk, transport);
    };
    const auto goLive = [] {};
    return retention_.replay(timing, send, goLive);
}

void SystemAudioChunkSender::sendChunk(const OutboundAudioRetention::Chunk& chunk,
                                       const std::shared_ptr<SystemAudioChunkTransport>& transport)
{
    const auto announcement =
        marker_.claim(chunk.startElapsed, double(chunk.data->size()) / OutboundAudioRetention::bytesPerSecond);
    const double place = std::max(0.0, chunk.startElapsed);
    if (announcement == StreamClockMarker::Announcement::timingAndClock)
        transport->sendMarker(LiveSocketMessages::streamTiming(place));
    if (announcement != StreamClockMarker::Announcement::none)
        transport->sendMarker(LiveSocketMessages::streamClock(place));
    transport->sendChunk(chunk.data, [weak = weak_from_this()](std::exception_ptr failure) {
        if (auto self = weak.lock())
            self->handleSendResult(std::move(failure));
    });
}

void SystemAudioChunkSender::handleSendResult(std::exception_ptr failure)
{
    if (!failure)
        return;
    bool report = false;
    {
        std::lock_guard lock(stateLock_);
        report = claimReport(lastSendFailedReport_);
    }
    if (report && events_.sendFailed)
        events_.sendFailed(runtime::describeFailure(failure, "unknown error"));
}

bool SystemAudioChunkSender::claimReport(std::optional<double>& last)
{
    const double now = uptime_();
    if (last && now - *last < reportIntervalSeconds)
        return false;
    last = now;
    return true;
}

std::string SystemAudioChunkSender::int16Samples(std::string_view float32)
{
    const std::size_t count = float32.size() / 4;
    std::string result(count * 2, '\0');
    std::size_t index = 0;
    for (; index + sampleLanes <= count; index += sampleLanes)
        convertSampleLanes(float32.data() + index * 4, result.data() + index * 2);
    if (index < count) {
        // The last few go through the same lanes, padded.
        char floats[sizeof(SampleFloats)] = {};
        char halves[sizeof(SampleHalves)];
        std::memcpy(floats, float32.data() + index * 4, (count - index) * 4);
        convertSampleLanes(floats, halves);
        std::memcpy(result.data() + index * 2, halves, (count - index) * 2);
    }
    return result;
}

} // namespace nuvlo::meeting
