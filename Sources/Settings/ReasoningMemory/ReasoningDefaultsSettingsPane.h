// The settings window's side of the reasoning-defaults pane: values out of range or no longer
// offered are refused before the view model is asked; an update that did not stick is answered
// with the re-read values and an error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactReasoningDefaultsSettingsWebView;
class ModelSettingsWriter;
class ReasoningSettingsViewModel;

class ReasoningDefaultsSettingsPane final : public SettingsPaneOf<ReasoningDefaultsSettingsPane> {
public:
    ReasoningDefaultsSettingsPane(SettingsPaneHost& host, std::shared_ptr<ModelSettingsWriter> modelSettingsWriter);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

    // The home pane shows and changes the same settings.
    const std::shared_ptr<ReasoningSettingsViewModel>& viewModel() const { return reasoningDefaultsViewModel; }

private:
    using ReasoningDefaultsApply = std::function<boost::asio::awaitable<void>(ReasoningSettingsViewModel&)>;
    using ReasoningDefaultsTest = std::function<bool(const ReasoningSettingsViewModel&)>;
    boost::asio::awaitable<void> loadReasoningDefaultsSettingsAndSendInit();
    bool isReasoningDefaultsModelAvailable(const std::string& modelId) const;
    void rejectReasoningDefaultsRequest(const std::string& requestId, const std::string& message);
    // Runs `update` with `value`; success when `field` then holds it. A change the person made: the
    // caches follow it after the window's close too; only the page that asked is answered.
    template <class Value, class Stored>
    void startReasoningDefaultsUpdate(const std::string& requestId,
                                      boost::asio::awaitable<void> (ReasoningSettingsViewModel::*update)(Value),
                                      Stored ReasoningSettingsViewModel::*field, Value value, const char* failureMessage);
    boost::asio::awaitable<void> performReasoningDefaultsUpdate(std::string requestId, ReasoningDefaultsApply apply,
                                                                ReasoningDefaultsTest isSuccessful, std::string failureMessage);

    std::shared_ptr<ReactReasoningDefaultsSettingsWebView> reasoningDefaultsWebView;
    std::shared_ptr<ReasoningSettingsViewModel> reasoningDefaultsViewModel;
    std::int64_t reasoningDefaultsLoadGeneration = 0;
};

} // namespace nuvlo
