#include "Settings/Themes/ThemesSettingsPane.h"

#include <functional>
#include <optional>

#include "Models/CustomAppearanceThemesResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/ValueOrNone.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Settings/Themes/ReactAppearanceThemesWebView.h"

namespace nuvlo {

namespace {

constexpr std::string_view themesPath = "/settings/appearance/themes";
constexpr std::int64_t maximumSavedThemes = 24;

// The HTTP status of a server-error failure, when the failure is one.
std::optional<std::int64_t> serverErrorStatus(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::serverError)
            return error.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

std::string saveFailureMessage(const std::exception_ptr& failure)
{
    const auto status = serverErrorStatus(failure);
    if (status == 400)
        return "You can save up to " + std::to_string(maximumSavedThemes) + " custom themes.";
    if (status == 409)
        return "A theme with that name already exists.";
    return "Failed to save the theme.";
}

} // namespace

ThemesSettingsPane::ThemesSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void ThemesSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    appearanceThemesWebView = SettingsPaneBridge::make<ReactAppearanceThemesWebView>(webView);
    const auto& bridge = appearanceThemesWebView;
    bridge->onReady = weakly([](ThemesSettingsPane& self) {
        self.startTask("themes load", self.loadAppearanceThemesAndSendInit());
    });
    bridge->onSaveTheme = weakly([](ThemesSettingsPane& self, const std::string& requestId,
                                    const ReactAppearanceThemeSavePayload& payload) {
        self.startTask("theme save", self.createAppearanceTheme(requestId, payload));
    });
    bridge->onDeleteTheme = weakly(
        [](ThemesSettingsPane& self, const std::string& requestId, const std::string& themeId) {
            self.startTask("theme delete", self.deleteAppearanceTheme(requestId, themeId));
        });
    bridge->onRejectedIntent = [weak = std::weak_ptr(bridge)](const std::string& requestId) {
        if (auto themes = weak.lock())
            themes->sendIntentResult(requestId, "error", "The theme request could not be completed.");
    };
    bridge->onMalformedIntent = [](const std::string&) {};
}

void ThemesSettingsPane::detach()
{
    detachBridge(appearanceThemesWebView);
}

boost::asio::awaitable<void> ThemesSettingsPane::loadAppearanceThemesAndSendInit()
{
    const auto generation = ++appearanceThemesLoadGeneration;
    std::function<boost::asio::awaitable<std::optional<std::vector<CustomAppearanceTheme>>>()> read = [this] {
        auto reading = fetchAppearanceThemes();
        return runtime::valueOrNone(std::move(reading));
    };
    auto loading = appearanceThemesOrder_.load(std::move(read));
    const auto themes = co_await std::move(loading);
    if (generation != appearanceThemesLoadGeneration || !appearanceThemesWebView)
        co_return;
    if (themes)
        appearanceThemesWebView->sendInit(*themes);
    else
        appearanceThemesWebView->sendLoadError("Failed to load saved themes.");
}

boost::asio::awaitable<std::vector<CustomAppearanceTheme>> ThemesSettingsPane::fetchAppearanceThemes()
{
    auto response = co_await client_.get<CustomAppearanceThemesResponse>(
        std::string(themesPath), json::KeyDecodingStrategy::useDefaultKeys, false);
    co_return std::move(response.themes);
}

boost::asio::awaitable<void> ThemesSettingsPane::createAppearanceTheme(std::string requestId,
                                                                                 ReactAppearanceThemeSavePayload payload)
{
    const auto bridge = appearanceThemesWebView;
    if (!bridge)
        co_return;
    ++appearanceThemesLoadGeneration;
    const auto change = appearanceThemesOrder_.beginChange();
    std::optional<std::vector<CustomAppearanceTheme>> themes;
    std::exception_ptr failure;
    try {
        auto body = json::encodeJSON(payload.request);
        auto answer = co_await client_.post(std::string(themesPath), std::move(body), 30.0, false);
        themes = json::decodeJSON<CustomAppearanceThemesResponse>(answer).themes;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!themes) {
        bridge->sendIntentResult(requestId, "error", saveFailureMessage(failure));
        co_return;
    }
    bridge->sendSnapshot(*themes);
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> ThemesSettingsPane::deleteAppearanceTheme(std::string requestId, std::string themeId)
{
    const auto bridge = appearanceThemesWebView;
    if (!bridge)
        co_return;
    ++appearanceThemesLoadGeneration;
    const auto change = appearanceThemesOrder_.beginChange();
    bool gone = false;
    try {
        [[maybe_unused]] auto answer = co_await client_.delete_(std::string(themesPath) + "/" + URLEncoding::pathSegment(themeId));
        gone = true;
    } catch (const std::exception&) {
        gone = serverErrorStatus(std::current_exception()) == 404;
    }
    if (!gone) {
        bridge->sendIntentResult(requestId, "error", "Failed to delete the theme.");
        co_return;
    }
    auto reading = fetchAppearanceThemes();
    const auto themes = co_await runtime::valueOrNone(std::move(reading));
    if (!themes) {
        bridge->sendIntentResult(requestId, "error", "The theme was deleted, but the theme list could not be refreshed.");
        co_return;
    }
    bridge->sendSnapshot(*themes);
    bridge->sendIntentResult(requestId, "success");
}

} // namespace nuvlo
