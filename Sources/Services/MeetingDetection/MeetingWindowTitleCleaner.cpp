#include "Services/MeetingDetection/MeetingWindowTitleCleaner.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

icu::UnicodeString unicode(std::string_view text) { return icu::UnicodeString::fromUTF8(text); }

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

std::optional<std::string> MeetingWindowTitleCleaner::cleanedTitle(const std::optional<std::string>& rawWindowTitle,
                                                                   const std::string& appName)
{
    if (!rawWindowTitle)
        return std::nullopt;
    auto title = unicode(trimmingWhiteSpace(*rawWindowTitle));
    if (title.isEmpty())
        return std::nullopt;
    const auto suffix = unicode("- " + appName);
    auto lowerTitle = title;
    auto lowerSuffix = suffix;
    if (lowerTitle.toLower().endsWith(lowerSuffix.toLower())) {
        title.truncate(title.length() - suffix.length());
        title = unicode(trimmingWhiteSpace(utf8(title)));
    }
    if (title.isEmpty() || title.caseCompare(unicode(appName), U_FOLD_CASE_DEFAULT) == 0)
        return std::nullopt;
    return utf8(title);
}

} // namespace nuvlo
