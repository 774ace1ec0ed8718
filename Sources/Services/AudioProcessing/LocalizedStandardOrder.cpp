#include "Services/AudioProcessing/LocalizedStandardOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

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

} // namespace nuvlo::audio
