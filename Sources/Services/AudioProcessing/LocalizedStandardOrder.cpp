#include "Services/AudioProcessing/LocalizedStandardOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace nuvlo::audio {

LocalizedStandardOrder::LocalizedStandardOrder(bool digitsByValue)
{
    // Without a language setting ICU's default is the POSIX locale, which sorts all capitals
    // before all small letters; the file viewer's order is the general one then.
    auto locale = icu::Locale::getDefault();
    if (std::string_view(locale.getName()) == "en_US_POSIX")
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator_) {
        status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    status = U_ZERO_ERROR;
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, digitsByValue ? UCOL_ON : UCOL_OFF, status);
    collator_->setStrength(icu::Collator::SECONDARY);
}

LocalizedStandardOrder::~LocalizedStandardOrder() = default;

bool LocalizedStandardOrder::less(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return collator_->compareUTF8(icu::StringPiece(a.data(), int(a.size())), icu::StringPiece(b.data(), int(b.size())),
                                  status)
           == UCOL_LESS;
}

std::string LocalizedStandardOrder::sortKey(std::string_view text) const
{
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int(text.size())));
    std::string key(64, '\0');
    auto length = collator_->getSortKey(unicode, reinterpret_cast<std::uint8_t*>(key.data()), int(key.size()));
    if (length > int(key.size())) {
        key.resize(std::size_t(length));
        length = collator_->getSortKey(unicode, reinterpret_cast<std::uint8_t*>(key.data()), length);
    }
    // The key ends in a zero byte, which plain comparison does not need.
    key.resize(length > 0 ? std::size_t(length - 1) : 0);
    return key;
}

} // namespace nuvlo::audio
