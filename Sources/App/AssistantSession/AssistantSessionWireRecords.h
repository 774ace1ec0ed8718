// The writing assistant's records on the wire: the start requests, the lines of its streamed
// answers and the writing-sample exchange. Keys as they stand (snake case); null counts as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AssistantSessionStartRequest {
    std::string imagePath;

    static constexpr auto fields() { return json::fields(json::required("image_path", &AssistantSessionStartRequest::imagePath)); }
};

struct AssistantSessionStartFromTextRequest {
    std::string contextText;

    static constexpr auto fields()
    {
        return json::fields(json::required("context_text", &AssistantSessionStartFromTextRequest::contextText));
    }
};

struct AssistantSessionStartChunk {
    std::string sessionId;
    std::optional<std::string> ocrText;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = AssistantSessionStartChunk;
        return json::fields(json::required("session_id", &T::sessionId), json::optional("ocr_text", &T::ocrText),
                            json::optional("error", &T::error));
    }
};

// Progress of the backend's transcription of a spoken instruction; the session shows the
// message and the fraction. The refinement's form lacks the chunk counts.
struct AssistantTranscriptionProgress {
    std::optional<std::int64_t> completedChunks;
    std::optional<std::int64_t> totalChunks;
    std::optional<std::string> strategy;
    std::optional<double> stageProgress;
    std::optional<double> currentTimeSeconds;
    std::optional<double> audioDurationSeconds;
    std::optional<std::string> message;
    std::optional<double> etaSeconds;
    std::optional<std::int64_t> chunkIndex;
    std::optional<std::int64_t> chunkCount;

    static constexpr auto fields()
    {
        using T = AssistantTranscriptionProgress;
        return json::fields(json::optional("completed_chunks", &T::completedChunks),
                            json::optional("total_chunks", &T::totalChunks), json::optional("strategy", &T::strategy),
                            json::optional("stage_progress", &T::stageProgress),
                            json::optional("current_time_seconds", &T::currentTimeSeconds),
                            json::optional("audio_duration_seconds", &T::audioDurationSeconds),
                            json::optional("message", &T::message), json::optional("eta_seconds", &T::etaSeconds),
                            json::optional("chunk_index", &T::chunkIndex), json::optional("chunk_count", &T::chunkCount));
    }
};

// One line of an instruction's or a refinement's answer. "iteration_count" comes with
// refinements only.
struct AssistantStreamingChunk {
    std::optional<std::string> stage;
    std::optional<std::string> transcription;
    std::optional<std::string> assistantOutputToken;
    std::optional<std::string> assistantOutputPartial;
    std::optional<std::string> assistantOutput;
    std::optional<bool> complete;
    std::optional<AssistantTranscriptionProgress> progress;
    std::optional<double> estimatedDuration;
    std::optional<std::int64_t> iterationCount;
    std::optional<std::string> error;
    std::optional<std::string> pasteDecision;

    static constexpr auto fields()
    {
        using T = AssistantStreamingChunk;
        return json::fields(json::optional("stage", &T::stage), json::optional("transcription", &T::transcription),
                            json::optional("assistant_output_token", &T::assistantOutputToken),
                            json::optional("assistant_output_partial", &T::assistantOutputPartial),
                            json::optional("assistant_output", &T::assistantOutput),
                            json::optional("complete", &T::complete), json::optional("progress", &T::progress),
                            json::optional("estimated_duration", &T::estimatedDuration),
                            json::optional("iteration_count", &T::iterationCount), json::optional("error", &T::error),
                            json::optional("paste_decision", &T::pasteDecision));
    }
};

struct SaveSampleRequest {
    std::string content;

    static constexpr auto fields() { return json::fields(json::required("content", &SaveSampleRequest::content)); }
};

struct SaveSampleResponse {
    std::string status;
    std::optional<std::string> sampleId;
    std::optional<std::string> contextType;
    std::optional<bool> signatureDetected;
    std::optional<bool> contactTracked;
    std::optional<std::string> error;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = SaveSampleResponse;
        return json::fields(json::required("status", &T::status), json::optional("sample_id", &T::sampleId),
                            json::optional("context_type", &T::contextType),
                            json::optional("signature_detected", &T::signatureDetected),
                            json::optional("contact_tracked", &T::contactTracked), json::optional("error", &T::error),
                            json::optional("message", &T::message));
    }
};

} // namespace nuvlo
