#include "Support/Logging/LogTimestampFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace nuvlo {

struct LogTimestampFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> formatter;
};

LogTimestampFormatter::LogTimestampFormatter(std::optional<std::string> timeZoneID)
    : impl_(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    impl_->formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), icu::Locale::getDefault(),
                                                               status);
    if (U_FAILURE(status)) {
        impl_->formatter.reset();
        return;
    }
    if (timeZoneID)
        impl_->formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZoneID)));
}

LogTimestampFormatter::~LogTimestampFormatter() = default;

std::string LogTimestampFormatter::format(runtime::WallTime time) const
{
    if (!impl_->formatter)
        return {};
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString text;
    impl_->formatter->format(static_cast<UDate>(milliseconds), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace nuvlo
