#include "Support/Chromium/ChromiumBrowser.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace nuvlo::testing {

namespace {

// The file holds the port and the browser's path, one per line, once the browser listens.
bool readActivePort(const std::filesystem::path& file, std::string& url)
{
    std::ifstream in(file);
    std::string port;
    std::string path;
    if (!std::getline(in, port) || !std::getline(in, path) || port.empty() || path.empty())
        return false;
    url = "ws://127.0.0.1:" + port + path;
    return true;
}

} // namespace

ChromiumBrowser::ChromiumBrowser(std::chrono::seconds bound)
{
    process_ = std::make_unique<ChildProcessGroup>(std::vector<std::string>{
        "/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--no-first-run", "--remote-debugging-port=0",
        "--user-data-dir=" + profile_.path().string(), "about:blank"});
    const auto file = profile_ / "DevToolsActivePort";
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!readActivePort(file, webSocketURL_)) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            std::ostringstream message;
            message << "Chromium did not announce its DevTools port within " << bound.count() << " s";
            throw std::runtime_error(message.str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace nuvlo::testing
