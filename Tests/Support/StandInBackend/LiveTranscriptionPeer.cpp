#include "Support/StandInBackend/LiveTranscriptionPeer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <boost/json/object.hpp>
#include <fmt/format.h>

#include <boost/url/parse_query.hpp>

#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {

namespace {

// The connection's "audio_source" query value; the microphone's when there is none.
std::string audioSourceOf(const std::string& target)
{
    const auto query = target.find('?');
    if (query == std::string::npos)
        return LiveTranscriptionPeer::microphoneSource;
    const auto params = boost::urls::parse_query(std::string_view(target).substr(query + 1));
    if (!params)
        return LiveTranscriptionPeer::microphoneSource;
    for (const auto& param : *params)
        if (param.key == "audio_source" && param.has_value)
            return param.value.decode();
    return LiveTranscriptionPeer::microphoneSource;
}

} // namespace

struct LiveTranscriptionPeer::State {
    mutable std::mutex mutex;
    Policy policy;
    std::map<std::string, Policy> sourcePolicies;
    std::vector<Connection> connections;
    std::map<std::string, std::string> joined;
    // Per connection: where its next audio byte goes in `joined`, and the places named since its
    // last audio frame.
    std::vector<std::optional<std::uint64_t>> positions;
    std::vector<std::vector<double>> announced;

    // A byte position from recording seconds: whole samples of 16 kHz 16-bit audio.
    static std::uint64_t positionOf(double seconds) { return std::uint64_t(std::llround(std::max(0.0, seconds) * 16'000)) * 2; }

    void control(std::size_t index, const std::string& text)
    {
        auto& connection = connections[index];
        connection.texts.push_back(text);
        const auto parsed = json::tryParse(text);
        const auto* object = parsed ? parsed->if_object() : nullptr;
        if (const auto* action = object ? object->if_contains("action") : nullptr; action && *action == "force_terminate")
            connection.terminated = true;
        const auto* type = object ? object->if_contains("type") : nullptr;
        if (!type || !type->is_string())
            return;
        if (*type == "native_stream_timing") {
            if (const auto* offset = object->if_contains("stream_offset_seconds"); offset && offset->is_number()) {
                positions[index] = positionOf(offset->to_number<double>());
                announced[index].push_back(offset->to_number<double>());
            }
        } else if (*type == "native_stream_clock") {
            const auto* elapsed = object->if_contains("elapsed_seconds");
            if (!elapsed || !elapsed->is_number())
                return;
            announced[index].push_back(elapsed->to_number<double>());
            if (positions[index] && positionOf(elapsed->to_number<double>()) != *positions[index])
                ++connection.misplacedMarkers;
        }
    }

    void audio(std::size_t index, const std::string& bytes)
    {
        auto& connection = connections[index];
        auto& joined = this->joined[connection.source];
        connection.audioBytes += bytes.size();
        ++connection.audioFrames;
        connection.frames.push_back({std::exchange(announced[index], {}), bytes});
        connection.audioAfterTerminate += connection.terminated;
        if (!positions[index]) {
            ++connection.audioBeforeTiming;
            positions[index] = joined.size();
        }

        auto position = *positions[index];
        if (!connection.joinedAt) {
            connection.joinedAt = position;
            if (position > joined.size())
                connection.gapBytes = position - joined.size();
        }
        if (position > joined.size())
            joined.resize(position, '\0');
        const auto overlap = std::min<std::uint64_t>(bytes.size(), joined.size() - position);
        for (std::uint64_t offset = 0; offset < overlap; ++offset)
            connection.disagreeingBytes += joined[position + offset] != bytes[offset];
        connection.overlapBytes += overlap;
        joined.append(bytes, overlap);
        positions[index] = position + bytes.size();
    }

    bool acknowledges(const Policy& policy, std::size_t frame) const
    {
        switch (policy.acknowledging) {
        case Acknowledging::perFrame:
            return true;
        case Acknowledging::everyNth:
            return frame % std::max<std::size_t>(policy.n, 1) == 0;
        case Acknowledging::firstN:
            return frame <= policy.n;
        case Acknowledging::never:
            return false;
        }
        return false;
    }
};

LiveTranscriptionPeer::LiveTranscriptionPeer(StandInBackend& backend)
    : LiveTranscriptionPeer(backend, Policy{})
{
}

LiveTranscriptionPeer::LiveTranscriptionPeer(StandInBackend& backend, Policy policy)
    : state_(std::make_shared<State>())
    , backend_(backend)
{
    setPolicy(std::move(policy));
}

void LiveTranscriptionPeer::setPolicy(Policy policy)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->policy = policy;
    }
    WebSocketScript script;
    if (policy.firstMessage)
        script.frames.push_back(ScriptedFrame{false, *policy.firstMessage, policy.firstMessageDelay});
    script.connectionPeer = [weak = std::weak_ptr<State>(state_)](const RecordedRequest& upgrade) {
        auto state = weak.lock();
        std::lock_guard lock(state->mutex);
        const auto index = state->connections.size();
        Connection connection;
        connection.upgrade = upgrade;
        connection.source = audioSourceOf(upgrade.target);
        const auto chosen = state->sourcePolicies.find(connection.source);
        const auto policy = chosen == state->sourcePolicies.end() ? state->policy : chosen->second;
        state->connections.push_back(std::move(connection));
        state->positions.emplace_back();
        state->announced.emplace_back();
        return [weak, policy, index](const RecordedFrame& frame) {
            WebSocketScript::PeerAnswer answer;
            auto state = weak.lock();
            if (!state)
                return answer;
            std::lock_guard lock(state->mutex);
            if (!frame.binary) {
                state->control(index, frame.data);
                return answer;
            }
            state->audio(index, frame.data);
            auto& connection = state->connections[index];
            if (state->acknowledges(policy, connection.audioFrames)) {
                connection.acknowledgements.push_back(connection.audioBytes);
                answer.frames.push_back(ScriptedFrame{
                    false, fmt::format(R"({{"type":"audio_ack","bytes_received":{}}})", connection.audioBytes), {}});
            }
            answer.stopReading = policy.stopReadingAfter && connection.audioFrames >= *policy.stopReadingAfter;
            answer.drop = policy.dropAfter && connection.audioFrames == *policy.dropAfter;
            return answer;
        };
    };
    backend_.scriptWebSocket(path, std::move(script));
}

void LiveTranscriptionPeer::setSourcePolicy(std::string source, Policy policy)
{
    std::lock_guard lock(state_->mutex);
    state_->sourcePolicies[std::move(source)] = std::move(policy);
}

std::vector<LiveTranscriptionPeer::Connection> LiveTranscriptionPeer::connections() const
{
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

std::vector<LiveTranscriptionPeer::Connection> LiveTranscriptionPeer::connections(const std::string& source) const
{
    std::lock_guard lock(state_->mutex);
    std::vector<Connection> matching;
    for (const auto& connection : state_->connections)
        if (connection.source == source)
            matching.push_back(connection);
    return matching;
}

std::size_t LiveTranscriptionPeer::connectionCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->connections.size();
}

std::string LiveTranscriptionPeer::joinedAudio(const std::string& source) const
{
    std::lock_guard lock(state_->mutex);
    const auto joined = state_->joined.find(source);
    return joined == state_->joined.end() ? std::string() : joined->second;
}

} // namespace nuvlo::testing
