// The spawned side of a test's started task: runs a task on the main executor and records when it
// ended and how. Not a template, so the spawning machinery is compiled once for every test.
#pragma once

#include <exception>
#include <memory>

#include <boost/asio/awaitable.hpp>

namespace nuvlo::testing {

class StartedTaskRun {
public:
    explicit StartedTaskRun(boost::asio::awaitable<void> task);

    bool done() const;
    std::exception_ptr error() const;
    void cancel();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace nuvlo::testing
