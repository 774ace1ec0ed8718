// A notable moment of a meeting's sentiment; its id is made when it is decoded and never written.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"
#include "Support/UUIDText.h"

namespace nuvlo {

struct SentimentMoment {
    std::string id = newUUIDText();
    double timestamp = 0;
    std::string description;
    std::string context;

    static constexpr auto fields()
    {
        using T = SentimentMoment;
        return json::fields(json::required("timestamp", &T::timestamp), json::required("description", &T::description),
                            json::required("context", &T::context));
    }
};

} // namespace nuvlo
