// The rich-text editor over its text view: Return in lists, the formatting at the selection,
// and the bound text kept in step with the view.
#include "Support/PlatformTestEnvironment.h"
#include "Support/RichTextEditor/NuvloEditableTextView.h"
#include "Support/RichTextEditor/NuvloRichTextEditor.h"
#include "Support/RichTextEditor/NuvloRichTextEditorCoordinator.h"

namespace nuvlo {

using platform::Color;
using platform::SystemColor;
namespace {

using platform::KeyEvent;
using platform::KeyModifiers;

const Font baseline = Font::system(13);
const Color ink = Color::sRGB(0.9, 0.9, 0.9);

ParagraphStyle listStyle(ListMarkerFormat format)
{
    return {.textLists = {TextList{format}}, .firstLineHeadIndent = 0, .headIndent = 16};
}

// Paragraphs joined by line breaks, all in the baseline font and colour, in a list of `format`.
AttributedText paragraphs(const std::vector<std::u16string>& lines, std::optional<ListMarkerFormat> format)
{
    std::u16string joined;
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i > 0 ? u"\n" : u"") + lines[i];
    TextAttributes attributes{.font = baseline, .foregroundColor = ink};
    if (format)
        attributes.paragraphStyle = listStyle(*format);
    return AttributedText(joined, attributes);
}

KeyEvent returnKey(KeyModifiers modifiers = KeyModifiers::none, std::uint16_t keyCode = 36)
{
    return {.keyCode = keyCode, .modifiers = modifiers, .characters = "\r"};
}

class RichTextEditorTests : public testing::PlatformTest {
protected:
    NuvloRichTextEditor editor()
    {
        return {.text = {[this] { return bound; }, [this](const AttributedText& text) { bound = text; }},
                .formattingState = Binding<RichTextFormattingState>{[this] { return state; },
                                                                    [this](const RichTextFormattingState& s) {
                                                                        state = s;
                                                                        ++stateWrites;
                                                                    }},
                .controller = controller,
                .configuration = configuration};
    }

    void make(const AttributedText& text)
    {
        bound = text;
        coordinator = editor().makeCoordinator();
        view = editor().makeView(coordinator);
    }
    void update() { editor().updateView(view, *coordinator); }

    AttributedText bound;
    RichTextFormattingState state;
    int stateWrites = 0;
    int submits = 0;
    std::shared_ptr<RichTextEditorController> controller = std::make_shared<RichTextEditorController>();
    RichTextEditorConfiguration configuration{.placeholder = "Message", .font = baseline, .textColor = ink};
    std::shared_ptr<NuvloRichTextEditor::Coordinator> coordinator;
    std::shared_ptr<NuvloEditableTextView> view;
};

struct ReturnCase {
    const char* name;
    std::vector<std::u16string> lines;
    std::optional<ListMarkerFormat> format;
    TextRange selection;
    KeyEvent key;
    bool withSubmit;
    std::u16string expected;
    std::size_t caret;
    int submits = 0;
};

void PrintTo(const ReturnCase& c, std::ostream* out) { *out << c.name; }

class ReturnKeyTests : public RichTextEditorTests, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnKeyTests, ContinuesEndsOrLeavesTheList)
{
    const auto& c = GetParam();
    if (c.withSubmit)
        configuration.submitOnCommandReturn = [this] { ++submits; };
    make(paragraphs(c.lines, c.format));
    view->setSelectedRange(c.selection);
    view->keyDown(c.key);
    EXPECT_EQ(view->attributedString().characters(), c.expected);
    EXPECT_EQ(view->selectedRange(), (TextRange{c.caret, 0}));
    EXPECT_EQ(submits, c.submits);
    EXPECT_EQ(bound, view->attributedString());
}

