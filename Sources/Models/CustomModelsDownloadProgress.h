// How far one custom model's download has come, as the custom-models pane shows it.
#pragma once

#include <string>

namespace nuvlo {

struct CustomModelsDownloadProgress {
    double progress = 0;
    std::string status;
};

} // namespace nuvlo
