// The settings window's side of the writing-examples pane: it keeps the filter, the samples and
// the style profile it showed last. Loads and filter changes that were overtaken leave the caches
// and the page alone, and read after the changes of samples and the style analyses under way, and
// again when one begins while they read; every request id is answered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/CommunicationStyleProfile.h"
#include "Models/WritingSample.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/ReasoningMemory/ReactWritingExamplesFilter.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo::platform {
class Alert;
} // namespace nuvlo::platform

namespace nuvlo {

class ReactWritingExamplesSettingsWebView;

class WritingExamplesSettingsPane final : public SettingsPaneOf<WritingExamplesSettingsPane> {
public:
    explicit WritingExamplesSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    using WritingExamples = std::pair<std::vector<WritingSample>, std::optional<CommunicationStyleProfile>>;
    boost::asio::awaitable<void> loadWritingExamplesAndSendInit();
    boost::asio::awaitable<void> handleWritingExamplesFilterChange(ReactWritingExamplesFilter filter);
    boost::asio::awaitable<void> presentDeleteSampleConfirmation(std::string requestId, std::string id);
    boost::asio::awaitable<void> presentDeleteAllSamplesConfirmation(std::string requestId, ReactWritingExamplesFilter filter);
    boost::asio::awaitable<void> addWritingExample(std::string requestId, std::string content, std::string contextType,
                                                   std::optional<std::string> recipient);
    boost::asio::awaitable<void> updateWritingExample(std::string requestId, std::string id, std::string content,
                                                      std::string contextType, std::string recipient);
    boost::asio::awaitable<void> analyzeWritingStyle(std::string requestId, ReactWritingExamplesFilter filter);
    // The first 100 samples of the filter and, for one context, its style (none when that read fails).
    boost::asio::awaitable<WritingExamples> fetchWritingExamplesSamplesAndStyle(ReactWritingExamplesFilter filter);
    boost::asio::awaitable<std::optional<WritingExamples>> tryFetchWritingExamples(ReactWritingExamplesFilter filter);
    // The same in the order of loads and changes.
    boost::asio::awaitable<std::optional<WritingExamples>> loadWritingExamplesInOrder(ReactWritingExamplesFilter filter);
    void storeWritingExamples(WritingExamples examples);
    // Re-reads the current filter after an add or an edit and answers the request.
    boost::asio::awaitable<void> refreshWritingExamplesAfterMutation(std::shared_ptr<ReactWritingExamplesSettingsWebView> bridge,
                                                                     std::string requestId);
    // The current filter with the caches.
    void sendWritingExamplesState(const ReactWritingExamplesSettingsWebView& bridge, bool asInit, bool isLoadingSamples) const;
    // True when the second button confirmed; otherwise the request is answered "canceled".
    static boost::asio::awaitable<bool> confirmWritingExamplesDeletion(const ReactWritingExamplesSettingsWebView& bridge,
                                                                       const std::string& requestId,
                                                                       std::shared_ptr<platform::Alert> alert);
    static std::shared_ptr<platform::Alert> makeDeleteSampleConfirmationAlert();
    static std::shared_ptr<platform::Alert> makeDeleteAllSamplesConfirmationAlert(ReactWritingExamplesFilter filter);

    std::shared_ptr<ReactWritingExamplesSettingsWebView> writingExamplesWebView;
    ReactWritingExamplesFilter writingExamplesCurrentFilter = ReactWritingExamplesFilter::all;
    std::int64_t writingExamplesFilterGeneration = 0;
    std::vector<WritingSample> writingExamplesSamplesCache;
    std::optional<CommunicationStyleProfile> writingExamplesStyleCache;
    // Each change of samples, and each analysis, holds its turn from before its request until the
    // caches show it.
    LoadChangeOrder writingExamplesOrder;
};

} // namespace nuvlo
