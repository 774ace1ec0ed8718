#include "Services/TextSelection/TextSelectionService.h"

#include <chrono>
#include <cstring>
#include <optional>

#include "Platform/KeyEvents.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/BlockingLatch.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Workspace.h"
#include "Support/UnicodeText.h"
#include "Platform/Runtime/RunOn.h"

namespace nuvlo {

namespace {

using platform::AccessibilityElement;
using platform::AccessibilityRange;

// A longer text that reads as selected from start to end is taken for a field's whole contents.
constexpr std::size_t longestWholeSelection = 500;

struct SelectedText {
    std::string text;
    AccessibilityRange range;
};

std::int64_t utf16Count(const std::string& text) { return std::int64_t(utf16Length(text)); }

std::string getCurrentApplicationName()
{
    auto frontmost = platform::environment().workspace->frontmostApplication();
    return frontmost && frontmost->localizedName ? *frontmost->localizedName : "Unknown";
}

std::shared_ptr<AccessibilityElement> getFocusedElement()
{
    auto systemWide = platform::environment().accessibility->systemWideElement();
    const auto reading = systemWide->attributeValue("AXFocusedUIElement");
    const auto* element = reading.valueAs<std::shared_ptr<AccessibilityElement>>();
    return element ? *element : nullptr;
}

std::shared_ptr<AccessibilityElement> getApplicationElement(const std::string& applicationName)
{
    for (const auto& application : platform::environment().workspace->runningApplications())
        if (application.localizedName == applicationName && application.isActive)
            return platform::environment().accessibility->applicationElement(application.processIdentifier);
    return nullptr;
}

// Whether the text read from `attribute` is the selection, and where it lies.
std::optional<SelectedText> acceptedSelection(const AccessibilityElement& element, const char* attribute)
{
    const auto reading = element.attributeValue(attribute);
    const auto* text = reading.valueAs<std::string>();
    if (!text || text->empty())
        return std::nullopt;
    const auto length = utf16Count(*text);
    const bool isShort = !hasMoreCharactersThan(*text, longestWholeSelection);
    const auto rangeReading = element.attributeValue("AXSelectedTextRange");
    const auto* range = rangeReading.valueAs<AccessibilityRange>();
    if (!range)
        return isShort ? std::optional(SelectedText{*text, {0, length}}) : std::nullopt;
    if (range->length == 0)
        return std::nullopt; // a whole value, not a selection
    const bool coversWholeText = range->location == 0 && range->length == length;
    if (coversWholeText && !isShort)
        return std::nullopt;
    return SelectedText{*text, *range};
}

std::optional<SelectedText> getSelectedTextFromElement(const AccessibilityElement& element)
{
    for (const char* attribute : {"AXSelectedText", "AXValue"})
        if (auto selected = acceptedSelection(element, attribute))
            return selected;
    return std::nullopt;
}

std::string getContainingTextFromElement(const AccessibilityElement& element)
{
    for (const char* attribute : {"AXValue", "AXContents", "AXTextContent"}) {
        const auto reading = element.attributeValue(attribute);
        if (const auto* text = reading.valueAs<std::string>(); text && !text->empty())
            return *text;
    }
    return {};
}

// In time linear in the field whatever either repeats: the C library searches for a long selection
// with the two-way algorithm. Comparing the selection at each place it could start is quadratic.
bool fieldHoldsSelection(const std::string& field, const std::string& selection)
{
    return ::memmem(field.data(), field.size(), selection.data(), selection.size()) != nullptr;
}

std::optional<TextSelectionResult> extractSelection(const AccessibilityElement& element,
                                                    const std::string& applicationName)
{
    auto selected = getSelectedTextFromElement(element);
    if (!selected)
        return std::nullopt;
    auto containing = getContainingTextFromElement(element);
    const double confidence = fieldHoldsSelection(containing, selected->text) ? 0.9 : 0.5;
    return TextSelectionResult{true, std::move(selected->text), selected->range, std::move(containing),
                               applicationName, confidence};
}

// Every item with every representation, so images, files and rich text survive the copy.
void restore(platform::Pasteboard& pasteboard, std::vector<platform::PasteboardItem> items)
{
    pasteboard.clearContents();
    if (!items.empty())
        pasteboard.writeItems(std::move(items));
}

std::optional<TextSelectionResult> try_strategy_clipboardFallback(const std::string& applicationName)
{
    using platform::KeyEvent;
    using platform::KeyEventType;
    using platform::KeyModifiers;
    auto& pasteboard = *platform::environment().pasteboard;
    auto& keys = *platform::environment().keyEvents;
    auto saved = pasteboard.items();
    const auto savedText = pasteboard.data(platform::PasteboardType::plainText);
    const auto savedCount = pasteboard.changeCount();

    constexpr std::uint16_t cKey = 8;
    if (!keys.postKeyEvent({.type = KeyEventType::keyDown, .keyCode = cKey, .modifiers = KeyModifiers::command},
                           platform::EventTap::hid))
        return std::nullopt;
    keys.postKeyEvent({.type = KeyEventType::keyUp, .keyCode = cKey, .modifiers = KeyModifiers::command},
                      platform::EventTap::hid);
    // The frontmost application copies meanwhile; nothing opens the latch, the bound is the wait.
    runtime::BlockingLatch().waitFor(runtime::Runtime::current().clock(), std::chrono::milliseconds(50));

    const auto copied = pasteboard.data(platform::PasteboardType::plainText);
    const bool changed = pasteboard.changeCount() > savedCount && copied && !copied->empty()
                      && (!savedText || *copied != *savedText);
    restore(pasteboard, std::move(saved));
    if (!changed)
        return std::nullopt;
    return TextSelectionResult{true, *copied, {0, utf16Count(*copied)}, {}, applicationName, 0.95};
}

TextSelectionResult detectOnMainThread()
{
    if (!platform::environment().accessibility->isProcessTrusted(false))
        return TextSelectionResult::empty();
    const auto applicationName = getCurrentApplicationName();
    if (auto focused = getFocusedElement())
        if (auto result = extractSelection(*focused, applicationName))
            return *result;
    if (auto application = getApplicationElement(applicationName))
        if (auto result = extractSelection(*application, applicationName))
            return *result;
    if (auto result = try_strategy_clipboardFallback(applicationName))
        return *result;
    return TextSelectionResult::empty();
}

} // namespace

boost::asio::awaitable<TextSelectionResult> TextSelectionService::detectTextSelection()
{
    co_return co_await runtime::runOn(
        runtime::Runtime::current().mainExecutor(),
        []() -> boost::asio::awaitable<TextSelectionResult> { co_return detectOnMainThread(); }());
}

} // namespace nuvlo

