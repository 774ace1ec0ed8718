// The appearance pane: the draft previewed across the program, its saves (in the record's one
// order, each sending only what the person changed over what the backend holds), cancel and
// reset, the cache kept in step, and the colour panel fed by a hidden well. Its ready
// message is the page's: it brings the pane's init and tells the window the page is ready. A close
// puts the saved appearance back. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/AppearanceSettings.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Settings/Appearance/ReactAppearanceColorPickerRequest.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo::platform {
class ColorWell;
} // namespace nuvlo::platform

namespace nuvlo {

class ReactAppearanceSettingsWebView;

class AppearanceSettingsPane final : public SettingsPaneOf<AppearanceSettingsPane> {
public:
    explicit AppearanceSettingsPane(SettingsPaneHost& host);
    ~AppearanceSettingsPane() override;

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void refreshAppearance() override;
    void detach() override;

    // The fonts the pane offers; a draft with another font is refused.
    static const std::vector<std::string>& availableFonts();
    // What a reset puts in the draft.
    static AppearanceSettings defaultAppearance();

    // For the text-size shortcuts, which change an unsaved draft instead of the settings; a draft
    // handed to a save takes no more changes, so a key then changes the settings.
    bool hasUnsavedAppearanceDraft() const { return hasUnsavedAppearanceDraft_ && !draftInSave_; }
    AppearanceSettings draftSettings;
    const std::shared_ptr<ReactAppearanceSettingsWebView>& appearanceWebView() const { return appearanceWebView_; }
    std::int64_t revision() const { return revision_; }

private:
    void installAppearanceCallbacks();
    void appearanceReady(const std::shared_ptr<ReactAppearanceSettingsWebView>& host);
    void previewAppearanceDraft(const ReactAppearanceSettingsDraftPayload& payload);
    void saveAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host, const std::string& requestId,
                             const ReactAppearanceSettingsDraftPayload& payload);
    // A save asked for: its draft and the record the draft began from, what the page was last
    // shown. Saves asked earlier and still in flight are not in that record yet while their
    // changes are in the draft: those that land are added to the base when its turn comes.
    struct AppearanceSave {
        AppearanceSettings draft;
        AppearanceSettings base;
        std::vector<std::shared_ptr<AppearanceSave>> earlier;
        bool landed = false;
    };
    boost::asio::awaitable<void> putAppearanceSettings(std::shared_ptr<ReactAppearanceSettingsWebView> host,
                                                       std::string requestId, std::shared_ptr<AppearanceSave> save);
    void cancelAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host, const std::string& requestId);
    void resetAppearanceDraft(const std::shared_ptr<ReactAppearanceSettingsWebView>& host, const std::string& requestId);
    void discardAppearanceDraft();
    void handleAppearanceSettingsCacheUpdated();

    // The colour panel.
    void presentAppearanceColorPicker(const ReactAppearanceColorPickerRequest& request);
    void dismissAppearanceColorPicker();
    void handleAppearanceColorWellChanged(platform::ColorWell& sender);
    void positionColorPanel(platform::Point near);

    std::shared_ptr<ReactAppearanceSettingsWebView> appearanceWebView_;
    runtime::Subscription cacheUpdatedObserver_;
    AppearanceSettings persistedSettings;
    std::int64_t revision_ = 0;
    std::set<std::string> inFlightRequestIDs;
    // The saves asked for and in flight, in the order asked.
    std::vector<std::shared_ptr<AppearanceSave>> savesInFlight_;
    bool draftInSave_ = false;
    bool hasUnsavedAppearanceDraft_ = false;
    std::shared_ptr<platform::ColorWell> appearanceColorWell;
    std::optional<ReactAppearanceColorPickerField> appearanceColorPickerField;
};

} // namespace nuvlo
