#include "Support/WebView/PageClipboard.h"

#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/AttributedText/RTFWriter.h"
#include "Support/MarkdownUtils.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

void copyPageTextToPasteboard(const std::string& text, bool rich, bool withRTF)
{
    auto& pasteboard = *platform::environment().pasteboard;
    pasteboard.clearContents();
    if (!rich) {
        pasteboard.setData(platform::PasteboardType::plainText, text);
        return;
    }
    const auto converted = MarkdownUtils::markdownToAttributedString(text);
    pasteboard.setData(platform::PasteboardType::plainText, toUTF8(converted.characters()));
    if (withRTF && MarkdownUtils::containsMarkdown(text))
        pasteboard.setData(platform::PasteboardType::rtf, rtfData(converted));
}

} // namespace nuvlo
