#include "Settings/Transcription/CloudTranscriptionIntentParser.h"

namespace nuvlo {

namespace {

bool isMemberText(const boost::json::value& value, const std::set<std::string, std::less<>>& members)
{
    return value.is_string() && members.contains(std::string_view(value.get_string()));
}

} // namespace

const std::set<std::string, std::less<>>& CloudTranscriptionIntentParser::providers()
{
    static const std::set<std::string, std::less<>> members = {"deepgram", "assemblyai"};
    return members;
}

const std::set<std::string, std::less<>>& CloudTranscriptionIntentParser::connections()
{
    static const std::set<std::string, std::less<>> members = {"own_key", "nuvlo_account"};
    return members;
}

std::optional<std::string> CloudTranscriptionIntentParser::provider(const boost::json::value* value)
{
    if (!value || !isMemberText(*value, providers()))
        return std::nullopt;
    return std::string(value->get_string());
}

std::optional<boost::json::object> CloudTranscriptionIntentParser::settingsPatch(const boost::json::value* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    for (const auto& [key, member] : value->get_object()) {
        const bool valid = (key == "enabled" || key == "acknowledge_disclosure") ? member.is_bool()
                           : key == "provider"                                 ? isMemberText(member, providers())
                           : key == "connection"                               ? isMemberText(member, connections())
                                                                               : false;
        if (!valid)
            return std::nullopt;
    }
    return value->get_object();
}

} // namespace nuvlo
