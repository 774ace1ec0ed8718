#include "Support/ProcessWaiting.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace nuvlo::testing {

std::string fileContents(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool eventually(const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace nuvlo::testing
