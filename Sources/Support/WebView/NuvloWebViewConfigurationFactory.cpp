#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

#include <array>

#include <boost/algorithm/string/replace.hpp>
#include <fmt/format.h>

#include "Platform/JSON/JSONWriter.h"
#include "Support/Appearance/TextScaleStep.h"
#include "Support/BackendToken.h"
#include "Support/TextChecks.h"
#include "Support/WebView/BackendCredentialMessageHandler.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

namespace {

// Runs once per document, and only for a "file:" page under the trusted folder. Every request
// and socket to a loopback address asks native code for fresh credentials first; only those to
// the backend's port get the token.
constexpr std::string_view kAuthorizationScript = R"JS((function () {
  var trustedRoot = @trustedRoot@;
  var handlerName = @handlerName@;
  var tokenHeader = @tokenHeader@;
  var acceptProtocol = @acceptProtocol@;
  var tokenProtocolPrefix = @tokenProtocolPrefix@;
  var token = @token@;
  var backendPort = @backendPort@;

  if (window.location.protocol !== "file:") return;
  var path;
  try {
    path = decodeURIComponent(window.location.pathname);
  } catch (error) {
    return;
  }
  if (path.indexOf(trustedRoot) !== 0) return;
  if (window.__nuvloBackendAuthorizationInstalled) return;
  Object.defineProperty(window, "__nuvloBackendAuthorizationInstalled", { value: true, writable: false });

  var pendingRefresh = null;

  function refreshCredentials() {
    var handlers = window.webkit && window.webkit.messageHandlers;
    var handler = handlers && handlers[handlerName];
    if (!handler) return Promise.resolve();
    if (!pendingRefresh) {
      pendingRefresh = Promise.resolve()
        .then(function () { return handler.postMessage(null); })
        .then(function (reply) {
          if (reply && typeof reply.token === "string") token = reply.token;
          if (reply && typeof reply.port === "string") backendPort = reply.port;
        }, function () {})
        .then(function () { pendingRefresh = null; });
    }
    return pendingRefresh;
  }

  var loopbackHosts = { "127.0.0.1": true, "localhost": true, "[::1]": true };

  function parseLoopbackUrl(value) {
    var url;
    try {
      url = new URL(String(value), window.location.href);
    } catch (error) {
      return null;
    }
    if (url.protocol !== "http:" && url.protocol !== "ws:") return null;
    if (url.username || url.password) return null;
    if (!Object.prototype.hasOwnProperty.call(loopbackHosts, url.hostname)) return null;
    return url;
  }

  function isCurrentBackend(url) {
    return token !== null && (url.port || "80") === String(backendPort);
  }

  var nativeFetch = window.fetch.bind(window);
  window.fetch = function nuvloFetch(input, init) {
    var args = arguments;
    var isRequest = typeof Request !== "undefined" && input instanceof Request;
    var target = isRequest ? input.url : input;
    if (!parseLoopbackUrl(target)) return nativeFetch.apply(null, args);
    return refreshCredentials().then(function () {
      var url = parseLoopbackUrl(target);
      if (!isCurrentBackend(url)) return nativeFetch.apply(null, args);
      var headers;
      if (init && init.headers !== undefined) headers = new Headers(init.headers);
      else if (isRequest) headers = new Headers(input.headers);
      else headers = new Headers();
      if (!headers.has(tokenHeader)) headers.set(tokenHeader, token);
      var nextInit = Object.assign({}, init);
      nextInit.headers = headers;
      return nativeFetch(input, nextInit);
    });
  };

  var NativeWebSocket = window.WebSocket;
  function NuvloWebSocket(url, protocols) {
    var parsed = parseLoopbackUrl(url);
    if (!parsed || !isCurrentBackend(parsed)) {
      if (parsed) refreshCredentials();
      return protocols === undefined ? new NativeWebSocket(url) : new NativeWebSocket(url, protocols);
    }
    var offered = protocols === undefined ? [] : Array.isArray(protocols) ? protocols.slice() : [String(protocols)];
    if (offered.indexOf(acceptProtocol) === -1) offered.push(acceptProtocol);
    offered.push(tokenProtocolPrefix + token);
    var socket = new NativeWebSocket(url, offered);
    socket.addEventListener("close", function () { refreshCredentials(); });
    return socket;
  }
  NuvloWebSocket.prototype = NativeWebSocket.prototype;
  ["CONNECTING", "OPEN", "CLOSING", "CLOSED"].forEach(function (name) {
    Object.defineProperty(NuvloWebSocket, name, { value: NativeWebSocket[name] });
  });
  window.WebSocket = NuvloWebSocket;

