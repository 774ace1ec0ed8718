// Finding the selected text through the scripted accessibility tree, then through a copy.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>

#include <fmt/format.h>

#include "Services/TextSelection/TextSelectionService.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using platform::AccessibilityError;
using platform::AccessibilityRange;
using platform::PasteboardItem;
using platform::PasteboardType;
using platform::headless::HeadlessAccessibilityElement;

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class TextSelectionServiceTests : public testing::PlatformTest {
protected:
    TextSelectionServiceTests()
    {
        platform.accessibility->setTrusted(true);
        platform.workspace->setRunningApplications(
            {{.processIdentifier = 7, .localizedName = "Notes", .isActive = false},
             {.processIdentifier = 8, .localizedName = "Notes", .isActive = true}});
        platform.accessibility->systemWide().setValue("AXFocusedUIElement", field);
    }

    TextSelectionResult detect()
    {
        testing::StartedTask<TextSelectionResult> task(TextSelectionService().detectTextSelection());
        // The copy fallback blocks the main thread on the clock; a clock hand moves it meanwhile.
        env.whileBlocked(1s, [this] { env.runUntilIdle(); });
        EXPECT_TRUE(task.done());
        return task.value();
    }

    std::size_t postedCopies() const { return platform.keyEvents->postedEvents().size() / 2; }

    std::shared_ptr<HeadlessAccessibilityElement> field = std::make_shared<HeadlessAccessibilityElement>();
};

TEST_F(TextSelectionServiceTests, WithoutAccessAnEmptyResultAndNoPrompt)
{
    platform.accessibility->setTrusted(false);
    field->setValue("AXSelectedText", std::string("chosen"));
    EXPECT_EQ(detect(), TextSelectionResult::empty());
    EXPECT_EQ(TextSelectionResult::empty().applicationName, "Unknown");
    EXPECT_EQ(platform.accessibility->promptsShown(), 0);
    EXPECT_EQ(postedCopies(), 0u);
}

struct FieldCase {
    const char* name;
    std::optional<std::string> selectedText;
    std::optional<std::string> value;
    std::optional<AccessibilityRange> range;
    std::optional<std::string> contents;
    TextSelectionResult expected;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class FocusedFieldTests : public TextSelectionServiceTests, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FocusedFieldTests, TakesOrPassesOverWhatTheFieldReports)
{
    const auto& c = GetParam();
    const auto script = [&](const char* attribute, const auto& value) {
        if (value)
            field->setValue(attribute, *value);
        else
            field->setFailure(attribute, AccessibilityError::noValue);
    };
    script("AXSelectedText", c.selectedText);
    script("AXValue", c.value);
    script("AXSelectedTextRange", c.range);
    script("AXContents", c.contents);
    EXPECT_EQ(detect(), c.expected);
}

