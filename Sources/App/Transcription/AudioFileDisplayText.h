// How the upload window shows a picked file: its size in kilobytes or megabytes (1000-based, as
// file sizes are counted) and its playing time in hours, minutes and seconds, zero units left out.
// Both in the locale given, by default the process's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <unicode/locid.h>

namespace nuvlo {

struct AudioFileDisplayText {
    // "512 KB", "3.2 MB", "2,000 MB": megabytes from 1,000,000 bytes on, never larger units.
    static std::string byteCount(std::int64_t bytes, const icu::Locale& locale = icu::Locale::getDefault());
    // "1h 2m 3s" for 3,723 seconds, whole seconds; none unless the duration is finite and positive.
    static std::optional<std::string> duration(double seconds, const icu::Locale& locale = icu::Locale::getDefault());
};

} // namespace nuvlo