  refreshCredentials();
})();
)JS";

// The script's seven values, in the order they are written into it.
constexpr std::array<std::string_view, 7> kScriptValueNames{
    "trustedRoot", "handlerName", "tokenHeader", "acceptProtocol", "tokenProtocolPrefix", "token", "backendPort"};

// A text as a JSON string literal; none when it is not valid UTF-8.
std::optional<std::string> jsonText(std::string_view text)
{
    if (!isValidUTF8(text))
        return std::nullopt;
    return json::write(boost::json::value(text));
}

platform::UserScript documentStartScript(std::string source)
{
    return {.source = std::move(source),
            .injectionTime = platform::InjectionTime::atDocumentStart,
            .mainFrameOnly = true,
            .world = platform::ContentWorld::page};
}

} // namespace

platform::WebViewConfiguration NuvloWebViewConfigurationFactory::makeConfiguration(const Options& options)
{
    platform::WebViewConfiguration configuration;
    configuration.preferences["allowFileAccessFromFileURLs"] = true;
    auto& content = *configuration.userContentController;
    content.addUserScript(documentStartScript(
        fmt::format("window.nuvloBlueprintReveal = {};", options.blueprintReveal ? "true" : "false")));
    content.addUserScript(documentStartScript(TextScaleStep::firstPaintScriptSource(options.textScale)));
    if (!options.trustedAssetRootPath)
        return configuration;

    const auto webviewToken = options.webviewToken();
    const BackendPort port = options.backendPortProvider();
    // A port the tokens may not go to starts the page without one; it asks again later.
    const auto token = port.trusted ? webviewToken : std::nullopt;
    auto script = backendAuthorizationScriptSource(token, port.number, options.trustedAssetRootPath);
    if (!script)
        return configuration;
    auto handler = std::make_shared<const BackendCredentialMessageHandler>(
        options.webviewToken, options.backendPortProvider, *options.trustedAssetRootPath);
    content.addScriptMessageHandlerWithReply(std::string(credentialHandlerName),
                                             BackendCredentialMessageHandler::handler(std::move(handler)),
                                             platform::ContentWorld::page);
    content.addUserScript(documentStartScript(std::move(*script)));
    return configuration;
}

std::optional<std::string> NuvloWebViewConfigurationFactory::backendAuthorizationScriptSource(
    const std::optional<std::string>& initialWebviewToken, std::int64_t initialBackendPort,
    const std::optional<std::string>& trustedAssetRootPath)
{
    if (initialBackendPort < 1 || initialBackendPort > 65535 || !trustedAssetRootPath || trustedAssetRootPath->empty())
        return std::nullopt;
    const bool tokenValid = initialWebviewToken && BackendToken::isValid(*initialWebviewToken);
    const std::array<std::optional<std::string>, 7> values{
        jsonText(TrustedPageFrame::rootWithSlash(*trustedAssetRootPath)),
        jsonText(credentialHandlerName),
        jsonText(BackendToken::header),
        jsonText("nuvlo.v1"),
        jsonText("nuvlo.token."),
        tokenValid ? jsonText(*initialWebviewToken) : std::optional<std::string>("null"),
        jsonText(std::to_string(initialBackendPort)),
    };
    std::string script(kAuthorizationScript);
    // Last to first: each marker then lies before every value written so far, whatever they hold.
    for (std::size_t i = values.size(); i-- > 0;) {
        if (!values[i])
            return std::nullopt;
        boost::algorithm::replace_first(script, "@" + std::string(kScriptValueNames[i]) + "@", *values[i]);
    }
    return script;
}

} // namespace nuvlo
