#include "Services/Settings/LoadChangeOrders.h"

namespace nuvlo {

LoadChangeOrder& LoadChangeOrders::of(std::string_view resource)
{
    if (const auto found = orders_.find(resource); found != orders_.end())
        return found->second;
    return orders_.try_emplace(std::string(resource)).first->second;
}

} // namespace nuvlo
