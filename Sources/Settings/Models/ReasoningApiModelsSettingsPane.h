// The settings window's side of the reasoning API-models pane: each switch is changed in the
// view model at once, sent, reloaded, shown in one snapshot and answered by what the backend then
// holds; a key is saved through the manager or removed by its key names. Only a listed provider's
// key is removed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactReasoningAPIModelsWebView;
class APIModelsViewModel;

class ReasoningApiModelsSettingsPane final : public SettingsPaneOf<ReasoningApiModelsSettingsPane> {
public:
    explicit ReasoningApiModelsSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    using ReasoningApiModelsChange = std::function<void(APIModelsViewModel&)>;
    using ReasoningApiModelsUpdate = std::function<boost::asio::awaitable<void>(APIModelsViewModel&)>;
    using ReasoningApiModelsCheck = std::function<bool(APIModelsViewModel&)>;
    boost::asio::awaitable<void> loadReasoningApiModelsAndSendInit();
    boost::asio::awaitable<void> reloadReasoningApiModelsAndSendSnapshot();
    // The optimistic `change`, the `update`, a reload and snapshot, then the answer: the update's
    // error, or `check` on the reloaded state with the view model's error or `fallback`.
    boost::asio::awaitable<void> runReasoningApiModelsToggle(std::string requestId, ReasoningApiModelsChange change,
                                                             ReasoningApiModelsUpdate update, ReasoningApiModelsCheck check,
                                                             std::string fallback);
    void handleReasoningApiModelsToggleKeySource(const std::string& requestId, const std::string& provider, bool useOwnKey);
    void handleReasoningApiModelsSaveApiKey(const std::string& requestId, const std::string& provider, const std::string& key);
    boost::asio::awaitable<void> saveReasoningApiModelsKey(std::string requestId, std::string provider, std::string key);
    boost::asio::awaitable<void> removeReasoningApiModelsKey(std::string requestId, std::string provider);
    // "error" with `error`, else "success" with `message` when there is one.
    void answerReasoningApiModelsRequest(const std::string& requestId, const std::optional<std::string>& error,
                                         const std::optional<std::string>& message = std::nullopt) const;

    std::shared_ptr<ReactReasoningAPIModelsWebView> reasoningApiModelsWebView;
    std::shared_ptr<APIModelsViewModel> reasoningApiModelsViewModel;
    std::int64_t reasoningApiModelsLoadGeneration = 0;
};

} // namespace nuvlo
