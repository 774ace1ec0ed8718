#include "Settings/Appearance/ReactAppearanceSettingsWebView.h"

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/TextChecks.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/WebFileInputPanel.h"

namespace nuvlo {

ReactAppearanceSettingsWebView::ReactAppearanceSettingsWebView(std::shared_ptr<FirstClickWebView> host)
    : SettingsPaneBridge(host->webView(), std::string(handler))
    , host_(std::move(host))
{
}

std::string ReactAppearanceSettingsWebView::settingsConfigScriptSource(const std::string& apiBaseURL)
{
    std::string config = "{}";
    if (isValidUTF8(apiBaseURL)) {
        try {
            config = json::write(boost::json::object{{"apiBaseUrl", apiBaseURL}});
        } catch (const json::EncodingError&) {
        }
    }
    return "window.nuvloSettingsConfig = " + config + ";";
}

std::shared_ptr<ReactAppearanceSettingsWebView> ReactAppearanceSettingsWebView::make(
    const NuvloWebViewConfigurationFactory::Options& options, const std::string& apiBaseURL)
{
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    configuration.userContentController->addUserScript(
        {settingsConfigScriptSource(apiBaseURL), platform::InjectionTime::atDocumentStart, true, platform::ContentWorld::page});
    auto host = FirstClickWebView::make({}, std::move(configuration));
    auto& webView = *host->webView();
    webView.setDrawsBackground(false);
    webView.setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    webView.setFileInputHandler([view = std::weak_ptr(host->webView())](const platform::OpenPanelParameters& parameters,
                                                                       platform::FileInputCompletion completion) {
        if (auto webView = view.lock())
            WebFileInputPanel::present(parameters, *webView, std::move(completion));
        else
            completion(std::nullopt);
    });
    auto bridge = std::shared_ptr<ReactAppearanceSettingsWebView>(new ReactAppearanceSettingsWebView(std::move(host)));
    bridge->registerHandler();
    return bridge;
}

void ReactAppearanceSettingsWebView::loadContent()
{
    auto& environment = platform::environment();
    const auto resources = environment.mainBundle->resourcePath();
    if (!resources)
        return;
    const auto root = *resources / assetFolder;
    const auto page = root / pagePath;
    const auto status = environment.fileSystem->status(page);
    if (!status || !status->isRegularFile)
        return;
    webView()->loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(root.string()));
}

void ReactAppearanceSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto draft = [&]() -> std::optional<ReactAppearanceSettingsDraftPayload> {
        const auto* raw = objectValue(body, "draft");
        return raw ? ReactAppearanceSettingsDraftPayload::fromRaw(*raw) : std::nullopt;
    };
    if (type == "previewDraft") {
        if (auto payload = draft())
            return fire(onPreviewDraft, *payload);
    } else if (type == "saveDraft") {
        if (auto payload = draft(); payload && requestId)
            return fire(onSaveDraft, *requestId, *payload);
    } else if (type == "cancelDraft") {
        if (requestId)
            return fire(onCancelDraft, *requestId);
    } else if (type == "resetDraft") {
        if (requestId)
            return fire(onResetDraft, *requestId);
    } else if (type == "openColorPicker") {
        if (auto request = ReactAppearanceColorPickerRequest::fromRaw(body))
            return fire(onOpenColorPicker, *request);
    }
    malformed(type);
}

boost::json::object ReactAppearanceSettingsWebView::settingsPayload(std::int64_t revision, const AppearanceSettings& settings,
                                                                    const std::vector<std::string>& availableFonts)
{
    boost::json::array fonts;
    for (const auto& font : availableFonts)
        fonts.emplace_back(font);
    return {{"revision", revision},
            {"availableFonts", std::move(fonts)},
            {"settings", ReactAppearanceSettingsDraftPayload::pageSettings(settings)}};
}

void ReactAppearanceSettingsWebView::sendInit(std::int64_t revision, const AppearanceSettings& settings,
                                              const std::vector<std::string>& availableFonts) const
{
    auto payload = settingsPayload(revision, settings, availableFonts);
    payload["theme"] = AestheticWebPayload::themePayload();
    payload["fonts"] = AestheticWebPayload::fontPayload();
    SettingsPaneBridge::sendInit(std::move(payload));
}

void ReactAppearanceSettingsWebView::sendSnapshot(std::int64_t revision, const AppearanceSettings& settings,
                                                  const std::vector<std::string>& availableFonts) const
{
    auto payload = settingsPayload(revision, settings, availableFonts);
    payload["protocolVersion"] = 1;
    SettingsPaneBridge::sendSnapshot(std::move(payload));
}

void ReactAppearanceSettingsWebView::sendThemeChanged() const
{
    sendEvent({{"type", "themeChanged"},
               {"theme", AestheticWebPayload::themePayload()},
               {"fonts", AestheticWebPayload::fontPayload()}});
}

void ReactAppearanceSettingsWebView::sendDraftTextScale(double textScale) const
{
    sendEvent({{"type", "draftTextScale"}, {"textScale", textScale}});
}

} // namespace nuvlo
