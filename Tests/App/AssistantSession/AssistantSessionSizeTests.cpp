#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Size = AssistantSessionViewModel::Size;

class AssistantSessionSize : public AssistantSessionTest {
protected:
    AssistantSessionSize()
    {
        makeModel();
        requests_ = model->idealSizeUpdateRequest.subscribe([this](const double& width, const double& height) {
            sent.push_back({width, height});
        });
    }

    std::vector<Size> sent;

private:
    runtime::Subscription requests_;
};

TEST_F(AssistantSessionSize, TheResultAsksForRoomByItsLengthAndThrottlesItsRequests)
{
    struct Case {
        std::size_t characters;
        double textHeight;
        Size window;
    };
    const std::vector<Case> cases{{179, 140, {520, 290}}, {2099, 700, {520, 850}}, {5000, 700, {520, 850}}};
    for (const auto& c : cases) {
        model->publish(model->assistantOutput, std::string(c.characters, 'x'));
        sent.clear();
        model->updateIdealSizes(true);
        drive(400ms);
        EXPECT_EQ(model->currentIdealTextHeight.get(), c.textHeight) << c.characters;
        EXPECT_EQ(sent, std::vector<Size>{c.window}) << c.characters;
    }

    // Three requests within 0.1 s of the last one: one more, 0.3 s after it, with the latest size.
    sent.clear();
    model->performSizeUpdate();
    const auto began = env.clock().now();
    runtime::TimePoint delayedAt{};
    auto watch = model->idealSizeUpdateRequest.subscribe([&](const double&, const double&) { delayedAt = env.clock().now(); });
    for (const double height : {300.0, 310.0, 320.0}) {
        model->currentIdealWidgetHeight = height;
        model->scheduleThrottledSizeUpdate();
        env.fastForwardBy(30ms);
    }
    drive(500ms);
    EXPECT_EQ(sent, (std::vector<Size>{{520, 850}, {520, 320}}));
    EXPECT_EQ(delayedAt - began, 300ms);

    // Collapsed, every request is the small form.
    sent.clear();
    model->setResultChromeCollapsed(true);
    model->updateIdealSizes(true);
    model->performSizeUpdate();
    EXPECT_EQ(sent, (std::vector<Size>{{260, 87}, {260, 87}, {260, 87}}));
}

} // namespace
} // namespace nuvlo::testing