const auto x600 = std::string(600, 'x');
const auto y40 = std::string(40, 'y');
// 400 user-perceived characters in 1600 UTF-16 code units.
const auto thumbs400 = repeated("\U0001F44D\U0001F3FD", 400);
const auto thumbs500 = repeated("\U0001F44D\U0001F3FD", 500);
const auto thumbs501 = repeated("\U0001F44D\U0001F3FD", 501);

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusedFieldTests,
    ::testing::Values(
        FieldCase{"LongTextSelectedWholeIsTakenForTheFieldsContents", x600, x600, AccessibilityRange{0, 600}, {},
                  TextSelectionResult::empty()},
        FieldCase{"LongTextSelectedInPartIsTaken", x600, y40 + x600, AccessibilityRange{40, 600}, {},
                  {true, x600, {40, 600}, y40 + x600, "Notes", 0.9}},
        FieldCase{"ShortTextWithoutRange", "abc", {}, {}, "xxabcxx", {true, "abc", {0, 3}, "xxabcxx", "Notes", 0.9}},
        FieldCase{"LongTextWithoutRange", std::string(501, 'a'), {}, {}, {}, TextSelectionResult::empty()},
        FieldCase{"EmptySelectionAndAnEmptyRangeOfTheValue", "", "whole", AccessibilityRange{3, 0}, {},
                  TextSelectionResult::empty()},
        FieldCase{"UnreadableContainingText", "abc", {}, AccessibilityRange{0, 3}, {}, {true, "abc", {0, 3}, "", "Notes", 0.5}},
        FieldCase{"CharactersAreCountedAsTheUserSeesThem", thumbs400, {}, AccessibilityRange{0, 1600}, {},
                  {true, thumbs400, {0, 1600}, "", "Notes", 0.5}},
        FieldCase{"FiveHundredCharactersSelectedWholeAreASelection", thumbs500, thumbs500, AccessibilityRange{0, 2000}, {},
                  {true, thumbs500, {0, 2000}, thumbs500, "Notes", 0.9}},
        FieldCase{"OneMoreSelectedWholeIsTheFieldsContents", thumbs501, thumbs501, AccessibilityRange{0, 2004}, {},
                  TextSelectionResult::empty()},
        FieldCase{"ValueWithAPartialRangeIsTakenWhole", {}, "hello world", AccessibilityRange{6, 5}, {},
                  {true, "hello world", {6, 5}, "hello world", "Notes", 0.9}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ends the test program when it is still alive `bound` of real time after the watchdog was set: a
// search that runs on for minutes cannot be stopped from outside, and the suite would only hang.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds bound)
        : thread_([what = std::move(what), bound](std::stop_token stop) {
              std::mutex mutex;
              std::condition_variable_any woken;
              std::unique_lock lock(mutex);
              woken.wait_for(lock, stop, bound, [] { return false; });
              if (stop.stop_requested())
                  return;
              ADD_FAILURE() << what << " still ran after " << bound.count() << " s";
              std::fflush(stdout);
              std::_Exit(EXIT_FAILURE);
          })
    {
    }

private:
    std::jthread thread_;
};

// A long selection within a field of megabytes, repetitive or not, is found in it in about the time
// it takes to read: a search that compares the whole selection at each place that could start it
// takes minutes on a run of one character, or on a log of one line repeated, when the selection
// ends in what only the field's end holds.
TEST_F(TextSelectionServiceTests, ALongSelectionInALargeFieldIsFoundInLinearTime)
{
    struct Case {
        const char* name;
        std::string field;
        // The selection: the field's last bytes.
        std::size_t selected;
        // The selection as reported, when the field no longer holds what is selected.
        std::optional<std::string> reported;
        double confidence;
    };
    constexpr std::size_t mebibyte = 1 << 20;
    const auto run = std::string(4 * mebibyte - 3, '=') + "end";
    const auto notes = [](std::size_t size) {
        std::string text;
        for (std::int64_t line = 0; text.size() < size; ++line)
            text += fmt::format("Line {} of the notes, written on day {} in room {}.\n", line, line % 365, line * 7919 % 1000);
        return text;
    };
    // Made in place: a list would copy each field.
    const Case cases[]{
        {"the second half of a run of one character", run, 2 * mebibyte, {}, 0.9},
        {"the second half of a log of one line and its last",
         repeated(std::string(63, '.').replace(0, 28, "2024-05-01 12:00:00 INFO ok:") + "\n", 16 * mebibyte / 64) + "done\n",
         8 * mebibyte, {}, 0.9},
        {"the end of a large field", notes(100 * mebibyte), 2000, {}, 0.9},
        {"a long selection the field no longer holds", run, 2 * mebibyte, std::string(2 * mebibyte - 3, '=') + "END", 0.5},
    };
    for (const auto& c : cases) {
        const auto from = c.field.size() - c.selected;
        const auto selection = c.reported.value_or(c.field.substr(from));
        const AccessibilityRange range{std::int64_t(from), std::int64_t(c.selected)};
        field->setValue("AXSelectedText", selection);
        field->setValue("AXSelectedTextRange", range);
        field->setValue("AXValue", c.field);
        TextSelectionResult result;
        {
            Watchdog watchdog(std::string("detecting ") + c.name, std::chrono::seconds(20));
            result = detect();
        }
        EXPECT_TRUE(result.hasSelection) << c.name;
        EXPECT_EQ(result.confidence, c.confidence) << c.name;
        EXPECT_EQ(result.selectionRange, range) << c.name;
        EXPECT_TRUE(result.selectedText == selection) << c.name;
        EXPECT_TRUE(result.containingText == c.field) << c.name;
        EXPECT_EQ(postedCopies(), 0u) << c.name;
    }
}

TEST_F(TextSelectionServiceTests, TheActiveApplicationOfThatNameIsAskedWhenTheFocusedElementGivesNothing)
{
    platform.accessibility->systemWide().setFailure("AXFocusedUIElement", AccessibilityError::cannotComplete);
    platform.accessibility->application(7).setValue("AXSelectedText", std::string("from the inactive one"));
    platform.accessibility->application(8).setValue("AXSelectedText", std::string("picked"));
    platform.accessibility->application(8).setValue("AXTextContent", std::string("I picked it"));
    EXPECT_EQ(detect(), (TextSelectionResult{true, "picked", {0, 6}, "I picked it", "Notes", 0.9}));
    EXPECT_EQ(postedCopies(), 0u);
}

TEST_F(TextSelectionServiceTests, ACopyFromTheFrontmostApplicationIsTakenAndTheClipboardPutBack)
{
    const std::vector<PasteboardItem> before{{{{PasteboardType::png, "\x89PNG\r\n\x1a\n..."}}},
                                             {{{PasteboardType::plainText, "old"}, {PasteboardType::rtf, "{\\rtf1 old}"}}}};
    platform.pasteboard->copyFromOtherApplication(before);
    platform.keyEvents->setCopyCommandHandler(
        [&] { platform.pasteboard->copyFromOtherApplication({{{{PasteboardType::plainText, "caf\u00e9 \U0001F600"}}}}); });
    const auto start = env.clock().now();

    EXPECT_EQ(detect(), (TextSelectionResult{true, "caf\u00e9 \U0001F600", {0, 7}, "", "Notes", 0.95}));
    EXPECT_GE(env.clock().now() - start, 50ms);
    EXPECT_EQ(platform.pasteboard->items(), before);

    const auto& posted = platform.keyEvents->postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(posted[i].event.type, i == 0 ? platform::KeyEventType::keyDown : platform::KeyEventType::keyUp);
        EXPECT_EQ(posted[i].event.keyCode, 8);
        EXPECT_EQ(std::uint32_t(posted[i].event.modifiers), 0x100000u);
        EXPECT_EQ(posted[i].tap, platform::EventTap::hid);
    }
}

