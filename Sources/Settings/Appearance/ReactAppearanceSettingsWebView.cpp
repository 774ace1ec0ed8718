#include "Settings/Appearance/ReactAppearanceSettingsWebView.h"

#include "Support/Appearance/AestheticWebPayload.h"

namespace nuvlo {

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
