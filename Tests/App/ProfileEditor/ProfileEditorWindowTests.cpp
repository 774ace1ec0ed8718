// The memory and skill editor: one window per item through the launcher, the page's configuration
// and messages, the ways a window ends and what each reports, and a missing page.
#include <gtest/gtest.h>

#include "App/ProfileEditor/ProfileEditorWebView.h"
#include "App/ProfileEditor/ProfileEditorWindowController.h"
#include "App/ProfileEditor/ProfileEditorWindows.h"
#include "App/ProfileEditor/SkillWindowsTest.h"
#include "App/Wiring/ServiceWiring.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"

namespace nuvlo::testing {
namespace {

using Mode = ProfileEditorRequest::Mode;

class ProfileEditorWindowTest : public SkillWindowsTest {
protected:
    ProfileEditorWindowTest()
    {
        writePage(ProfileEditorWebView::assetFolderName, ProfileEditorWebView::pagePath);
        ProfileEditorWindows::install(client(), plainOptions);
    }
    ~ProfileEditorWindowTest() override
    {
        ProfileEditorWindows::install(client(), plainOptions);
        ProfileEditorLauncher::shared().install({});
    }

    void open(const ProfileEditorRequest& request, std::string name)
    {
        ProfileEditorLauncher::shared().open(request, [this, name](bool changed) { closes.emplace_back(name, changed); });
        env.runUntilIdle();
    }
    void postToEditor(boost::json::value body, bool mainFrame = true)
    {
        post(ProfileEditorWebView::handlerName, ProfileEditorWebView::assetFolderName, ProfileEditorWebView::pagePath,
             std::move(body), mainFrame);
    }
    std::shared_ptr<ProfileEditorWindowController> controller(const ProfileEditorRequest& request) const
    {
        return ProfileEditorWindows::controller(request.windowKey());
    }

    std::vector<std::pair<std::string, bool>> closes;
};

TEST_F(ProfileEditorWindowTest, TheSameSkillOpensOneWindowAndOnlyTheFirstCallerIsTold)
{
    const ProfileEditorRequest skill{Mode::skill, "notes"};
    open(skill, "first");
    const auto window = controller(skill)->window();
    window->orderOut();
    open(skill, "second");
    EXPECT_EQ(platform->webViews->webViews().size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());

    postToEditor(boost::json::object{{"action", "saved"}, {"didChange", true}});
    EXPECT_EQ(closes, (std::vector<std::pair<std::string, bool>>{{"first", true}}));
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(controller(skill));

    // After it ended, a new window.
    open(skill, "third");
    ASSERT_TRUE(controller(skill));
    EXPECT_NE(controller(skill)->window(), window);
    EXPECT_EQ(platform->webViews->webViews().size(), 2u);
}

TEST_F(ProfileEditorWindowTest, AFileAndAProposalOfTheSameTextAreTwoWindows)
{
    open({Mode::memoryFile, "notes.md"}, "file");
    open({Mode::memoryProposal, "notes.md"}, "proposal");
    ASSERT_TRUE(controller({Mode::memoryFile, "notes.md"}));
    ASSERT_TRUE(controller({Mode::memoryProposal, "notes.md"}));
    EXPECT_NE(controller({Mode::memoryFile, "notes.md"}), controller({Mode::memoryProposal, "notes.md"}));
}

TEST_F(ProfileEditorWindowTest, TheWindowIsSizedAndTitledByItsItem)
{
    struct Case {
        ProfileEditorRequest request;
        const char* title;
    };
    for (const auto& [request, title] : {Case{{Mode::memoryFile, "notes.md"}, "Edit notes.md"},
                                         Case{{Mode::skill, "s"}, "Edit Skill"},
                                         Case{{Mode::memoryProposal, "p"}, "Review Memory"},
                                         Case{{Mode::skillCandidate, "c"}, "Review Skill"}}) {
        open(request, title);
        const auto window = controller(request)->window();
        EXPECT_EQ(window->title(), title);
        EXPECT_EQ(window->frame().size, (platform::Size{760, 620})) << title;
    }
}

TEST_F(ProfileEditorWindowTest, ThePageIsConfiguredBeforeItsScriptsWithFiveKeys)
{
    open({Mode::skill, "s/1"}, "skill");
    const auto script = userScript("window.nuvloProfileEditorConfig = ");
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(script.ends_with(";"));
    const auto prefix = std::string("window.nuvloProfileEditorConfig = ");
    const auto config = json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1)).as_object();
    EXPECT_EQ(config.size(), 5u);
    EXPECT_EQ(config.at("mode"), "skill");
    EXPECT_EQ(config.at("identifier"), "s/1");
    EXPECT_EQ(config.at("apiBaseUrl").as_string(), client().baseURL());
    EXPECT_TRUE(config.at("theme").is_object());
    EXPECT_TRUE(config.contains("fonts"));
}

