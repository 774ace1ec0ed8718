// What native code told a headless page through DOM events: the details of each
// `window.dispatchEvent(new CustomEvent('<name>', { detail: … }))` it evaluated.
#pragma once

#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/Headless/HeadlessWebView.h"

namespace nuvlo::testing {

// The details of the pending `name` events, oldest first; every pending evaluation is completed.
std::vector<boost::json::value> takeDispatchedEventDetails(platform::headless::HeadlessWebView& webView, std::string_view name);

} // namespace nuvlo::testing
