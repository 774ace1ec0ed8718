// The scripted routes of the stand-in backend: plain paths and templates with "{name}" pieces,
// each answered by a scripted sequence or a handler, and the routes pages may call from another
// origin. Not synchronised: the stand-in guards it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Support/StandInBackend/ScriptedAnswer.h"

namespace nuvlo::testing {

struct RecordedRequest;

class RouteTable {
public:
    using Handler = std::function<ScriptedAnswer(const RecordedRequest&)>;

    // What a request found: a scripted answer, or a handler to call outside the stand-in's lock.
    struct Match {
        std::optional<ScriptedAnswer> answer;
        Handler handler;
    };

    void script(std::string method, std::string path, std::vector<ScriptedAnswer> answers);
    // The answers once each, after which the route is gone.
    void scriptOnce(std::string method, std::string path, std::vector<ScriptedAnswer> answers);
    void handle(std::string method, std::string path, Handler handler);
    void allowCrossOrigin(std::string path, std::vector<std::string> origins);

    // The route for the request, its template's parameters stored in the request; for an
    // OPTIONS preflight to a route pages may call, the preflight's answer. Nothing otherwise.
    std::optional<Match> find(RecordedRequest& request);
    // Names the request's origin in the answer when the request's path lets it call.
    void addCrossOriginHeaders(const RecordedRequest& request, ScriptedAnswer& answer) const;

private:
    struct Route {
        std::string method;
        std::string path;
        std::deque<ScriptedAnswer> answers;
        Handler handler;
        bool once = false;
    };
    struct CrossOrigin {
        std::string path;
        std::vector<std::string> origins;
    };

    void add(Route route);
    const CrossOrigin* crossOriginFor(const RecordedRequest& request) const;
    std::optional<ScriptedAnswer> preflight(const RecordedRequest& request) const;

    std::vector<Route> routes_;
    std::vector<CrossOrigin> crossOrigins_;
};

} // namespace nuvlo::testing
