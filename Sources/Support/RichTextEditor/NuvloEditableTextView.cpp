#include "Support/RichTextEditor/NuvloEditableTextView.h"

#include "Platform/FileSystem.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/RichTextEditor/EditorKeyCodes.h"
#include "Support/UnicodeText.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {

using platform::Color;

namespace {

using platform::PasteboardType;

bool containsPasteableText(const platform::Pasteboard& pasteboard)
{
    return pasteboard.availableType({PasteboardType::plainText, PasteboardType::rtf, PasteboardType::html})
        .has_value();
}

// Another application's URL may name a FIFO, a device or a huge file, and the paste check runs for
// every menu validation: only a regular file within the limit is read, opened without blocking.
std::optional<platform::Image> imageAtFileURL(const std::string& text)
{
    const auto path = FileURL::path(text);
    if (!path)
        return std::nullopt;
    auto contents = platform::environment().fileSystem->readRegularFile(*path, platform::Image::maximumPastedBytes);
    return contents ? platform::Image::fromData(std::move(contents.value().bytes)) : std::nullopt;
}

std::optional<platform::Image> imageOfItem(const platform::PasteboardItem& item)
{
    if (auto fileURL = item.data(PasteboardType::fileURL))
        if (auto image = imageAtFileURL(*fileURL))
            return image;
    for (auto type : {PasteboardType::png, PasteboardType::tiff, PasteboardType::jpeg})
        if (auto data = item.data(type))
            if (auto image = platform::Image::fromData(std::move(*data)))
                return image;
    return std::nullopt;
}

std::vector<platform::Image> extractPasteboardImages(const platform::Pasteboard& pasteboard)
{
    std::vector<platform::Image> images;
    for (const auto& item : pasteboard.items())
        if (auto image = imageOfItem(item))
            images.push_back(std::move(*image));
    return images;
}

// Whether a paste may find an image, answered from what the items are: image data by its type, a
// file URL by the status of what it names (a regular file within the limit). It runs for every
// menu validation, so it reads no file; the paste itself checks the bytes.
bool offersImage(const platform::Pasteboard& pasteboard)
{
    if (pasteboard.availableType({PasteboardType::png, PasteboardType::tiff, PasteboardType::jpeg}))
        return true;
    auto& files = *platform::environment().fileSystem;
    for (const auto& item : pasteboard.items()) {
        const auto url = item.representations.find(PasteboardType::fileURL);
        const auto path = url == item.representations.end() ? std::nullopt : FileURL::path(url->second);
        const auto status = path ? files.status(*path) : std::nullopt;
        if (status && status->isRegularFile && std::uint64_t(status->size) <= platform::Image::maximumPastedBytes)
            return true;
    }
    return false;
}

// Control characters (Escape, arrows, …) are commands of the text view, not text; Tab is text.
bool isTypable(std::string_view characters)
{
    if (characters.empty())
        return false;
    const auto first = static_cast<unsigned char>(characters.front());
    return first == '\t' || (first >= 0x20 && first != 0x7F);
}

} // namespace

void NuvloEditableTextView::setSelectedRange(TextRange range)
{
    selection_ = range;
    if (auto delegate = delegate_.lock())
        delegate->textViewDidChangeSelection(*this);
}

void NuvloEditableTextView::setFont(const Font& font)
{
    font_ = font;
    storage_.updateAttributes({0, storage_.length()}, [&](TextAttributes& attributes) { attributes.font = font; });
    typingAttributes_.font = font;
}

void NuvloEditableTextView::setTextColor(const Color& color)
{
    textColor_ = color;
    storage_.updateAttributes({0, storage_.length()},
                              [&](TextAttributes& attributes) { attributes.foregroundColor = color; });
    typingAttributes_.foregroundColor = color;
}

