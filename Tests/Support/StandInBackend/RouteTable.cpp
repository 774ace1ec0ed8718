#include "Support/StandInBackend/RouteTable.h"

#include <algorithm>
#include <map>

#include <boost/url/pct_string_view.hpp>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

namespace {

bool isTemplate(std::string_view path) { return path.find('{') != std::string_view::npos; }

std::vector<std::string_view> segments(std::string_view path)
{
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= path.size();) {
        const auto slash = std::min(path.find('/', start), path.size());
        pieces.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return pieces;
}

std::string decoded(std::string_view segment)
{
    const auto text = boost::urls::make_pct_string_view(segment);
    return text ? text->decode() : std::string(segment);
}

// The parameters when `path` fits `pattern`: equal segments, and "{name}" for any non-empty one.
std::optional<std::map<std::string, std::string>> fit(std::string_view pattern, std::string_view path)
{
    if (!isTemplate(pattern))
        return pattern == path ? std::optional(std::map<std::string, std::string>()) : std::nullopt;
    const auto wanted = segments(pattern);
    const auto given = segments(path);
    if (wanted.size() != given.size())
        return std::nullopt;
    std::map<std::string, std::string> parameters;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto piece = wanted[i];
        if (piece.size() > 2 && piece.front() == '{' && piece.back() == '}') {
            if (given[i].empty())
                return std::nullopt;
            parameters[std::string(piece.substr(1, piece.size() - 2))] = decoded(given[i]);
        } else if (piece != given[i]) {
            return std::nullopt;
        }
    }
    return parameters;
}

} // namespace

void RouteTable::add(Route route)
{
    std::erase_if(routes_, [&](const Route& old) { return old.method == route.method && old.path == route.path; });
    routes_.push_back(std::move(route));
}

void RouteTable::script(std::string method, std::string path, std::vector<ScriptedAnswer> answers)
{
    add({std::move(method), std::move(path), std::deque<ScriptedAnswer>(answers.begin(), answers.end()), {}});
}

void RouteTable::scriptOnce(std::string method, std::string path, std::vector<ScriptedAnswer> answers)
{
    add({std::move(method), std::move(path), std::deque<ScriptedAnswer>(answers.begin(), answers.end()), {}, true});
}

void RouteTable::handle(std::string method, std::string path, Handler handler)
{
    add({std::move(method), std::move(path), {}, std::move(handler)});
}

void RouteTable::allowCrossOrigin(std::string path, std::vector<std::string> origins)
{
    crossOrigins_.push_back({std::move(path), std::move(origins)});
}

std::optional<RouteTable::Match> RouteTable::find(RecordedRequest& request)
{
    if (auto answer = preflight(request))
        return Match{std::move(answer), {}};
    // Plain paths first, then templates, each in the order scripted; a method before "any".
    for (const bool templates : {false, true}) {
        for (const bool anyMethod : {false, true}) {
            for (auto found = routes_.begin(); found != routes_.end(); ++found) {
                auto& route = *found;
                if (isTemplate(route.path) != templates || route.method.empty() != anyMethod
                    || (!anyMethod && route.method != request.method))
                    continue;
                auto parameters = fit(route.path, request.path);
                if (!parameters)
                    continue;
                request.parameters = std::move(*parameters);
                if (route.handler)
                    return Match{std::nullopt, route.handler};
                ScriptedAnswer answer = route.answers.front();
                if (route.answers.size() > 1 || route.once)
                    route.answers.pop_front();
                if (route.answers.empty())
                    routes_.erase(found);
                return Match{std::move(answer), {}};
            }
        }
    }
    return std::nullopt;
}

const RouteTable::CrossOrigin* RouteTable::crossOriginFor(const RecordedRequest& request) const
{
    const auto origin = request.headers.get("Origin");
    if (!origin)
        return nullptr;
    for (const auto& rule : crossOrigins_)
        if (fit(rule.path, request.path)
            && std::find(rule.origins.begin(), rule.origins.end(), *origin) != rule.origins.end())
            return &rule;
    return nullptr;
}

std::optional<ScriptedAnswer> RouteTable::preflight(const RecordedRequest& request) const
{
    const auto method = request.headers.get("Access-Control-Request-Method");
    if (request.method != "OPTIONS" || !method || !crossOriginFor(request))
        return std::nullopt;
    ScriptedAnswer answer;
    answer.status = 204;
    answer.headers.set("Access-Control-Allow-Methods", *method);
    if (const auto headers = request.headers.get("Access-Control-Request-Headers"))
        answer.headers.set("Access-Control-Allow-Headers", *headers);
    answer.headers.set("Access-Control-Max-Age", "600");
    return answer;
}

void RouteTable::addCrossOriginHeaders(const RecordedRequest& request, ScriptedAnswer& answer) const
{
    if (!crossOriginFor(request))
        return;
    answer.headers.set("Access-Control-Allow-Origin", *request.headers.get("Origin"));
    answer.headers.set("Vary", "Origin");
}

} // namespace nuvlo::testing
