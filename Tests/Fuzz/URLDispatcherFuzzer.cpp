#include "Fuzz/URLDispatcherFuzzer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <boost/url/parse.hpp>

#include "App/URLCallbacks/GetURLEventHandler.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/NotificationCenter.h"
#include "Support/LinkPolicy.h"
#include "Support/Logging/DevLogger.h"
#include "Support/LogRedactor.h"

namespace nuvlo::fuzz {

namespace {

// Shorter queries may occur in fixed log text by chance.
constexpr std::size_t checkedQueryLength = 8;

// Whether `query` stands in the program's own bytes, read once on first need. A log line's fixed
// words are there, and the fuzzer learns them from the search for queries in the log (it found
// "andleGetURLEve" in "handleGetURLEvent called"), so such a query in a line is no leak; a path
// that leaked queries would show every other query as well.
bool isProgramText(const std::string& query)
{
    static const std::string image = [] {
        std::ifstream stream("/proc/self/exe", std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }();
    return image.find(query) != std::string::npos;
}

// The link rules only narrow one another: what a stricter rule lets open, a looser one does too.
void checkLinkRules(const std::string& url)
{
    using Rule = LinkPolicy::Rule;
    const auto allows = [&url](Rule rule) { return LinkPolicy::allows(rule, url); };
    const bool secure = allows(Rule::secureWeb);
    if ((secure && !allows(Rule::secureWebOrLoopback)) || (allows(Rule::secureWebOrLoopback) && !allows(Rule::web))
        || (allows(Rule::web) && !allows(Rule::webOrMail)) || (allows(Rule::webAsWritten) && !allows(Rule::webOrMail)))
        std::abort();
    if (secure && !boost::urls::parse_uri(url)->has_authority())
        std::abort();
}

} // namespace

URLDispatcherFuzzer::URLDispatcherFuzzer()
    : dispatcher(env.platform().notifications)
    , logTap(DevLogger::shared().tap([this](const DevLogEntry& entry) { logLines.push_back(entry.text); }))
    , notificationTap(env.platform().notifications->addObserver(
          std::string(URLDispatcher::mcpConnectionCompletedNotification), [](const platform::Notification&) {}))
{
    dispatcher.handOverSignIn = [](AuthTokens) -> boost::asio::awaitable<bool> { co_return true; };
    dispatcher.completeSlackOAuth = [](std::string, std::string) -> boost::asio::awaitable<SlackOAuthCompleteResponse> {
        co_return SlackOAuthCompleteResponse{"ok", std::nullopt, std::nullopt};
    };
}

void URLDispatcherFuzzer::open(const std::vector<std::string>& urls)
{
    for (const auto& url : urls) {
        checkLinkRules(url);
        const auto parsed = boost::urls::parse_uri_reference(url);
        if (!parsed || URLDispatcher::route(url) == URLDispatcher::Route::ignored)
            continue;
        // A query that repeats the rest of the URL shows there, as it may.
        const std::string_view query = parsed->encoded_query();
        if (query.size() >= checkedQueryLength && LogRedactor::url(url).find(query) == std::string::npos)
            queries.emplace_back(query);
    }
    dispatcher.open(urls);
}

void URLDispatcherFuzzer::run(Input input)
{
    if (input.empty())
        return;
    logLines.clear();
    queries.clear();

    platform::AppleEvent event{GetURLEventHandler::eventClass, GetURLEventHandler::eventID, std::nullopt};
    const std::string_view body = text(input.subspan(1));
    if (input[0] % 2 == 0)
        event.directObject = boost::json::value(body);
    else
        event.directObject = json::tryParse(body);
    GetURLEventHandler::handleGetURLEvent(event, [this](const std::vector<std::string>& urls) { open(urls); });
    env.runUntilIdle();

    for (const auto& entry : env.platform().systemLog->entries())
        logLines.push_back(entry.message);
    for (const auto& query : queries)
        for (const auto& line : logLines)
            if (line.find(query) != std::string::npos && !isProgramText(query))
                std::abort();
    env.finishInput();
}

} // namespace nuvlo::fuzz
