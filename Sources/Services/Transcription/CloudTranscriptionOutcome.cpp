#include "Services/Transcription/CloudTranscriptionOutcome.h"

#include <fmt/format.h>

#include "Platform/JSON/JSONParser.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

CloudTranscriptionOutcome::CloudTranscriptionOutcome(std::variant<boost::json::object, std::string> value)
    : value_(std::move(value))
{
}

CloudTranscriptionOutcome CloudTranscriptionOutcome::success(boost::json::object object)
{
    return CloudTranscriptionOutcome(std::move(object));
}

CloudTranscriptionOutcome CloudTranscriptionOutcome::failure(std::string message)
{
    return CloudTranscriptionOutcome(std::move(message));
}

CloudTranscriptionOutcome CloudTranscriptionOutcome::decode(int statusCode, std::string_view data)
{
    auto parsed = json::tryParse(data);
    auto* object = parsed ? parsed->if_object() : nullptr;
    if (statusCode >= 200 && statusCode <= 299)
        return object ? success(std::move(*object)) : failure("Nuvlo returned a response that could not be read.");
    if (object) {
        const auto* detail = object->if_contains("detail");
        if (detail && detail->is_string() && !detail->get_string().empty())
            return failure(LogRedactor::text(detail->get_string()));
    }
    if (statusCode == 422)
        return failure("Nuvlo did not accept that value. Check it and try again.");
    return failure(fmt::format("The cloud transcription request failed (status {}).", statusCode));
}

} // namespace nuvlo
