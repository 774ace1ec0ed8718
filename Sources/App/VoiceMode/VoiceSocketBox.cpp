#include "App/VoiceMode/VoiceSocketBox.h"

#include "Platform/Network/WebSocketTask.h"

namespace nuvlo {

void VoiceSocketBox::setTask(std::shared_ptr<net::WebSocketTask> task)
{
    std::lock_guard guard(lock_);
    task_ = std::move(task);
}

void VoiceSocketBox::clear()
{
    std::lock_guard guard(lock_);
    task_.reset();
    audioEnabled_ = false;
}

void VoiceSocketBox::setAudioEnabled(bool enabled)
{
    std::lock_guard guard(lock_);
    audioEnabled_ = enabled;
}

bool VoiceSocketBox::audioEnabled() const
{
    std::lock_guard guard(lock_);
    return audioEnabled_;
}

int VoiceSocketBox::inFlight() const
{
    std::lock_guard guard(lock_);
    return inFlight_;
}

void VoiceSocketBox::sendAudio(std::string frame)
{
    // Queued under the lock (the send only queues): once audio is turned off, no frame that passed
    // the check can reach the socket behind what the stop sends next.
    std::lock_guard guard(lock_);
    if (!audioEnabled_ || inFlight_ >= maxInFlight || !task_)
        return;
    ++inFlight_;
    // The completion holds the box weakly: a finished session's box may go while sends are pending.
    std::weak_ptr<VoiceSocketBox> weak = weak_from_this();
    task_->send(net::WebSocketMessage::Kind::binary, std::make_shared<const std::string>(std::move(frame)),
                [weak](std::exception_ptr) {
                    if (auto box = weak.lock()) {
                        std::lock_guard guard(box->lock_);
                        --box->inFlight_;
                    }
                });
}

} // namespace nuvlo
