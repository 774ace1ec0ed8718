// The smaller theme of the dictation widget, whose page predates the common payload.
#pragma once

#include <boost/json/object.hpp>

namespace nuvlo {

struct TranscriptionThemeSnapshot {
    // 11 entries, every colour as "#RRGGBB".
    static boost::json::object currentJSON();
};

} // namespace nuvlo
