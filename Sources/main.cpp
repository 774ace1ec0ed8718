#include <csignal>
#include <memory>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "Platform/Runtime/Runtime.h"

int main()
{
    nuvlo::runtime::Runtime runtime(std::make_shared<nuvlo::runtime::SystemClock>());
    runtime.install();
    auto& context = runtime.mainContext();
    boost::asio::signal_set signals(context, SIGINT, SIGTERM);
    signals.async_wait([&context](auto, int) { context.stop(); });
    context.run();
    return 0;
}
