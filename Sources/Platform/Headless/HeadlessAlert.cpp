#include "Platform/Headless/HeadlessAlert.h"

#include <stdexcept>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/system_error.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

HeadlessAlert::HeadlessAlert(std::weak_ptr<HeadlessAlertFactory> factory)
    : factory_(std::move(factory))
{
}

boost::asio::awaitable<ModalResponse> HeadlessAlert::runModal()
{
    if (run_)
        throw std::logic_error("the alert is already running");
    auto run = std::make_shared<OneShot<ModalResponse>>();
    run_ = run;
    ++runCount_;
    auto factory = factory_.lock();
    if (auto answer = factory ? factory->takeScriptedAnswer() : std::nullopt) {
        // The scripted user answers once the alert is up, not before the run began.
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak = weak_from_this(), run, title = *answer] {
            auto self = weak.lock();
            if (self && self->run_ == run)
                self->pressButton(title);
        });
    }
    std::exception_ptr failure;
    ModalResponse response = 0;
    try {
        response = co_await run->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    if (run_ == run)
        run_.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return response;
}

boost::asio::awaitable<ModalResponse> HeadlessAlert::beginSheetModal(std::shared_ptr<Window> window)
{
    sheetWindow_ = window;
    co_return co_await runModal();
}

void HeadlessAlert::stopModal(ModalResponse code)
{
    if (auto run = std::exchange(run_, nullptr))
        run->set(code);
}

void HeadlessAlert::abandonRun()
{
    if (auto run = std::exchange(run_, nullptr))
        run->fail(std::make_exception_ptr(boost::system::system_error(boost::asio::error::operation_aborted)));
}

void HeadlessAlert::pressButton(const std::string& title)
{
    if (!run_)
        throw std::logic_error("the alert is not running");
    const auto& all = buttons();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].title == title) {
            stopModal(firstButtonResponse + ModalResponse(i));
            return;
        }
    throw std::logic_error("the alert has no button titled " + title);
}

void HeadlessAlert::pressReturn()
{
    if (buttons().empty())
        throw std::logic_error("the alert has no button");
    pressButton(buttons().front().title);
}

std::shared_ptr<Alert> HeadlessAlertFactory::makeAlert()
{
    auto alert = std::make_shared<HeadlessAlert>(weak_from_this());
    alerts_.push_back(alert);
    return alert;
}

std::shared_ptr<HeadlessAlert> HeadlessAlertFactory::runningAlert() const
{
    for (const auto& alert : alerts_)
        if (alert->isRunning())
            return alert;
    return nullptr;
}

std::optional<std::string> HeadlessAlertFactory::takeScriptedAnswer()
{
    if (scripted_.empty())
        return std::nullopt;
    auto answer = std::move(scripted_.front());
    scripted_.pop_front();
    return answer;
}

} // namespace nuvlo::platform::headless
