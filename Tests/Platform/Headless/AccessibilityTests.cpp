// The scripted accessibility tree and the trust check.
#include "Platform/Accessibility.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::platform::headless {
namespace {

using AccessibilityTests = testing::PlatformTest;

TEST_F(AccessibilityTests, TheTrustCheckPromptsOnlyWhenAskedToAndAccessIsWithheld)
{
    auto& accessibility = *environment().accessibility;
    EXPECT_FALSE(accessibility.isProcessTrusted(false));
    EXPECT_EQ(platform.accessibility->promptsShown(), 0);
    EXPECT_FALSE(accessibility.isProcessTrusted(true));
    EXPECT_EQ(platform.accessibility->promptsShown(), 1);
    platform.accessibility->setTrusted(true);
    EXPECT_TRUE(accessibility.isProcessTrusted(true));
    EXPECT_EQ(platform.accessibility->promptsShown(), 1);
}

TEST_F(AccessibilityTests, ElementsReadAsScripted)
{
    auto& accessibility = *environment().accessibility;
    auto field = std::make_shared<HeadlessAccessibilityElement>();
    field->setValue("AXValue", std::string("text"));
    field->setValue("AXSelectedTextRange", AccessibilityRange{1, 2});
    field->setNoValue("AXSelectedText");
    field->setFailure("AXContents", AccessibilityError::cannotComplete);
    platform.accessibility->systemWide().setValue("AXFocusedUIElement", field);

    const auto focused = accessibility.systemWideElement()->attributeValue("AXFocusedUIElement");
    ASSERT_NE(focused.valueAs<std::shared_ptr<AccessibilityElement>>(), nullptr);
    const auto& element = **focused.valueAs<std::shared_ptr<AccessibilityElement>>();
    EXPECT_EQ(*element.attributeValue("AXValue").valueAs<std::string>(), "text");
    EXPECT_EQ(element.attributeValue("AXValue").valueAs<AccessibilityRange>(), nullptr);
    EXPECT_EQ(*element.attributeValue("AXSelectedTextRange").valueAs<AccessibilityRange>(), (AccessibilityRange{1, 2}));
    const auto nothing = element.attributeValue("AXSelectedText");
    EXPECT_FALSE(nothing.error);
    EXPECT_FALSE(nothing.value);
    EXPECT_EQ(element.attributeValue("AXContents").error, AccessibilityError::cannotComplete);
    EXPECT_EQ(element.attributeValue("AXTextContent").error, AccessibilityError::attributeUnsupported);
}

TEST_F(AccessibilityTests, AnApplicationsElementIsFoundByItsProcess)
{
    auto& accessibility = *environment().accessibility;
    platform.accessibility->application(42).setValue("AXTitle", std::string("Notes"));
    EXPECT_EQ(*accessibility.applicationElement(42)->attributeValue("AXTitle").valueAs<std::string>(), "Notes");
    EXPECT_EQ(accessibility.applicationElement(43)->attributeValue("AXTitle").error,
              AccessibilityError::attributeUnsupported);
}

} // namespace
} // namespace nuvlo::platform::headless
