#include "Settings/Transcription/TranscriptionApiModelsPayloadBuilder.h"

#include <set>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo {

const std::array<TranscriptionApiModelsPayloadBuilder::CatalogEntry, 3> TranscriptionApiModelsPayloadBuilder::catalog{{
    {"openai-whisper-1", "Whisper (OpenAI API)", "OpenAI's hosted Whisper model -- proven, reliable transcription"},
    {"openai-gpt-4o-transcribe", "GPT-4o Transcribe (OpenAI API)", "GPT-4o-based transcription -- higher accuracy, higher cost"},
    {"openai-gpt-4o-mini-transcribe", "GPT-4o Mini Transcribe (OpenAI API)",
     "Smaller GPT-4o transcription -- good balance of cost and quality"},
}};

boost::json::array TranscriptionApiModelsPayloadBuilder::makeModelSummaries(const std::vector<TranscriptionAPIModelInfo>& enabledModels)
{
    std::set<std::string, std::less<>> enabled;
    for (const auto& model : enabledModels)
        enabled.insert(model.id);
    boost::json::array rows;
    for (const auto& entry : catalog)
        rows.push_back(boost::json::object{{"id", entry.id},
                                           {"displayName", entry.displayName},
                                           {"description", entry.description},
                                           {"enabled", enabled.contains(entry.id)}});
    return rows;
}

} // namespace nuvlo
