#include "Models/CanonicalText.h"

#include <stdexcept>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace nuvlo {

std::string canonicalComposition(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode normalisation data is unavailable");
    auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode normalisation failed");
    std::string result;
    composed.toUTF8String(result);
    return result;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    return a == b || canonicalComposition(a) == canonicalComposition(b);
}

} // namespace nuvlo