void NuvloEditableTextView::keyDown(const platform::KeyEvent& event)
{
    if (auto handler = handler_.lock(); handler && handler->nuvloTextViewShouldHandleKeyDown(*this, event))
        return;
    if (event.keyCode == editorKeys::returnKey || event.keyCode == editorKeys::enterKey)
        insertText(AttributedText(u"\n", typingAttributes_));
    else if (event.keyCode == editorKeys::deleteKey)
        deleteBackward();
    else if (isTypable(event.characters) && !contains(event.modifiers, platform::KeyModifiers::command)
             && !contains(event.modifiers, platform::KeyModifiers::control))
        insertText(AttributedText::fromUTF8(event.characters, typingAttributes_));
}

void NuvloEditableTextView::replaceAsUser(TextRange range, const AttributedText& text)
{
    const auto replaced = storage_.text().substring(range);
    storage_.replaceCharacters(range, text);
    undoManager_.registerUndo([this, range = TextRange{range.location, text.length()}, replaced] {
        storage_.replaceCharacters(range, replaced);
        setSelectedRange({range.location + replaced.length(), 0});
        didChangeText();
    });
    setSelectedRange({range.location + text.length(), 0});
    didChangeText();
}

void NuvloEditableTextView::insertText(const AttributedText& text) { replaceAsUser(selection_, text); }

void NuvloEditableTextView::deleteBackward()
{
    if (!selection_.empty()) {
        replaceAsUser(selection_, {});
        return;
    }
    if (selection_.location == 0)
        return;
    const auto start = previousCharacterBoundary(storage_.text().characters(), selection_.location);
    replaceAsUser({start, selection_.location - start}, {});
}

void NuvloEditableTextView::paste()
{
    const auto& pasteboard = *platform::environment().pasteboard;
    if (!containsPasteableText(pasteboard)) {
        const auto images = extractPasteboardImages(pasteboard);
        auto handler = handler_.lock();
        if (!images.empty() && handler && handler->nuvloTextViewShouldHandlePastedImages(*this, images))
            return;
    }
    systemPaste(pasteboard);
}

// Plain text is pasted in the typing attributes; RTF and HTML have no reader here.
void NuvloEditableTextView::systemPaste(const platform::Pasteboard& pasteboard)
{
    if (auto text = pasteboard.data(PasteboardType::plainText); text && !text->empty())
        insertText(AttributedText::fromUTF8(*text, typingAttributes_));
}

bool NuvloEditableTextView::validatePaste() const
{
    const auto& pasteboard = *platform::environment().pasteboard;
    return containsPasteableText(pasteboard) || offersImage(pasteboard);
}

void NuvloEditableTextView::didChangeText()
{
    if (auto delegate = delegate_.lock())
        delegate->textDidChange(*this);
    if (storage_.empty()) {
        nuvloResetToBaseline(baselineFont_, enforcedTextColor_);
        if (auto handler = handler_.lock())
            handler->nuvloTextViewDidChangeContent(*this);
        return;
    }
    // Typed or pasted text never brings a colour of its own.
    if (auto edited = storage_.editedRange(); edited && edited->length > 0)
        storage_.updateAttributes(*edited, [&](TextAttributes& attributes) {
            attributes.foregroundColor = enforcedTextColor_;
        });
    typingAttributes_.foregroundColor = enforcedTextColor_;
}

void NuvloEditableTextView::nuvloResetToBaseline(const Font& font, const Color& textColor)
{
    storage_.setText({});
    setFont(font);
    setTextColor(textColor);
    enforcedTextColor_ = textColor;
    baselineFont_ = font;
    // List and indent styles do not survive an empty text.
    typingAttributes_ = {.font = font, .foregroundColor = textColor, .paragraphStyle = ParagraphStyle{}};
    setSelectedRange({0, 0});
    undoManager_.removeAllActions();
}

std::optional<PlaceholderDrawing> NuvloEditableTextView::placeholderDrawing() const
{
    if (!storage_.empty() || placeholderString_.empty())
        return std::nullopt;
    return PlaceholderDrawing{placeholderString_, font_.value_or(Font::system(14)), placeholderColor_,
                              {textContainerInset_.width + 5, textContainerInset_.height}};
}

} // namespace nuvlo
