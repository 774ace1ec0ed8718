// The models pane's download state. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

class ModelDownloadViewModel {
public:
    // Stops what the pane started while it was shown; nothing runs yet.
    void cleanup() {}
};

} // namespace nuvlo
