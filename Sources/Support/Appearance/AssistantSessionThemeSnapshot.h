// The smaller theme of the writing-assistant windows, whose pages predate the common payload.
#pragma once

#include <boost/json/object.hpp>

namespace nuvlo {

struct AssistantSessionThemeSnapshot {
    // 18 entries; the platform's adaptive colours as rgba texts, or "#000000" when one cannot be converted.
    static boost::json::object currentJSON();
};

} // namespace nuvlo
