// Finds the text the user selected in the frontmost application: through the accessibility
// interface first, then by making that application copy its selection and reading the
// pasteboard, which is put back as it was.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Services/TextSelection/TextSelectionResult.h"

namespace nuvlo {

class TextSelectionService {
public:
    // Runs on the main thread, without suspending once started, so detections never interleave;
    // the copy fallback blocks it for 50 ms on the runtime's clock. Never fails: when nothing is
    // found, the empty result.
    boost::asio::awaitable<TextSelectionResult> detectTextSelection();
};

} // namespace nuvlo
