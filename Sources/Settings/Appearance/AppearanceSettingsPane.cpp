#include "Settings/Appearance/AppearanceSettingsPane.h"

#include <algorithm>
#include <functional>

#include "Platform/ColorPanel.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/ReactAppearanceSettingsWebView.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/TextScaleStep.h"

namespace nuvlo {

namespace {

constexpr std::string_view saveFailed = "Failed to save appearance settings.";

// `held` with the members in which `draft` differs from `base`, the record the draft began from:
// what the person changed, and nothing another writer changed meanwhile.
AppearanceSettings draftOver(const AppearanceSettings& held, const AppearanceSettings& base, const AppearanceSettings& draft)
{
    auto merged = json::encode(held).as_object();
    const auto before = json::encode(base).as_object();
    const auto drafted = json::encode(draft).as_object();
    for (const auto& [key, value] : drafted)
        if (before.at(key) != value)
            merged[key] = value;
    return json::decode<AppearanceSettings>(boost::json::value(std::move(merged)));
}

bool isAvailableFont(const std::string& font)
{
    const auto& fonts = AppearanceSettingsPane::availableFonts();
    return std::find(fonts.begin(), fonts.end(), font) != fonts.end();
}

} // namespace

const std::vector<std::string>& AppearanceSettingsPane::availableFonts()
{
    static const std::vector<std::string> fonts{"Helvetica-Light", "Arial", "Avenir-Light", "SF Pro Text", "Menlo"};
    return fonts;
}

AppearanceSettings AppearanceSettingsPane::defaultAppearance()
{
    AppearanceSettings defaults;
    defaults.textScale = TextScaleStep::snapped(1.0);
    return defaults;
}

AppearanceSettingsPane::AppearanceSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , draftSettings(getCachedAppearanceSettings(client_))
    , persistedSettings(draftSettings)
    , revision_(AestheticSystem::currentAppearanceRevision() + 1)
{
}

AppearanceSettingsPane::~AppearanceSettingsPane() = default;

void AppearanceSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    draftSettings = getCachedAppearanceSettings(client_);
    persistedSettings = draftSettings;
    appearanceWebView_ = SettingsPaneBridge::make<ReactAppearanceSettingsWebView>(webView);
    installAppearanceCallbacks();
    cacheUpdatedObserver_ = platform::environment().notifications->addObserver(
        std::string(appearanceSettingsCacheUpdated), weakly([](AppearanceSettingsPane& self, const platform::Notification&) {
            self.handleAppearanceSettingsCacheUpdated();
        }));
}

void AppearanceSettingsPane::refreshAppearance()
{
    if (appearanceWebView_)
        appearanceWebView_->sendThemeChanged();
}

void AppearanceSettingsPane::detach()
{
    discardAppearanceDraft();
    dismissAppearanceColorPicker();
    cacheUpdatedObserver_.cancel();
    detachBridge(appearanceWebView_);
}

void AppearanceSettingsPane::installAppearanceCallbacks()
{
    const std::weak_ptr<ReactAppearanceSettingsWebView> host = appearanceWebView_;
    appearanceWebView_->onReady = weakly([host](AppearanceSettingsPane& self) {
        if (auto page = host.lock())
            self.appearanceReady(page);
    });
    appearanceWebView_->onPreviewDraft = weakly(
        [](AppearanceSettingsPane& self, const ReactAppearanceSettingsDraftPayload& payload) {
            self.previewAppearanceDraft(payload);
        });
    appearanceWebView_->onSaveDraft = weakly([host](AppearanceSettingsPane& self, const std::string& requestId,
                                                    const ReactAppearanceSettingsDraftPayload& payload) {
        if (auto page = host.lock())
            self.saveAppearanceDraft(page, requestId, payload);
    });
    appearanceWebView_->onCancelDraft = weakly([host](AppearanceSettingsPane& self, const std::string& requestId) {
        if (auto page = host.lock())
            self.cancelAppearanceDraft(page, requestId);
    });
    appearanceWebView_->onResetDraft = weakly([host](AppearanceSettingsPane& self, const std::string& requestId) {
        if (auto page = host.lock())
            self.resetAppearanceDraft(page, requestId);
    });
    appearanceWebView_->onOpenColorPicker = weakly(
        [](AppearanceSettingsPane& self, const ReactAppearanceColorPickerRequest& request) {
            self.presentAppearanceColorPicker(request);
        });
}

void AppearanceSettingsPane::appearanceReady(const std::shared_ptr<ReactAppearanceSettingsWebView>& host)
{
    host->sendInit(revision_, draftSettings, availableFonts());
    host_.pageReady();
}

void AppearanceSettingsPane::previewAppearanceDraft(const ReactAppearanceSettingsDraftPayload& payload)
{
    if (!isAvailableFont(payload.values.preferredFont))
        return;
    draftSettings = payload.toAppearanceSettings();
    hasUnsavedAppearanceDraft_ = true;
    draftInSave_ = false;
    AestheticSystem::load(draftSettings.userValues());
}

void AppearanceSettingsPane::saveAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host,
                                                        const std::string& requestId,
                                                        const ReactAppearanceSettingsDraftPayload& payload)
{
    if (!isAvailableFont(payload.values.preferredFont)) {
        host->sendIntentResult(requestId, "error", "Unrecognized font.");
        return;
    }
    inFlightRequestIDs.insert(requestId);
    // The base is taken now: what the cache holds by the time the save's turn comes may already
    // hold another writer's change, which the draft, built before it, would undo.
    auto save = std::make_shared<AppearanceSave>(
        AppearanceSave{.draft = payload.toAppearanceSettings(), .base = persistedSettings, .earlier = savesInFlight_});
    savesInFlight_.push_back(save);
    draftInSave_ = true;
    startChange("appearance save", putAppearanceSettings(host, requestId, std::move(save)));
}

