#include "Support/WebView/PageConsoleForwarder.h"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace nuvlo {

std::string PageConsoleForwarder::script(std::string_view handlerName)
{
    return "(function () {\n  var handlerName = " + boost::json::serialize(boost::json::string(handlerName)) + ";\n" +
           R"JS(  function post(level, message) {
    try { window.webkit.messageHandlers[handlerName].postMessage({ level: level, message: message }); } catch (e) {}
  }
  ["log", "error", "warn"].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      post(level, Array.prototype.map.call(arguments, function (part) { return String(part); }).join(" "));
      if (original) { return original.apply(console, arguments); }
    };
  });
  window.onerror = function (message, source, line, column) {
    post("error", "JS Error: " + message + " at " + source + ":" + line + ":" + column);
    return false;
  };
})();)JS";
}

} // namespace nuvlo
