// The settings window's side of the command-security pane: checks before anything reaches the
// backend, the change through the model, a check that the backend really holds it, a full
// reload, then a snapshot and the request's result. A removal is confirmed in a sheet first.
// Every change that reaches the backend ends with a full reload, then a snapshot and the request's
// result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/Permissions/PermissionsCommandSecurityPatch.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactPermissionsCommandSecurityWebView;
class PermissionsSettingsViewModel;

class PermissionsCommandSecuritySettingsPane final : public SettingsPaneOf<PermissionsCommandSecuritySettingsPane> {
public:
    explicit PermissionsCommandSecuritySettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadPermissionsCommandSecurityAndSendInit();
    boost::asio::awaitable<void> applyPermissionsCommandSecurityPatch(std::string requestId,
                                                                      PermissionsCommandSecurityPatch patch);
    void performPermissionsCommandSecurityAddPattern(const std::string& requestId, const std::string& pattern,
                                                     const std::string& patternType, const std::string& description);
    void performPermissionsCommandSecurityUpdatePattern(const std::string& requestId, const std::string& id,
                                                        const std::string& pattern, const std::string& patternType,
                                                        const std::string& description);
    void performPermissionsCommandSecurityDeletePattern(const std::string& requestId, const std::string& id);
    // An addition without `id`, an edit with one: checked at once, then sent in a task.
    void performPermissionsCommandSecurityPatternChange(const std::string& requestId, const std::optional<std::string>& id,
                                                        const std::string& pattern, const std::string& patternType,
                                                        const std::string& description);
    boost::asio::awaitable<void> confirmAndRemoveWhitelistPattern(std::string requestId, std::string id);
    // Raises the generation, runs `change` on the model, judges it with `succeeded` before the
    // reload, then sends the snapshot and the result (`fallback` when the model gave no text).
    boost::asio::awaitable<void> finishPermissionsCommandSecurityChange(
        std::string requestId, std::function<boost::asio::awaitable<void>(PermissionsSettingsViewModel&)> change,
        std::function<bool(const PermissionsSettingsViewModel&)> succeeded, std::string fallback);

    std::shared_ptr<ReactPermissionsCommandSecurityWebView> permissionsCommandSecurityWebView;
    std::shared_ptr<PermissionsSettingsViewModel> permissionsSettingsViewModel;
    std::int64_t permissionsCommandSecurityLoadGeneration = 0;
};

} // namespace nuvlo
