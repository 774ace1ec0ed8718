#include "App/ArtifactPreviews/PreviewConsoleForwarder.h"

namespace nuvlo {

std::string PreviewConsoleForwarder::scriptSource(bool bootstrapsShellModule)
{
    std::string source = R"JS((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  function post(name, body) {
    try { handlers[name].postMessage(body); } catch (e) {}
  }
  function log(level, message) { post("jsLog", { level: level, message: String(message) }); }
  ["log", "error", "warn"].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      log(level, Array.prototype.slice.call(arguments).join(" "));
      return original.apply(console, arguments);
    };
  });
  window.onerror = function (message, source, line, column) {
    log("error", "JS Error: " + message + " at " + source + ":" + line + ":" + column);
    return false;
  };
  window.addEventListener("error", function (event) {
    var target = event.target;
    if (!target || (target.tagName !== "SCRIPT" && target.tagName !== "LINK")) return;
    log("error", "Resource load failed: " + (target.src || target.href || "<unknown resource>"));
  }, true);
  window.addEventListener("unhandledrejection", function (event) {
    var reason = event.reason;
    log("error", "Unhandled promise rejection: " + (reason && reason.stack ? reason.stack : String(reason)));
  });
)JS";
    if (!bootstrapsShellModule)
        return source + "})();";
    return source + R"JS(  if (window.top !== window) return;
  var started = false;
  function bootstrap() {
    if (started) return true;
    var script = document.querySelector('script[type="module"][src]');
    if (!script) return false;
    started = true;
    import(script.src).then(function () {
      post("localWebPreviewBridge", { type: "rendererReady" });
    }, function (error) {
      log("error", "Local preview module bootstrap failed: " + (error && error.stack ? error.stack : String(error)));
    });
    return true;
  }
  if (!bootstrap()) {
    var observer = new MutationObserver(function () {
      if (bootstrap()) observer.disconnect();
    });
    observer.observe(document, { childList: true, subtree: true });
  }
})();)JS";
}

} // namespace nuvlo