TEST_F(ProfileEditorWindowTest, AFinishReportsTheChangeOnlyWhenItIsTheBooleanTrue)
{
    struct Case {
        boost::json::object body;
        bool changed;
    };
    const std::vector<Case> cases{{{{"action", "saved"}}, false},
                                  {{{"action", "saved"}, {"didChange", "true"}}, false},
                                  {{{"action", "declined"}, {"didChange", true}}, true},
                                  {{{"action", "close"}, {"didChange", false}}, false}};
    for (std::size_t index = 0; index < cases.size(); ++index) {
        closes.clear();
        const ProfileEditorRequest request{Mode::skillCandidate, std::to_string(index)};
        open(request, "editor");
        postToEditor(cases[index].body);
        EXPECT_EQ(closes, (std::vector<std::pair<std::string, bool>>{{"editor", cases[index].changed}})) << index;
    }
}

TEST_F(ProfileEditorWindowTest, OtherMessagesAndSubFramesDoNothing)
{
    const ProfileEditorRequest request{Mode::skill, "s"};
    open(request, "editor");
    const auto window = controller(request)->window();
    postToEditor(boost::json::object{{"action", "saved"}, {"didChange", true}}, false);
    postToEditor(boost::json::object{{"action", "dance"}});
    postToEditor(boost::json::object{{"action", 3}});
    postToEditor(boost::json::array{"saved"});
    postToEditor(boost::json::object{{"action", "openSourceTask"}, {"taskId", ""}});
    postToEditor(boost::json::object{{"action", "openSourceTask"}});
    lastWebView()->postScriptMessage(ProfileEditorWebView::handlerName, boost::json::object{{"action", "close"}},
                                     "https://example.com/profile-editor.html", true);
    env.runUntilIdle();
    EXPECT_TRUE(closes.empty());
    EXPECT_FALSE(window->isClosed());
    EXPECT_FALSE(window->isMiniaturized());

    postToEditor(boost::json::object{{"action", "minimize"}});
    EXPECT_TRUE(window->isMiniaturized());
    EXPECT_TRUE(closes.empty());
}

TEST_F(ProfileEditorWindowTest, ClosingTheWindowReportsNoChangeOnce)
{
    const ProfileEditorRequest request{Mode::skill, "s"};
    open(request, "button");
    controller(request)->window()->performClose();
    env.runUntilIdle();
    open(request, "keys");
    pressCommandW(*controller(request)->window());
    EXPECT_EQ(closes, (std::vector<std::pair<std::string, bool>>{{"button", false}, {"keys", false}}));
    EXPECT_FALSE(controller(request));
}

// The quit takes the launcher away: every editor still open closes with it while the runtime that
// runs its page lives, not at the next launch in the same process or when statics go.
TEST_F(ProfileEditorWindowTest, EditorsStillOpenCloseWhenTheWiringIsRemoved)
{
    const ProfileEditorRequest file{Mode::memoryFile, "notes.md"};
    const ProfileEditorRequest skill{Mode::skill, "s"};
    open(file, "file");
    open(skill, "skill");
    const auto window = controller(file)->window();
    ServiceWiring::remove();
    env.runUntilIdle();
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(controller(file));
    EXPECT_FALSE(controller(skill));
    EXPECT_EQ(closes, (std::vector<std::pair<std::string, bool>>{{"file", false}, {"skill", false}}));
}

TEST_F(ProfileEditorWindowTest, ThemeChangesKeepTheConfigurationAndCallThePageOnlyIfItListens)
{
    const ProfileEditorRequest request{Mode::skill, "s"};
    open(request, "editor");
    pageCalls();
    controller(request)->refreshAppearance();
    const auto calls = pageCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].starts_with("window.nuvloProfileEditorConfig = { ...(window.nuvloProfileEditorConfig || {}), theme: "));
    EXPECT_NE(calls[0].find("window.nuvloProfileEditor?.onThemeChanged?.("), std::string::npos);
}

TEST_F(ProfileEditorWindowTest, AMissingPageLeavesAnEmptyWindowAndOneLogLine)
{
    std::filesystem::remove_all(resources() / ProfileEditorWebView::assetFolderName);
    const ProfileEditorRequest request{Mode::skill, "s"};
    open(request, "editor");
    const auto page = resources() / ProfileEditorWebView::assetFolderName / ProfileEditorWebView::pagePath;
    std::vector<DevLogEntry> errors;
    for (const auto& entry : devLog)
        if (entry.level == DevLogLevel::error)
            errors.push_back(entry);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "[ERROR] [ProfileEditorWebView] HTML file not found at " + page.string());
    EXPECT_EQ(errors[0].context, "ProfileEditor");
    ASSERT_TRUE(controller(request));
    EXPECT_TRUE(controller(request)->window()->isVisible());
    controller(request)->window()->performClose();
    env.runUntilIdle();
    EXPECT_EQ(closes, (std::vector<std::pair<std::string, bool>>{{"editor", false}}));
}

} // namespace
} // namespace nuvlo::testing
