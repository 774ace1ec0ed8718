#include "Services/EventSocket/NativeCommandParser.h"

#include <algorithm>
#include <map>

namespace nuvlo {

namespace {

constexpr std::size_t maxTaskIdCharacters = 80;

NativeCommandFailure failure(std::string message) { return {std::move(message)}; }

bool isASCIIAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The first parameter other than `allowed`, in the map's order.
std::optional<std::string> unexpectedKey(const boost::json::object& params, std::string_view allowed)
{
    for (const auto& entry : params)
        if (entry.key() != allowed)
            return std::string(entry.key());
    return std::nullopt;
}

NativeCommandParser::Result parseOpenSettings(const boost::json::object& params)
{
    if (auto key = unexpectedKey(params, "tab"))
        return failure("open_settings does not take " + *key + ".");
    const auto* tab = params.if_contains("tab");
    if (!tab)
        return NativeCommandPlan::openSettings(std::nullopt);
    if (tab->is_string() && NativeCommandParser::settingsTabs().contains(std::string_view(tab->get_string())))
        return NativeCommandPlan::openSettings(std::string(tab->get_string()));
    return failure("That is not a Settings tab.");
}

NativeCommandParser::Result parseOpenTask(const boost::json::object& params)
{
    if (auto key = unexpectedKey(params, "task_id"))
        return failure("open_task does not take " + *key + ".");
    const auto* id = params.if_contains("task_id");
    if (id && id->is_string() && NativeCommandParser::isSafeTaskId(id->get_string()))
        return NativeCommandPlan::openTask(std::string(id->get_string()));
    return failure("open_task needs the id of a task.");
}

using VerbParser = NativeCommandParser::Result (*)(const boost::json::object& params);

const std::map<std::string, VerbParser, std::less<>>& verbParsers()
{
    static const std::map<std::string, VerbParser, std::less<>> parsers{{"open_settings", parseOpenSettings},
                                                                        {"open_task", parseOpenTask}};
    return parsers;
}

} // namespace

NativeCommandParser::Result NativeCommandParser::parse(const boost::json::object& message)
{
    const auto* verb = message.if_contains("verb");
    if (!verb || !verb->is_string())
        return failure("The command had no verb.");
    static const boost::json::object noParams;
    const auto* params = message.if_contains("params");
    const auto& parameters = params && params->is_object() ? params->get_object() : noParams;
    const std::string_view name = verb->get_string();
    if (const auto found = verbParsers().find(name); found != verbParsers().end())
        return found->second(parameters);
    return failure("The app does not run a command named " + std::string(name) + ".");
}

std::vector<std::string> NativeCommandParser::verbs()
{
    std::vector<std::string> names;
    for (const auto& [verb, parser] : verbParsers())
        names.push_back(verb);
    return names;
}

bool NativeCommandParser::isSafeTaskId(std::string_view taskId)
{
    // Every accepted character is one ASCII byte, so counting bytes counts the characters of any id that passes.
    if (taskId.empty() || taskId.size() > maxTaskIdCharacters || !isASCIIAlphanumeric(taskId.front()))
        return false;
    return std::all_of(taskId.begin(), taskId.end(), [](char c) { return isASCIIAlphanumeric(c) || c == '_' || c == '-'; });
}

const std::set<std::string, std::less<>>& NativeCommandParser::settingsTabs()
{
    static const std::set<std::string, std::less<>> tabs{
        "home",      "hotkeys",  "profile",     "memory-intelligence", "writing-examples", "models",  "reasoning",
        "transcription", "meetings", "capture", "connections",         "permissions",      "account", "appearance"};
    return tabs;
}

} // namespace nuvlo
