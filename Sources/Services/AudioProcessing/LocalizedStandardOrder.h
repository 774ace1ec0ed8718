// The file viewer's order of names: caseless, digits by their numeric value, locale-aware. Without
// `digitsByValue` it is the plain caseless, locale-aware order of texts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace nuvlo::audio {

class LocalizedStandardOrder {
public:
    explicit LocalizedStandardOrder(bool digitsByValue = true);
    ~LocalizedStandardOrder();
    LocalizedStandardOrder(const LocalizedStandardOrder&) = delete;
    LocalizedStandardOrder& operator=(const LocalizedStandardOrder&) = delete;

    bool less(std::string_view a, std::string_view b) const;
    // Bytes whose plain comparison orders texts as `less` does; worth making for a text that is
    // compared many times.
    std::string sortKey(std::string_view text) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace nuvlo::audio