constexpr auto disc = ListMarkerFormat::disc;
constexpr auto decimal = ListMarkerFormat::decimal;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnKeyTests,
    ::testing::Values(
        ReturnCase{"AtTheEndOfABulletedItem", {u"• item"}, disc, {6, 0}, returnKey(), false, u"• item\n• ", 9},
        ReturnCase{"KeypadEnter", {u"• item"}, disc, {6, 0}, returnKey(KeyModifiers::none, 76), false, u"• item\n• ", 9},
        ReturnCase{"AfterItemThree", {u"3. three"}, decimal, {8, 0}, returnKey(), false, u"3. three\n4. ", 12},
        ReturnCase{"AfterAnItemWithoutDigits", {u"abc"}, decimal, {3, 0}, returnKey(), false, u"abc\n1. ", 7},
        ReturnCase{"AfterANumberTooLongForAnyInteger", {u"99999999999999999999. x"}, decimal, {23, 0}, returnKey(),
                   false, u"99999999999999999999. x\n100000000000000000000. ", 47},
        ReturnCase{"InAnEmptyNumberedItem", {u"1. a", u"12. "}, decimal, {9, 0}, returnKey(), false, u"1. a\n", 5},
        ReturnCase{"InAnEmptyBulletedItemMidList", {u"• a", u"• ", u"• b"}, disc, {6, 0}, returnKey(), false,
                   u"• a\n\n• b", 4},
        ReturnCase{"InTheMiddleOfAnItem", {u"• abcdef"}, disc, {4, 0}, returnKey(), false, u"• ab\n• cdef", 7},
        ReturnCase{"OverASelection", {u"• abcdef"}, disc, {3, 2}, returnKey(), false, u"• a\n• def", 6},
        ReturnCase{"ShiftReturn", {u"• ab"}, disc, {4, 0}, returnKey(KeyModifiers::shift), false, u"• ab\n", 5},
        ReturnCase{"OptionReturn", {u"• ab"}, disc, {4, 0}, returnKey(KeyModifiers::option), false, u"• ab\n", 5},
        ReturnCase{"CommandReturnSubmits", {u"• ab"}, disc, {4, 0}, returnKey(KeyModifiers::command), true, u"• ab", 4, 1},
        ReturnCase{"CommandReturnWithoutSubmitAction", {u"• ab"}, disc, {4, 0}, returnKey(KeyModifiers::command), false,
                   u"• ab\n", 5},
        ReturnCase{"AnotherMarkerFormat", {u"◦ ab"}, ListMarkerFormat::circle, {4, 0}, returnKey(), false, u"◦ ab\n", 5},
        ReturnCase{"NotInAList", {u"ab"}, {}, {2, 0}, returnKey(), false, u"ab\n", 3},
        ReturnCase{"EmptyDocument", {}, {}, {0, 0}, returnKey(), false, u"\n", 1},
        ReturnCase{"EmptyLastLineAfterAList", {u"• a", u""}, disc, {4, 0}, returnKey(), false, u"• a\n\n", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RichTextEditorTests, ANewItemStaysInTheListInThePlainBaselineFont)
{
    auto text = paragraphs({u"• plain bold"}, disc);
    text.updateAttributes({8, 4}, [](TextAttributes& attributes) {
        attributes.font = Font{.pointSize = 13, .bold = true};
        attributes.inlineCode = true;
    });
    make(text);
    view->setSelectedRange({12, 0});
    view->keyDown(returnKey());

    const auto& after = view->attributedString();
    const auto newItem = after.runs(after.paragraphRange({13, 0}));
    ASSERT_EQ(newItem.size(), 1u);
    EXPECT_EQ(newItem[0].attributes, (TextAttributes{.font = baseline, .foregroundColor = ink,
                                                     .paragraphStyle = listStyle(disc)}));
    EXPECT_EQ(view->typingAttributes(), newItem[0].attributes);
    EXPECT_TRUE(state.isBulletList);
    EXPECT_FALSE(state.isBold);
}

TEST_F(RichTextEditorTests, LeavingAListClearsItsStyleForWhatIsTypedNext)
{
    make(paragraphs({u"1. a", u"2. "}, decimal));
    view->setSelectedRange({8, 0});
    view->keyDown(returnKey());
    EXPECT_EQ(view->typingAttributes().paragraphStyle, ParagraphStyle{});
    view->keyDown({.keyCode = 0, .characters = "b"});
    EXPECT_EQ(view->attributedString().characters(), u"1. a\nb");
    EXPECT_FALSE(state.isNumberedList);
}

TEST(ListMarkerTests, MarkerLengthsInUTF16CodeUnits)
{
    struct Case {
        std::u16string paragraph;
        std::optional<std::size_t> length;
    };
    for (const auto& c : std::vector<Case>{{u"• x", 2},
                                           {u"•x", std::nullopt},
                                           {u"12. x", 4},
                                           {u"12.x", std::nullopt},
                                           {u"٣. x", 3},          // Arabic-Indic three
                                           {u"\U0001D7D1. x", 4}, // mathematical bold three, two code units
                                           {u". x", std::nullopt},
                                           {u"x", std::nullopt}})
        EXPECT_EQ(NuvloRichTextEditor::leadingListMarkerLength(c.paragraph), c.length);
}

TEST_F(RichTextEditorTests, ANumberInOtherDigitsCountsOnInDecimal)
{
    make(paragraphs({u"٣. x"}, decimal));
    view->setSelectedRange({4, 0});
    view->keyDown(returnKey());
    EXPECT_EQ(view->attributedString().characters(), u"٣. x\n4. ");
}

TEST_F(RichTextEditorTests, EscapeCancelsOnlyWithACancelAction)
{
    int cancels = 0;
    make(paragraphs({u"ab"}, {}));
    view->keyDown({.keyCode = 53, .characters = "\x1b"});
    configuration.cancelOnEscape = [&] { ++cancels; };
    update();
    view->keyDown({.keyCode = 53, .characters = "\x1b"});
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(view->attributedString().characters(), u"ab");
}

struct FormattingCase {
    const char* name;
    TextRange selection;
    RichTextFormattingState expected;
};

void PrintTo(const FormattingCase& c, std::ostream* out) { *out << c.name; }

class FormattingStateTests : public RichTextEditorTests, public ::testing::WithParamInterface<FormattingCase> {
protected:
    // "BOLD ital code\nblock\nnum END": a bold word, an italic underlined one, inline code, a
    // code block in a bulleted item and a numbered item ending in bold.
    static AttributedText sample()
    {
        auto text = AttributedText::fromUTF8("BOLD ital code\nblock\nnum END", {.font = baseline});
        const auto change = [&](TextRange range, auto edit) { text.updateAttributes(range, edit); };
        change({0, 4}, [](TextAttributes& a) { a.font = Font{.pointSize = 13, .bold = true}; });
        change({5, 4}, [](TextAttributes& a) {
            a.font = Font{.pointSize = 13, .italic = true};
            a.underlineStyle = 1;
        });
        change({10, 4}, [](TextAttributes& a) { a.inlineCode = true; });
        change({15, 6}, [](TextAttributes& a) { a.paragraphStyle = listStyle(disc); });
        change({15, 5}, [](TextAttributes& a) { a.codeBlock = true; });
        change({21, 7}, [](TextAttributes& a) { a.paragraphStyle = listStyle(decimal); });
        change({25, 3}, [](TextAttributes& a) { a.font = Font{.pointSize = 13, .bold = true}; });
        return text;
    }
};

TEST_P(FormattingStateTests, DescribesTheSelectionOrTheCharacterAtTheCaret)
{
    const auto& c = GetParam();
    make(sample());
    view->setSelectedRange(c.selection);
    EXPECT_EQ(state, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormattingStateTests,
    ::testing::Values(FormattingCase{"BoldWord", {0, 4}, {.isBold = true}},
                      FormattingCase{"BoldAndPlainWords", {0, 9}, {}},
                      FormattingCase{"ItalicUnderlined", {5, 4}, {.isItalic = true, .isUnderline = true}},
                      FormattingCase{"InlineCode", {10, 4}, {.isInlineCode = true}},
                      FormattingCase{"CaretBeforeInlineCode", {10, 0}, {.isInlineCode = true}},
                      FormattingCase{"PartlyInlineCode", {9, 5}, {}},
                      FormattingCase{"CodeBlockInABulletedItem", {15, 3}, {.isCodeBlock = true, .isBulletList = true}},
                      FormattingCase{"NumberedItem", {21, 0}, {.isNumberedList = true}},
                      FormattingCase{"CaretAtTheEndAfterBold", {28, 0}, {.isBold = true, .isNumberedList = true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RichTextEditorTests, AnEmptyTextReportsItsTypingAttributesAndOnlyChangesArePublished)
{
    make({});
    view->setTypingAttributes({.font = Font{.bold = true, .italic = true},
                               .underlineStyle = 1,
                               .inlineCode = true,
                               .codeBlock = true,
                               .paragraphStyle = listStyle(decimal)});
    view->setSelectedRange({0, 0});
    EXPECT_EQ(state, (RichTextFormattingState{true, true, true, true, true, false, true}));
    const auto writes = stateWrites;
    view->setSelectedRange({0, 0});
    EXPECT_EQ(stateWrites, writes);
}

TEST_F(RichTextEditorTests, TypingReachesTheBindingAndAnOutsideTextReachesTheView)
{
    make(AttributedText::fromUTF8("start", {.foregroundColor = Color::sRGB(1, 0, 0)}));
    EXPECT_EQ(view->attributedString(), AttributedText::fromUTF8("start", {.foregroundColor = ink}));
    EXPECT_EQ(controller->textView.lock(), view);
    EXPECT_EQ(controller->configuration->placeholder, "Message");

    view->setSelectedRange({5, 0});
    view->keyDown({.keyCode = 0, .characters = "!"});
    EXPECT_EQ(bound.utf8(), "start!");
    update(); // the host re-renders with what it was told
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 0}));

    bound = AttributedText::fromUTF8("ab", {.font = baseline});
    update();
    EXPECT_EQ(view->attributedString(), AttributedText::fromUTF8("ab", {.font = baseline, .foregroundColor = ink}));
    EXPECT_EQ(view->selectedRange(), (TextRange{2, 0}));
    EXPECT_EQ(bound.utf8(), "ab") << "an outside text is not written back";
}

TEST_F(RichTextEditorTests, AnEmptyOutsideTextResetsTheViewAndItsUndoHistory)
{
    make(paragraphs({u"• item"}, disc));
    view->setSelectedRange({6, 0});
    view->keyDown({.keyCode = 0, .characters = "s"});
    ASSERT_TRUE(view->undoManager().canUndo());

    bound = {};
    configuration.textColor = Color::system(SystemColor::text);
    update();
    EXPECT_TRUE(view->attributedString().empty());
    EXPECT_FALSE(view->undoManager().canUndo());
    EXPECT_EQ(view->typingAttributes(), (TextAttributes{.font = baseline,
                                                        .foregroundColor = Color::system(SystemColor::text),
                                                        .paragraphStyle = ParagraphStyle{}}));
    EXPECT_EQ(view->placeholderDrawing()->text, "Message");
}

TEST_F(RichTextEditorTests, PastedImagesAreOfferedToTheHost)
{
    std::vector<platform::Image> taken;
    configuration.onPasteImages = [&](const std::vector<platform::Image>& images) {
        taken = images;
        return true;
    };
    make({});
    platform.pasteboard->copyFromOtherApplication({{{{platform::PasteboardType::png, "\x89PNG\r\n\x1a\nx"}}}});
    view->paste();
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(view->attributedString().empty());
}

} // namespace
} // namespace nuvlo
