// The settings window's wiring of the proactive-suggestions pane: the ready message loads the
// shared view model and answers with its state; each request runs one model operation and is
// answered with the state, then the outcome the model's status text gives.
// each intent is one operation of the shared view model.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactProactiveSuggestionsSettingsWebView;
class AmbientSuggestionSettingsViewModel;

class ProactiveSuggestionsSettingsPane final : public SettingsPaneOf<ProactiveSuggestionsSettingsPane> {
public:
    explicit ProactiveSuggestionsSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The home pane shows and changes the same settings.
    const std::shared_ptr<AmbientSuggestionSettingsViewModel>& viewModel() const { return proactiveSuggestionsViewModel; }

private:
    using ProactiveSuggestionsApply = std::function<boost::asio::awaitable<void>(AmbientSuggestionSettingsViewModel&)>;
    boost::asio::awaitable<void> loadProactiveSuggestionsSettingsAndSendInit();
    void performProactiveSuggestionsUpdate(const std::string& requestId, ProactiveSuggestionsApply apply);
    boost::asio::awaitable<void> runProactiveSuggestionsUpdate(std::string requestId, ProactiveSuggestionsApply apply);

    std::shared_ptr<ReactProactiveSuggestionsSettingsWebView> proactiveSuggestionsWebView;
    std::shared_ptr<AmbientSuggestionSettingsViewModel> proactiveSuggestionsViewModel;
    std::int64_t proactiveSuggestionsLoadGeneration = 0;
};

} // namespace nuvlo
