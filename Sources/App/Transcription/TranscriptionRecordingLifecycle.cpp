#include "App/Transcription/TranscriptionRecordingLifecycle.h"

namespace nuvlo {

std::string_view toString(TranscriptionRecordingLifecycle lifecycle)
{
    switch (lifecycle) {
    case TranscriptionRecordingLifecycle::idle:
        return "idle";
    case TranscriptionRecordingLifecycle::starting:
        return "starting";
    case TranscriptionRecordingLifecycle::recording:
        return "recording";
    case TranscriptionRecordingLifecycle::processing:
        return "processing";
    case TranscriptionRecordingLifecycle::failed:
        return "failed";
    }
    return "idle";
}

} // namespace nuvlo
