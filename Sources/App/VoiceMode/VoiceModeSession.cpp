#include "App/VoiceMode/VoiceModeSession.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "App/VoiceMode/VoiceAudioFraming.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

namespace {

constexpr std::uint8_t voiceTextFrame = 0;
constexpr std::uint8_t voiceBinaryFrame = 1;

std::string_view voiceKindText(VoiceModeSession::Kind kind)
{
    return kind == VoiceModeSession::Kind::session ? "session" : "enrollment";
}

} // namespace

VoiceModeSession::VoiceModeSession(Kind kind, APIClient& client, std::shared_ptr<runtime::TaskScope> tasks)
    : kind_(kind)
    , client_(client)
    , tasks_(std::move(tasks))
{
}

std::string VoiceModeSession::endpointURL(const std::string& baseURL, Kind kind)
{
    auto parsed = boost::urls::parse_uri(baseURL);
    if (!parsed)
        throw net::NetworkError(net::NetworkFailure::invalidURL, "unsupported URL");
    boost::urls::url url(*parsed);
    url.set_scheme("ws");
    url.set_path("/voice-mode/ws");
    url.remove_query();
    url.params().append({"client", "native"});
    url.params().append({"mode", voiceKindText(kind)});
    return std::string(url.buffer());
}

void VoiceModeSession::connect(VoiceOutputRoute route)
{
    const auto url = endpointURL(client_.baseURL(), kind_);
    const auto request = client_.authorizedRequest(url);
    net::WebSocketOptions options;
    options.headers = request.headers;
    // The conversation may be silent for any length of time: no client time-outs.
    options.connectTimeout = runtime::Duration::zero();
    options.pongTimeout = runtime::Duration::zero();
    task_ = net::WebSocketTask::create(url, std::move(options));
    socketBox_->setTask(task_);
    const auto hello = VoiceClientMessage{VoiceClientMessage::Hello{route}}.encoded();
    tasks_->spawn("voice socket", receiveMessages(weak_from_this(), task_, hello));
}

void VoiceModeSession::send(const VoiceClientMessage& message)
{
    if (isOpen())
        task_->send(net::WebSocketMessage::Kind::text, std::make_shared<const std::string>(message.encoded()));
}

void VoiceModeSession::close()
{
    closeReported_ = true;
    socketBox_->clear();
    auto task = std::exchange(task_, nullptr);
    if (!task)
        return;
    if (open_)
        tasks_->spawn("voice socket close", closeNormally(std::move(task)));
    else
        task->cancel();
}

boost::asio::awaitable<void> VoiceModeSession::closeNormally(std::shared_ptr<net::WebSocketTask> task)
{
    try {
        auto closing = task->close(1000);
        co_await std::move(closing);
    } catch (const std::exception&) {
        task->cancel();
    }
}

boost::asio::awaitable<void> VoiceModeSession::receiveMessages(std::weak_ptr<VoiceModeSession> weak,
                                                             std::shared_ptr<net::WebSocketTask> task, std::string hello)
{
    std::exception_ptr failure;
    try {
        auto opening = task->connect();
        co_await std::move(opening);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    {
        auto self = weak.lock();
        if (!self || self->task_ != task) {
            // Closed while it was opening: the socket goes without a word.
            task->cancel();
            co_return;
        }
        if (!failure) {
            self->open_ = true;
            task->send(net::WebSocketMessage::Kind::text, std::make_shared<const std::string>(std::move(hello)));
        }
    }
    while (!failure) {
        try {
            auto receiving = task->receive();
            auto message = co_await std::move(receiving);
            auto self = weak.lock();
            if (!self)
                co_return;
            self->handleMessage(message.kind == net::WebSocketMessage::Kind::binary ? voiceBinaryFrame : voiceTextFrame,
                                message.data);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }
    auto self = weak.lock();
    if (!self || self->task_ != task)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const net::NetworkError& error) {
        const bool byFrame = error.kind() == net::NetworkFailure::closed || error.kind() == net::NetworkFailure::closedNormally;
        self->reportClose(error.closeCode(), byFrame ? error.closeReason() : std::string(error.what()));
    } catch (const std::exception& error) {
        self->reportClose(0, error.what());
    }
}

void VoiceModeSession::handleMessage(std::uint8_t kindOfFrame, const std::string& data)
{
    if (kindOfFrame == voiceBinaryFrame) {
        if (auto speech = VoiceAudioFraming::speechAudio(data); speech && onAudio)
            onAudio(speech->speechID, speech->pcm);
        return;
    }
    if (auto event = VoiceServerEvent::decode(data); event && onEvent)
        onEvent(*event);
}

void VoiceModeSession::reportClose(int code, const std::string& detail)
{
    if (closeReported_)
        return;
    closeReported_ = true;
    socketBox_->clear();
    task_.reset();
    if (auto handler = onClose)
        handler(code, detail);
}

} // namespace nuvlo
