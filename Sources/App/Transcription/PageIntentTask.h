// A page intent that starts an asynchronous operation of its model: the operation runs as a task
// of the bridge, the model stays held while it runs, and the intent handler does not wait.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

template <class Model>
using PageIntentOperation = std::function<boost::asio::awaitable<void>(std::shared_ptr<Model>)>;

template <class Model>
void spawnPageIntentOperation(runtime::TaskScope& tasks, std::string name, std::shared_ptr<Model> model,
                              PageIntentOperation<Model> operation)
{
    tasks.spawn(std::move(name),
                [](std::shared_ptr<Model> model, PageIntentOperation<Model> operation) -> boost::asio::awaitable<void> {
                    auto running = operation(model);
                    co_await std::move(running);
                }(std::move(model), std::move(operation)));
}

} // namespace nuvlo
