#include "Platform/Headless/HeadlessApplication.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

namespace {

// The Dock accepts any image the platform decodes; headless, a PNG signature stands for that.
bool loadsAsImage(const std::filesystem::path& path)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    std::ifstream file(path, std::ios::binary);
    std::string head(sizeof(signature) - 1, '\0');
    return file.read(head.data(), std::streamsize(head.size())) && head == std::string(signature, head.size());
}

} // namespace

struct HeadlessApplication::Signals {
    explicit Signals(boost::asio::io_context& context)
        : set(context, SIGINT, SIGTERM)
    {
    }
    boost::asio::signal_set set;
};

HeadlessApplication::HeadlessApplication() = default;

HeadlessApplication::~HeadlessApplication() = default;

void HeadlessApplication::setDelegate(std::shared_ptr<ApplicationDelegate> delegate)
{
    delegate_ = std::move(delegate);
}

void HeadlessApplication::launch()
{
    if (launched_)
        throw std::logic_error("application already launched");
    launched_ = true;
    signals_ = std::make_unique<Signals>(runtime::Runtime::current().mainContext());
    listenForSignals();
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak = weak_from_this()] {
        auto self = weak.lock();
        if (self && self->delegate_ && !self->terminated_)
            self->delegate_->applicationDidFinishLaunching();
    });
}

void HeadlessApplication::listenForSignals()
{
    // Both signals become the same request; a refused request leaves the listener armed.
    signals_->set.async_wait([weak = weak_from_this()](const boost::system::error_code& error, int) {
        auto self = weak.lock();
        if (error || !self)
            return;
        self->terminate();
        if (!self->terminated_)
            self->listenForSignals();
    });
}

void HeadlessApplication::run()
{
    launch();
    auto& context = runtime::Runtime::current().mainContext();
    auto work = boost::asio::make_work_guard(context);
    runningLoop_ = true;
    context.restart();
    context.run();
    runningLoop_ = false;
}

void HeadlessApplication::terminate()
{
    if (terminating_ || terminated_)
        return;
    terminating_ = true;
    const bool proceed = !delegate_ || delegate_->applicationShouldTerminate();
    if (!proceed) {
        terminating_ = false;
        return;
    }
    if (delegate_)
        delegate_->applicationWillTerminate();
    terminated_ = true;
    terminating_ = false;
    if (signals_) {
        boost::system::error_code ignored;
        signals_->set.cancel(ignored);
    }
    if (runningLoop_)
        runtime::Runtime::current().mainContext().stop();
}

void HeadlessApplication::activate(bool ignoringOtherApps)
{
    ignoredOtherApps_ = ignoringOtherApps;
    becomeActive();
}

void HeadlessApplication::becomeActive()
{
    if (active_)
        return;
    active_ = true;
    if (delegate_)
        delegate_->applicationDidBecomeActive();
}

void HeadlessApplication::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    hiddenChanges_.send(hidden);
}

runtime::Subscription HeadlessApplication::observeHidden(std::function<void(bool)> handler)
{
    return hiddenChanges_.subscribe(std::move(handler));
}

bool HeadlessApplication::setIconImage(const std::filesystem::path& image)
{
    if (!loadsAsImage(image))
        return false;
    iconImage_ = image;
    return true;
}

void HeadlessApplication::setAppleEventHandler(const std::string& eventClass, const std::string& eventID,
                                               AppleEventHandler handler)
{
    appleEventHandlers_[{eventClass, eventID}] = std::move(handler);
}

void HeadlessApplication::removeAppleEventHandler(const std::string& eventClass, const std::string& eventID)
{
    appleEventHandlers_.erase({eventClass, eventID});
}

bool HeadlessApplication::hasAppleEventHandler(const std::string& eventClass, const std::string& eventID) const
{
    return appleEventHandlers_.contains({eventClass, eventID});
}

bool HeadlessApplication::receiveAppleEvent(const AppleEvent& event)
{
    const auto found = appleEventHandlers_.find({event.eventClass, event.eventID});
    if (found == appleEventHandlers_.end() || !found->second)
        return false;
    // The handler may replace itself while it runs.
    const auto handler = found->second;
    handler(event);
    return true;
}

} // namespace nuvlo::platform::headless
