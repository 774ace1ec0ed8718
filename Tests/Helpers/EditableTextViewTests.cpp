// The editor's text view: colour enforcement, the reset of an emptied text, paste and undo.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessPasteboard.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/RichTextEditor/NuvloEditableTextView.h"

namespace nuvlo {

using platform::Color;
using platform::SystemColor;
namespace {

using platform::Image;
using platform::ImageFormat;
using platform::PasteboardItem;
using platform::PasteboardType;

const std::string pngBytes = "\x89PNG\r\n\x1a\n-png";
const std::string jpegBytes = "\xFF\xD8\xFF-jpeg";
const std::string tiffBytes("MM\0*-tiff", 9);
const Color white = Color::sRGB(1, 1, 1);
const Color red = Color::sRGB(1, 0, 0);

class RecordingHandler final : public NuvloEditableTextViewHandler {
public:
    bool nuvloTextViewShouldHandleKeyDown(NuvloEditableTextView&, const platform::KeyEvent&) override { return false; }
    bool nuvloTextViewShouldHandlePastedImages(NuvloEditableTextView&, const std::vector<Image>& images) override
    {
        offered.push_back(images);
        return takesImages;
    }
    void nuvloTextViewDidChangeContent(NuvloEditableTextView&) override { ++contentChanges; }

    bool takesImages = true;
    std::vector<std::vector<Image>> offered;
    int contentChanges = 0;
};

class EditableTextViewTests : public testing::PlatformTest {
protected:
    EditableTextViewTests()
    {
        view.setHandler(handler);
        view.setEnforcedTextColor(white);
        view.setBaselineFont(Font::system(13));
        view.setTypingAttributes({.font = Font::system(13), .foregroundColor = white});
    }

