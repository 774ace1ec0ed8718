#include "Simulation/CatalogueSteps.h"

#include <atomic>

#include <fmt/format.h>
#include <boost/json/serialize.hpp>

#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Menu.h"
#include "Simulation/Simulation.h"

namespace nuvlo::simulation {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

std::vector<std::shared_ptr<platform::Window>> reachableWindows(SimulatedClient& client)
{
    auto windows = client.platform->windows->windows();
    std::erase_if(windows, [](const auto& window) {
        return window->isClosed() || !(window->isVisible() || window->isMiniaturized());
    });
    return windows;
}


std::string windowName(const platform::Window& window)
{
    return fmt::format("window {} \"{}\"", window.windowNumber(), window.title());
}


std::vector<std::shared_ptr<platform::headless::HeadlessWebView>> reachablePages(SimulatedClient& client)
{
    std::vector<std::shared_ptr<platform::headless::HeadlessWebView>> pages;
    for (const auto& window : reachableWindows(client))
        for (const auto& view : window->webViews())
            if (auto page = std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(view); page && page->url())
                pages.push_back(std::move(page));
    return pages;
}


std::string postToPage(SimulatedClient& client, std::uint32_t argument,
                       const std::function<boost::json::value(const std::string&)>& body, int times)
{
    const auto pages = reachablePages(client);
    if (pages.empty())
        return "no page open";
    const auto& page = pickOf(pages, argument);
    const auto name = SimulatedClient::pageName(*page);
    const auto sent = body(name);
    for (int time = 0; time < times; ++time)
        for (const auto& handler : page->configuration().userContentController->handlerNames(platform::ContentWorld::page))
            page->postScriptMessage(handler, sent, *page->url(), true);
    return fmt::format("page {} posts {}{}", name, boost::json::serialize(sent).substr(0, 160),
                       times > 1 ? fmt::format(" ×{}", times) : "");
}


std::string misbehave(SimulatedClient& client, std::uint32_t argument, const std::string& how,
                      const std::function<ScriptedAnswer(const SimulatedClient::Route&)>& answerFor)
{
    auto routes = client.requestedRoutes();
    std::erase_if(routes, [](const SimulatedClient::Route& route) {
        return route.path.ends_with("/ws") || route.path == "/shutdown" || route.method == "OPTIONS";
    });
    if (routes.empty())
        return "no route asked for";
    const auto& route = pickOf(routes, argument);
    auto answer = answerFor(route);
    if (route.method != "GET" && answer.mode == ScriptedAnswer::Mode::answer && answer.delay > runtime::Duration::zero()) {
        // A late answer is a snapshot taken now: whichever change it answers, the backend keeps nothing of it.
        auto out = std::make_shared<std::atomic<bool>>(true);
        answer.then = [out, then = std::move(answer.then)] {
            out->store(false);
            if (then)
                then();
        };
        client.changes.scriptedResources.insert_or_assign(route.path, std::move(out));
    } else if (route.method != "GET")
        client.changes.scriptedResources.insert_or_assign(route.path, nullptr);
    else if (answer.delay > runtime::Duration::zero())
        client.changes.staleReadResources.insert(route.path);
    client.misbehaveOnce(route.method, route.path, std::move(answer));
    return fmt::format("the next {} {} {}", route.method, route.path, how);
}



std::shared_ptr<platform::headless::HeadlessWebView> pageOf(SimulatedClient& client, std::string_view folder,
                                                            std::string_view menuItem)
{
    const auto find = [&] {
        for (auto& page : reachablePages(client))
            if (SimulatedClient::pageName(*page).starts_with(folder))
                return page;
        return std::shared_ptr<platform::headless::HeadlessWebView>();
    };
    if (auto page = find())
        return page;
    const auto& manager = client.delegate->statusBarManager;
    if (!manager || !manager->statusBarItem.statusMenu)
        return nullptr;
    for (const auto& item : manager->statusBarItem.statusMenu->items())
        // A title may carry its hot key's hint after the name.
        if (item.title.starts_with(menuItem) && item.isEnabled && item.action) {
            const auto action = item.action;
            action();
            client.advance(100ms);
            break;
        }
    return find();
}


void postFromPage(platform::headless::HeadlessWebView& page, const boost::json::object& body)
{
    for (const auto& handler : page.configuration().userContentController->handlerNames(platform::ContentWorld::page))
        page.postScriptMessage(handler, body, *page.url(), true);
}

void noteBreakMidStep(SimulatedClient& client, std::string_view rule)
{
    for (const auto& invariant : invariants())
        if (invariant.name == rule)
            if (auto message = invariant.violation(client))
                client.changes.brokenMidStep.try_emplace(std::string(rule), "in the middle of the step: " + *message);
}

} // namespace nuvlo::simulation
