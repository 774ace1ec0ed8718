#include "Platform/WebView.h"

namespace nuvlo::platform {

void UserContentController::addUserScript(UserScript script) { scripts_.push_back(std::move(script)); }

void UserContentController::addScriptMessageHandler(const std::string& name, ScriptMessageHandler handler,
                                                    ContentWorld world)
{
    add(name, world, {std::move(handler), {}});
}

void UserContentController::addScriptMessageHandlerWithReply(const std::string& name,
                                                             ScriptMessageReplyHandler handler, ContentWorld world)
{
    add(name, world, {{}, std::move(handler)});
}

void UserContentController::add(const std::string& name, ContentWorld world, Handlers handlers)
{
    if (!handlers_.emplace(Key(name, world), std::move(handlers)).second)
        throw std::invalid_argument("script message handler already registered: " + name);
}

void UserContentController::removeScriptMessageHandler(const std::string& name, ContentWorld world)
{
    handlers_.erase(Key(name, world));
}

const UserContentController::Handlers* UserContentController::handler(const std::string& name,
                                                                      ContentWorld world) const
{
    auto found = handlers_.find(Key(name, world));
    return found == handlers_.end() ? nullptr : &found->second;
}

std::vector<std::string> UserContentController::handlerNames(ContentWorld world) const
{
    std::vector<std::string> names;
    for (const auto& [key, handlers] : handlers_)
        if (key.second == world)
            names.push_back(key.first);
    return names;
}

} // namespace nuvlo::platform
