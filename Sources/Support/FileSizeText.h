// A byte count as the platform shows a file's size: decimal units (1 KB = 1000 bytes), "Zero KB"
// for nothing, bytes below a kilobyte, then KB whole, MB to one decimal and GB and up to two,
// trailing zeros dropped ("4.5 GB"). In the locale given, by default the process's.
#pragma once

#include <cstdint>
#include <string>

#include <unicode/locid.h>

namespace nuvlo {

std::string fileSizeText(std::int64_t bytes, const icu::Locale& locale = icu::Locale::getDefault());

} // namespace nuvlo