boost::asio::awaitable<void> AppearanceSettingsPane::putAppearanceSettings(
    std::shared_ptr<ReactAppearanceSettingsWebView> host, std::string requestId, std::shared_ptr<AppearanceSave> save)
{
    // Its turn comes after every earlier save's.
    std::function<void(AppearanceSettings&)> change = [save](AppearanceSettings& held) {
        for (const auto& earlier : std::exchange(save->earlier, {}))
            if (earlier->landed)
                save->base = draftOver(save->base, earlier->base, earlier->draft);
        held = draftOver(held, save->base, save->draft);
    };
    std::optional<AppearanceSettings> saved;
    try {
        auto writing = writeAppearanceSettings(client_, std::move(change));
        saved = co_await std::move(writing);
    } catch (const std::exception&) {
    }
    save->landed = saved.has_value();
    std::erase(savesInFlight_, save);
    if (savesInFlight_.empty())
        draftInSave_ = false;
    inFlightRequestIDs.erase(requestId);
    if (!saved) {
        host->sendIntentResult(requestId, "error", std::string(saveFailed));
        co_return;
    }
    const auto settings = *saved;
    AestheticSystem::load(settings.userValues());
    platform::environment().notifications->post(std::string(appearanceSettingsCacheUpdated));
    draftSettings = settings;
    persistedSettings = settings;
    hasUnsavedAppearanceDraft_ = false;
    ++revision_;
    host->sendIntentResult(requestId, "success");
    host->sendSnapshot(revision_, persistedSettings, availableFonts());
}

void AppearanceSettingsPane::cancelAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host,
                                                          const std::string& requestId)
{
    discardAppearanceDraft();
    host->sendIntentResult(requestId, "success");
    host->sendSnapshot(revision_, persistedSettings, availableFonts());
}

void AppearanceSettingsPane::resetAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host,
                                                         const std::string& requestId)
{
    draftSettings = defaultAppearance();
    hasUnsavedAppearanceDraft_ = true;
    draftInSave_ = false;
    AestheticSystem::load(draftSettings.userValues());
    host->sendIntentResult(requestId, "success");
}

void AppearanceSettingsPane::discardAppearanceDraft()
{
    draftSettings = persistedSettings;
    hasUnsavedAppearanceDraft_ = false;
    draftInSave_ = false;
    AestheticSystem::load(persistedSettings.userValues());
}

void AppearanceSettingsPane::handleAppearanceSettingsCacheUpdated()
{
    if (hasUnsavedAppearanceDraft_)
        return;
    const auto cached = client_.settingsCaches().cachedAppearanceSettings.get();
    if (!cached)
        return;
    persistedSettings = *cached;
    draftSettings = *cached;
    ++revision_;
    if (appearanceWebView_)
        appearanceWebView_->sendSnapshot(revision_, *cached, availableFonts());
}

void AppearanceSettingsPane::presentAppearanceColorPicker(const ReactAppearanceColorPickerRequest& request)
{
    if (!appearanceWebView_)
        return;
    const auto& webView = appearanceWebView_->webView();
    const auto window = webView->window();
    if (!window)
        return;
    dismissAppearanceColorPicker();
    auto& environment = platform::environment();
    const auto mouse = environment.windows->mouseLocation();
    const auto frame = window->frame();
    const auto inWebView = webView->convertFromWindow({mouse.x - frame.minX(), mouse.y - frame.minY()});

    auto well = environment.colorPanel->makeColorWell({inWebView, {1, 1}});
    well->setAlphaValue(0);
    well->setColor(platform::Color::sRGB(request.red, request.green, request.blue, 1));
    well->setAction(weakly([](AppearanceSettingsPane& self, platform::ColorWell& sender) {
        self.handleAppearanceColorWellChanged(sender);
    }));
    webView->addSubview(well);
    appearanceColorWell = well;
    appearanceColorPickerField = request.field;
    positionColorPanel(mouse);
    well->activate(true);
}

void AppearanceSettingsPane::positionColorPanel(platform::Point near)
{
    auto& environment = platform::environment();
    const auto screens = environment.windows->screens();
    const auto onScreen = std::find_if(screens.begin(), screens.end(),
                                       [&](const platform::Screen& screen) { return screen.frame.contains(near); });
    const auto screen = onScreen != screens.end() ? std::optional(*onScreen) : environment.windows->mainScreen();
    if (!screen)
        return;
    const auto& visible = screen->visibleFrame;
    auto& panel = *environment.colorPanel;
    const auto size = panel.frame().size;
    const double x = std::min(std::max(near.x, visible.minX()), visible.maxX() - size.width);
    const double y = std::min(std::max(near.y, visible.minY() + size.height), visible.maxY());
    panel.setFrameTopLeftPoint({x, y});
}

void AppearanceSettingsPane::handleAppearanceColorWellChanged(platform::ColorWell& sender)
{
    if (&sender != appearanceColorWell.get() || !appearanceColorPickerField)
        return;
    const auto color = sender.color().components();
    if (!color || !appearanceWebView_)
        return;
    boost::json::object event{{"type", "colorPicked"},
                              {"fieldId", json::rawText(*appearanceColorPickerField)},
                              {"red", color->red},
                              {"green", color->green},
                              {"blue", color->blue}};
    appearanceWebView_->callJS(appearanceWebView_->pageFunction(), {boost::json::value(std::move(event))});
}

void AppearanceSettingsPane::dismissAppearanceColorPicker()
{
    if (appearanceColorWell) {
        appearanceColorWell->deactivate();
        appearanceColorWell->removeFromSuperview();
    }
    appearanceColorWell.reset();
    appearanceColorPickerField.reset();
}

} // namespace nuvlo
