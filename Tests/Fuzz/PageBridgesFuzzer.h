// Messages pages post to the client's bridges, as from the main frame of the trusted page: the
// settings pane bridge (with the home pane), the dictation widget's and the upload window's page
// hosts. The first byte picks the bridge; the rest is the body as JSON (or, when it does not
// parse, as a text).
#pragma once

#include <memory>
#include <string>

#include "Fuzz/FuzzEnvironment.h"
#include "Fuzz/FuzzInput.h"

namespace nuvlo {
class AudioFileUploadWebView;
class ReactHomeSettingsWebView;
class TranscriptionWebView;
} // namespace nuvlo

namespace nuvlo::platform::headless {
class HeadlessWebView;
}

namespace nuvlo::fuzz {

class PageBridgesFuzzer {
public:
    PageBridgesFuzzer();
    ~PageBridgesFuzzer();
    void run(Input input);

private:
    FuzzEnvironment env;
    std::shared_ptr<platform::headless::HeadlessWebView> settingsView;
    std::shared_ptr<ReactHomeSettingsWebView> settingsPane;
    std::shared_ptr<TranscriptionWebView> dictationPage;
    std::shared_ptr<AudioFileUploadWebView> uploadPage;
    std::string settingsPage;
    std::string dictationPageURL;
    std::string uploadPageURL;
};

} // namespace nuvlo::fuzz
