// The application's own URLs, which any program or web page can open: the get-URL event's direct
// object (the input as a text, or parsed as any JSON value when the first byte is odd) through
// the event handler and the dispatcher to its routes and their query items. A routed URL's query
// carries tokens: it never reaches a log line. Each URL is also judged by every link rule, which
// only narrow one another.
#pragma once

#include <string>
#include <vector>

#include "App/URLCallbacks/URLDispatcher.h"
#include "Fuzz/FuzzEnvironment.h"
#include "Fuzz/FuzzInput.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::fuzz {

class URLDispatcherFuzzer {
public:
    URLDispatcherFuzzer();
    void run(Input input);

private:
    void open(const std::vector<std::string>& urls);

    FuzzEnvironment env;
    URLDispatcher dispatcher;
    std::vector<std::string> logLines;
    std::vector<std::string> queries;
    runtime::Subscription logTap;
    runtime::Subscription notificationTap;
};

} // namespace nuvlo::fuzz
