// Alerts kept in memory. Tests play the user: they press a running alert's button by title, or
// script answers in advance that the next modal runs take at once.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Alert.h"
#include "Platform/Headless/OneShot.h"

namespace nuvlo::platform::headless {

class HeadlessAlertFactory;

class HeadlessAlert final : public Alert, public std::enable_shared_from_this<HeadlessAlert> {
public:
    explicit HeadlessAlert(std::weak_ptr<HeadlessAlertFactory> factory);

    boost::asio::awaitable<ModalResponse> runModal() override;
    // Runs as runModal() does, scripted answers included, remembering the window.
    boost::asio::awaitable<ModalResponse> beginSheetModal(std::shared_ptr<Window> window) override;
    // The window of the latest sheet run; none when it never ran as a sheet or the window is gone.
    std::shared_ptr<Window> sheetWindow() const { return sheetWindow_.lock(); }
    void stopModal(ModalResponse code) override;
    bool isRunning() const override { return static_cast<bool>(run_); }

    // The user chooses the button with this title. Throws std::logic_error when the alert is not
    // running or has no such button.
    void pressButton(const std::string& title);
    // The user presses Return: the first button, the default one, is chosen. Throws
    // std::logic_error when the alert is not running or has no button.
    void pressReturn();
    // Ends a running modal run with operation_aborted, as when the application goes with the
    // alert up; the awaiting coroutine unwinds instead of waiting for ever.
    void abandonRun();
    std::size_t runCount() const { return runCount_; }

private:
    std::weak_ptr<HeadlessAlertFactory> factory_;
    std::shared_ptr<OneShot<ModalResponse>> run_;
    std::size_t runCount_ = 0;
    std::weak_ptr<Window> sheetWindow_;
};

class HeadlessAlertFactory final : public AlertFactory, public std::enable_shared_from_this<HeadlessAlertFactory> {
public:
    std::shared_ptr<Alert> makeAlert() override;

    // The next modal run that starts is answered with this button, in the order scripted.
    void answerNextWith(std::string buttonTitle) { scripted_.push_back(std::move(buttonTitle)); }
    std::size_t scriptedAnswersLeft() const { return scripted_.size(); }

    // Every alert made, oldest first.
    const std::vector<std::shared_ptr<HeadlessAlert>>& alerts() const { return alerts_; }
    // The alert whose modal run is under way; none when none runs.
    std::shared_ptr<HeadlessAlert> runningAlert() const;

    std::optional<std::string> takeScriptedAnswer();

private:
    std::deque<std::string> scripted_;
    std::vector<std::shared_ptr<HeadlessAlert>> alerts_;
};

} // namespace nuvlo::platform::headless
