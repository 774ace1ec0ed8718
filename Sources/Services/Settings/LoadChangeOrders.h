// One order of loads and changes per backend resource, for every pane and view model that loads or
// changes it: one pane's load then reads after another pane's change to the same resource. Main
// thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Services/Settings/LoadChangeOrder.h"

namespace nuvlo {

class LoadChangeOrders {
public:
    // The order of `resource` (its path), made on first use and kept as long as this is.
    LoadChangeOrder& of(std::string_view resource);

private:
    std::map<std::string, LoadChangeOrder, std::less<>> orders_;
};

} // namespace nuvlo
