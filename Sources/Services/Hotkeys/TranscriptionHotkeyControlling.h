// How the hot-key service reaches the dictation widget; the dictation window controller adopts it.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Observable.h"
#include "Services/Hotkeys/TranscriptionHotkeyGestureState.h"

namespace nuvlo {

class TranscriptionWidgetViewModel;

class TranscriptionHotkeyControlling {
public:
    virtual ~TranscriptionHotkeyControlling() = default;

    // The open widget's view model; none without a widget.
    virtual std::shared_ptr<TranscriptionWidgetViewModel> viewModel() const = 0;
    virtual bool isWidgetOpen() const = 0;
    virtual TranscriptionHotkeyGestureState::ControllerState hotkeyRecordingState() const = 0;
    // Whether a dictation records; a subscriber gets the current value first.
    virtual runtime::Observable<bool>& recordingStatePublisher() = 0;
    // Starts dictation, opening the widget when needed.
    virtual boost::asio::awaitable<void> startRecording() = 0;
    // Stops a running recording and hands it to transcription.
    virtual void stopRecording() = 0;
    // Cancels a running or starting recording, discarding the audio.
    virtual boost::asio::awaitable<void> cancelRecording() = 0;
};

} // namespace nuvlo