struct CopyCase {
    const char* name;
    std::vector<PasteboardItem> before;
    std::optional<std::string> copied; // nothing: the application does not copy
    bool found;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class CopyFallbackTests : public TextSelectionServiceTests, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyFallbackTests, TheClipboardComesBackWhateverTheCopyDid)
{
    const auto& c = GetParam();
    platform.pasteboard->copyFromOtherApplication(c.before);
    if (c.copied)
        platform.keyEvents->setCopyCommandHandler(
            [&] { platform.pasteboard->copyFromOtherApplication({{{{PasteboardType::plainText, *c.copied}}}}); });

    const auto result = detect();
    EXPECT_EQ(result.hasSelection, c.found);
    if (c.found) {
        EXPECT_EQ(result.selectedText, *c.copied);
    }
    EXPECT_EQ(platform.pasteboard->items(), c.before);
    EXPECT_EQ(postedCopies(), 1u);
}

const std::vector<PasteboardItem> oldText{{{{PasteboardType::plainText, "old"}}}};

INSTANTIATE_TEST_SUITE_P(Cases, CopyFallbackTests,
                         ::testing::Values(CopyCase{"NothingCopied", oldText, {}, false},
                                           CopyCase{"TheOldTextCopiedAgain", oldText, "old", false},
                                           CopyCase{"AnEmptyTextCopied", oldText, "", false},
                                           CopyCase{"AnEmptyClipboardStaysEmpty", {}, "new", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextSelectionServiceTests, WhenNoKeyEventCanBeMadeTheClipboardIsLeftAlone)
{
    platform.pasteboard->copyFromOtherApplication(oldText);
    const auto count = platform.pasteboard->changeCount();
    platform.keyEvents->setPostingAllowed(false);
    EXPECT_EQ(detect(), TextSelectionResult::empty());
    EXPECT_EQ(platform.pasteboard->changeCount(), count);
}

} // namespace
} // namespace nuvlo
