// The dictation widget and the upload window as the user and the page meet them: a bundle in the
// test's home whose assets folder holds the fixture pages, a dictation widget on the stand-in's
// /ws, and the test as the page, posting messages and reading the events delivered to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <unicode/locid.h>

#include "App/Transcription/TranscriptionWidgetTest.h"
#include "App/Transcription/TranscriptionWindowController.h"
#include "Platform/Headless/HeadlessWebView.h"

namespace nuvlo::testing {

class TranscriptionWindowTest : public TranscriptionWidgetTest {
protected:
    TranscriptionWindowTest();
    ~TranscriptionWindowTest() override;

    std::filesystem::path assets() const;
    std::string pageURL(const std::string& page) const;
    std::string widgetPageURL() const { return pageURL("transcription-widget.html"); }

    // Connected quietly with `settings` cached; the widget open and its first turns run.
    void open(TranscriptionSettings settings = {}, bool autoStart = false);
    // The open widget's page, with the first events read away.
    void openReady(TranscriptionSettings settings = {});
    std::shared_ptr<platform::headless::HeadlessWebView> pageView() const;
    std::shared_ptr<platform::headless::HeadlessWindow> panel() const;

    // The page posts to `handler`, by default from the main frame of the widget page; settles.
    bool post(const std::shared_ptr<platform::headless::HeadlessWebView>& view, const std::string& handler,
              boost::json::object body, std::string frameURL, bool isMainFrame = true);
    bool postToWidget(boost::json::object body) { return post(pageView(), "transcriptionWidgetBridge", std::move(body), widgetPageURL()); }
    void widgetReady() { postToWidget({{"type", "reactReady"}, {"protocolVersion", 1}}); }

    // The events handed to `function(event)` since the last call, oldest first; the calls are
    // completed as the page would.
    static std::vector<boost::json::object> takeEventCalls(platform::headless::HeadlessWebView& view,
                                                          const std::string& function);
    // The events delivered as `expression({...})`, parsed.
    static std::vector<boost::json::object> takeFunctionCalls(platform::headless::HeadlessWebView& view,
                                                             const std::string& expression);
    std::vector<boost::json::object> takeWidgetEvents();
    static std::vector<std::string> typesOf(const std::vector<boost::json::object>& events);

    // The widget's view model once open.
    TranscriptionWidgetViewModel& model() const { return *controller->viewModel(); }
    // A recording that runs in the open widget.
    void recordInWidget();

    std::shared_ptr<TranscriptionWindowController> controller;

private:
    icu::Locale previousLocale_;
};

} // namespace nuvlo::testing
