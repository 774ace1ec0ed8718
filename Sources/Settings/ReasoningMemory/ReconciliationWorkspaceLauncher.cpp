#include "Settings/ReasoningMemory/ReconciliationWorkspaceLauncher.h"

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/MemoryIntelligence/MemoryIntelligenceAPI.h"

namespace nuvlo {

ReconciliationWorkspaceLauncher& ReconciliationWorkspaceLauncher::shared()
{
    static ReconciliationWorkspaceLauncher launcher;
    return launcher;
}

void ReconciliationWorkspaceLauncher::install(WindowMaker makeWindow, APIClient& client)
{
    makeWindow_ = std::move(makeWindow);
    client_ = &client;
    window_.reset();
    tasks_ = std::make_unique<runtime::TaskScope>("ReconciliationWorkspaceLauncher");
}

void ReconciliationWorkspaceLauncher::uninstall()
{
    makeWindow_ = {};
    client_ = nullptr;
    window_.reset();
    tasks_.reset();
}

bool ReconciliationWorkspaceLauncher::bringToFront() const
{
    if (!window_)
        return false;
    window_->show();
    return true;
}

void ReconciliationWorkspaceLauncher::open(std::function<void()> onClose)
{
    if (bringToFront() || !makeWindow_)
        return;
    window_ = makeWindow_([this, onClose = std::move(onClose)] { workspaceEnded(onClose); });
    if (window_)
        window_->show();
}

void ReconciliationWorkspaceLauncher::workspaceEnded(const std::function<void()>& onClose)
{
    // Let go of the window on the next turn: it may be ending from inside its own page's message.
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [window = std::move(window_)] {});
    if (tasks_ && client_)
        tasks_->spawn("reconciliation discard", [](APIClient& client) -> boost::asio::awaitable<void> {
            try {
                co_await discardReconciliationSession(client);
            } catch (const std::exception&) {
                // The workspace is gone either way; a session the backend keeps is found at the next open.
            }
        }(*client_));
    if (onClose)
        onClose();
}

} // namespace nuvlo
