#include "Settings/Transcription/ReactCloudTranscriptionWebView.h"

#include "Settings/Transcription/CloudTranscriptionIntentParser.h"
#include "Support/EnteredKey.h"

namespace nuvlo {

void ReactCloudTranscriptionWebView::sendState(const Body& state) const { sendEvent({{"type", "state"}, {"state", state}}); }

void ReactCloudTranscriptionWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    if (!requestId)
        return malformed(type);
    if (type == "requestUpdateSettings") {
        if (const auto patch = CloudTranscriptionIntentParser::settingsPatch(body.if_contains("patch")))
            return fire(onRequestUpdateSettings, *requestId, *patch);
        return malformed(type);
    }
    const auto provider = CloudTranscriptionIntentParser::provider(body.if_contains("provider"));
    if (provider && type == "requestSaveKey") {
        const auto key = stringValue(body, "key");
        if (const auto entered = key ? enteredKey(*key) : std::nullopt)
            return fire(onRequestSaveKey, *requestId, *provider, *entered);
    } else if (provider && type == "requestRemoveKey") {
        return fire(onRequestRemoveKey, *requestId, *provider);
    } else if (provider && type == "requestCheck") {
        return fire(onRequestCheck, *requestId, *provider);
    }
    malformed(type);
}

} // namespace nuvlo
