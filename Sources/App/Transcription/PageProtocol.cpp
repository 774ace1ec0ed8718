#include "App/Transcription/PageProtocol.h"

#include <algorithm>
#include <vector>

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

namespace {

boost::json::value sortedKeys(const boost::json::value& value)
{
    if (const auto* array = value.if_array()) {
        boost::json::array sorted;
        for (const auto& element : *array)
            sorted.push_back(sortedKeys(element));
        return sorted;
    }
    const auto* object = value.if_object();
    if (!object)
        return value;
    std::vector<const boost::json::key_value_pair*> members;
    for (const auto& member : *object)
        members.push_back(&member);
    std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->key() < b->key(); });
    boost::json::object sorted;
    for (const auto* member : members)
        sorted[member->key()] = sortedKeys(member->value());
    return sorted;
}

} // namespace

std::optional<std::filesystem::path> PageProtocol::assetsFolder()
{
    const auto& bundle = platform::environment().mainBundle;
    const auto resources = bundle ? bundle->resourcePath() : std::nullopt;
    if (!resources)
        return std::nullopt;
    return (*resources / assetFolderName).lexically_normal();
}

void PageProtocol::loadPage(platform::WebView& webView, std::string_view pagePath)
{
    const auto assets = assetsFolder();
    if (!assets)
        return;
    const auto page = *assets / pagePath;
    if (!platform::environment().fileSystem->fileExists(page))
        return;
    webView.loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(assets->string()));
}

bool PageProtocol::isFromTrustedPage(const platform::ScriptMessage& message)
{
    const auto assets = assetsFolder();
    return assets && TrustedPageFrame::isTrustedMainFrame(message, assets->string());
}

std::optional<PageProtocol::Message> PageProtocol::accept(const platform::ScriptMessage& message,
                                                          std::string_view handlerName)
{
    if (message.name != handlerName || !isFromTrustedPage(message))
        return std::nullopt;
    const auto* body = message.body.if_object();
    const auto type = body ? messageType(*body) : std::nullopt;
    if (!type)
        return std::nullopt;
    return Message{*type, *body};
}

std::optional<std::string_view> PageProtocol::messageType(const boost::json::object& body)
{
    const auto* type = body.if_contains("type");
    if (!type || !type->is_string())
        return std::nullopt;
    return std::string_view(type->get_string());
}

bool PageProtocol::isCurrentVersion(const boost::json::object& body)
{
    const auto* value = body.if_contains("protocolVersion");
    return value && value->is_number() && value->to_number<double>() == double(version);
}

boost::json::object PageProtocol::stateEvent(std::string_view type, std::int64_t revision, boost::json::object payload)
{
    payload["type"] = type;
    payload["revision"] = revision;
    payload["protocolVersion"] = version;
    return payload;
}

boost::json::object PageProtocol::initEvent(boost::json::object theme)
{
    return {{"type", "init"}, {"protocolVersion", version}, {"theme", std::move(theme)}};
}

std::optional<std::string> PageProtocol::sortedSignature(const boost::json::value& value)
{
    try {
        return json::write(sortedKeys(value));
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

} // namespace nuvlo