    std::string fileURL(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(env.home() / name, std::ios::binary) << bytes;
        return "file://" + (env.home() / name).string();
    }

    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
    NuvloEditableTextView view;
};

TEST_F(EditableTextViewTests, InsertedTextTakesTheEnforcedColour)
{
    view.insertText(AttributedText::fromUTF8("plain "));
    view.insertText(AttributedText::fromUTF8("red", {.font = Font{.bold = true}, .foregroundColor = red}));
    EXPECT_EQ(view.attributedString().utf8(), "plain red");
    for (const auto& run : view.attributedString().runs())
        EXPECT_EQ(run.attributes.foregroundColor, white);
    EXPECT_EQ(view.attributedString().attributesAt(8).font, (Font{.bold = true}));
    EXPECT_EQ(view.selectedRange(), (TextRange{9, 0}));
}

TEST_F(EditableTextViewTests, EmptyingTheTextReturnsToTheBaselineAndForgetsTheUndoHistory)
{
    view.setPlaceholderString("Ask anything");
    view.setTextContainerInset({8, 6});
    view.setTypingAttributes({.font = Font{.pointSize = 20, .bold = true},
                              .paragraphStyle = ParagraphStyle{.textLists = {TextList{}}, .headIndent = 16}});
    view.insertText(AttributedText::fromUTF8("a\U0001F44D\U0001F3FD", view.typingAttributes()));
    EXPECT_TRUE(view.undoManager().canUndo());
    EXPECT_EQ(view.placeholderDrawing(), std::nullopt);

    view.deleteBackward(); // the whole emoji with its modifier
    EXPECT_EQ(view.attributedString().utf8(), "a");
    view.deleteBackward();
    EXPECT_TRUE(view.attributedString().empty());
    EXPECT_FALSE(view.undoManager().canUndo());
    EXPECT_EQ(view.typingAttributes(),
              (TextAttributes{.font = Font::system(13), .foregroundColor = white, .paragraphStyle = ParagraphStyle{}}));
    EXPECT_EQ(handler->contentChanges, 1);
    EXPECT_EQ(view.placeholderDrawing(),
              (PlaceholderDrawing{"Ask anything", Font::system(13), Color::system(SystemColor::tertiaryLabel), {13, 6}}));

    view.setPlaceholderString("");
    EXPECT_EQ(view.placeholderDrawing(), std::nullopt);
}

TEST_F(EditableTextViewTests, UndoPutsBackWhatWasTyped)
{
    view.insertText(AttributedText::fromUTF8("one"));
    view.insertText(AttributedText::fromUTF8(" two"));
    view.undoManager().undo();
    EXPECT_EQ(view.attributedString().utf8(), "one");
    EXPECT_EQ(view.selectedRange(), (TextRange{3, 0}));
}

TEST_F(EditableTextViewTests, TextOnThePasteboardWinsOverAnImageWithoutAskingTheHandler)
{
    platform.pasteboard->copyFromOtherApplication(
        {{{{PasteboardType::png, pngBytes}, {PasteboardType::plainText, "pasted"}}}});
    view.paste();
    EXPECT_EQ(view.attributedString().utf8(), "pasted");
    EXPECT_TRUE(handler->offered.empty());
}

TEST_F(EditableTextViewTests, ImagesAloneGoToTheHandlerOnePerItemInItemOrder)
{
    platform.pasteboard->copyFromOtherApplication({
        {{{PasteboardType::fileURL, fileURL("first.jpg", jpegBytes)}}},
        {{{PasteboardType::fileURL, "file:///nowhere.png"}, {PasteboardType::tiff, "not an image"}}},
        {{{PasteboardType::fileURL, fileURL("second.png", pngBytes)}, {PasteboardType::jpeg, jpegBytes}}},
        {{{PasteboardType::jpeg, jpegBytes}, {PasteboardType::tiff, tiffBytes}}},
    });
    EXPECT_TRUE(view.validatePaste());
    view.paste();
    ASSERT_EQ(handler->offered.size(), 1u);
    EXPECT_EQ(handler->offered[0], (std::vector<Image>{{ImageFormat::jpeg, jpegBytes},
                                                       {ImageFormat::png, pngBytes},
                                                       {ImageFormat::tiff, tiffBytes}}));
    EXPECT_TRUE(view.attributedString().empty());

    handler->takesImages = false;
    view.paste(); // the system paste finds no text to insert
    EXPECT_EQ(handler->offered.size(), 2u);
    EXPECT_TRUE(view.attributedString().empty());
}

TEST_F(EditableTextViewTests, PasteIsEnabledForTextOrImagesOnly)
{
    EXPECT_FALSE(view.validatePaste());
    platform.pasteboard->copyFromOtherApplication({{{{PasteboardType::html, "<b>x</b>"}}}});
    EXPECT_TRUE(view.validatePaste());
    platform.pasteboard->copyFromOtherApplication({{{{PasteboardType::fileURL, "file:///nowhere.png"}}}});
    EXPECT_FALSE(view.validatePaste());
}

// The check runs for every menu validation: it answers from what the items are, reading no file,
// however many large images were copied.
TEST_F(EditableTextViewTests, ThePasteCheckReadsNoCopiedFile)
{
    const auto folder = env.home() / "copied";
    std::filesystem::create_directories(folder);
    std::vector<PasteboardItem> items;
    for (int file = 0; file < 100; ++file) {
        const auto url = fileURL("copied/" + std::to_string(file) + ".png", pngBytes);
        std::filesystem::resize_file(folder / (std::to_string(file) + ".png"), Image::maximumPastedBytes);
        items.push_back({{{PasteboardType::fileURL, url}}});
    }
    // Any read of them fails, so a check that reads would find no image.
    platform.fileSystem->injectFault(folder, platform::headless::FileOperation::read);
    platform.pasteboard->copyFromOtherApplication(items);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(view.validatePaste());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // Image data is known by its type alone.
    platform.pasteboard->copyFromOtherApplication({{{{PasteboardType::tiff, tiffBytes}}}});
    EXPECT_TRUE(view.validatePaste());
}

// A file URL from another application names anything: what is no regular file within the image
// limit is no image, found at once, and never read whole.
TEST_F(EditableTextViewTests, APastedFileURLThatNamesNoSmallFileIsNoImageAtOnce)
{
    const auto fifo = env.home() / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, env.home() / "link.png");
    const auto large = fileURL("large.png", pngBytes);
    std::filesystem::resize_file(env.home() / "large.png", Image::maximumPastedBytes + 1);
    const auto fits = fileURL("fits.png", pngBytes);
    std::filesystem::resize_file(env.home() / "fits.png", Image::maximumPastedBytes);
    struct Case {
        std::string url;
        bool image;
    };
    for (const auto& c : {Case{"file://" + fifo.string(), false}, Case{"file://" + (env.home() / "link.png").string(), false},
                          Case{"file:///dev/zero", false}, Case{large, false}, Case{fits, true}}) {
        platform.pasteboard->copyFromOtherApplication({{{{PasteboardType::fileURL, c.url}}}});
        auto check = std::async(std::launch::async, [this] { return view.validatePaste(); });
        // The watchdog: a check still waiting is a hang, freed by a writer that comes and goes.
        if (check.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << c.url << " blocked the paste check";
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(check.get(), c.image) << c.url;
    }
}

} // namespace
} // namespace nuvlo
