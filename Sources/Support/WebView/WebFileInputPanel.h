// The open panel behind a page's file input: a sheet of the web view's window, or a panel of its
// own above the floating windows when the web view is in none.
#pragma once

#include <memory>

#include "Platform/WebView.h"

namespace nuvlo {

struct WebFileInputPanel {
    // The completion gets the chosen file URLs, or none when the user cancelled.
    static void present(const platform::OpenPanelParameters& parameters, const platform::WebView& webView,
                        platform::FileInputCompletion completion);
};

} // namespace nuvlo
