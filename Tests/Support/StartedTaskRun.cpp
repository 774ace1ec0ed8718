#include "Support/StartedTaskRun.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::testing {

struct StartedTaskRun::State {
    bool done = false;
    std::exception_ptr error;
    boost::asio::cancellation_signal signal;
};

StartedTaskRun::StartedTaskRun(boost::asio::awaitable<void> task) : state_(std::make_shared<State>())
{
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), std::move(task),
                          boost::asio::bind_cancellation_slot(
                              state_->signal.slot(), [state = state_](std::exception_ptr error) mutable {
                                  state->done = true;
                                  state->error = error;
                                  // Asio still uses the signal's slot after this handler; when the
                                  // test has dropped its task, the state must outlive that.
                                  boost::asio::post(runtime::Runtime::current().mainExecutor(),
                                                    [keep = std::move(state)] {});
                              }));
}

bool StartedTaskRun::done() const
{
    return state_->done;
}

std::exception_ptr StartedTaskRun::error() const
{
    return state_->error;
}

void StartedTaskRun::cancel()
{
    state_->signal.emit(boost::asio::cancellation_type::terminal);
}

} // namespace nuvlo::testing
