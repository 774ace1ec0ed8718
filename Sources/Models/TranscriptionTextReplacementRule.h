// One replacement applied to dictated text: the phrase to find and what is written instead.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionTextReplacementRule {
    std::string source{};
    std::string replacement{};

    static constexpr auto fields()
    {
        using T = TranscriptionTextReplacementRule;
        return json::fields(json::required("source", &T::source),
                            json::required("replacement", &T::replacement));
    }
};

} // namespace nuvlo
