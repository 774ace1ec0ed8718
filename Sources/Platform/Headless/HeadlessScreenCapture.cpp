#include "Platform/Headless/HeadlessScreenCapture.h"

namespace nuvlo::platform::headless {

boost::asio::awaitable<WindowScreenshot> HeadlessScreenCapture::captureFrontmostWindow()
{
    ++frontmostCaptures_;
    co_return nextResult();
}

boost::asio::awaitable<WindowScreenshot> HeadlessScreenCapture::captureWindow(WindowDescription window)
{
    capturedWindows_.push_back(std::move(window));
    co_return nextResult();
}

boost::asio::awaitable<WindowScreenshot> HeadlessScreenCapture::captureSelectedRegion()
{
    ++regionCaptures_;
    co_return nextResult();
}

void HeadlessScreenCapture::scriptResults(std::vector<WindowScreenshot> results)
{
    results_.assign(results.begin(), results.end());
}

WindowScreenshot HeadlessScreenCapture::nextResult()
{
    if (results_.empty()) {
        WindowScreenshot nothing;
        nothing.error = "no window to capture";
        return nothing;
    }
    auto result = results_.front();
    if (results_.size() > 1)
        results_.pop_front();
    return result;
}

} // namespace nuvlo::platform::headless
