#include "Platform/JSON/Date.h"

#include <boost/container_hash/hash.hpp>

namespace nuvlo::json {

std::optional<std::chrono::system_clock::time_point> Date::timePoint() const noexcept
{
    using Clock = std::chrono::system_clock::time_point;
    using std::chrono::floor;
    // Whole seconds strictly inside the clock's range leave room for the fraction.
    if (seconds_ <= floor<std::chrono::seconds>(Clock::min()) || seconds_ >= floor<std::chrono::seconds>(Clock::max())) {
        return std::nullopt;
    }
    return std::chrono::time_point_cast<Clock::duration>(seconds_) + fraction_;
}

std::size_t hash_value(const Date& date) noexcept
{
    std::size_t seed = 0;
    boost::hash_combine(seed, date.seconds().time_since_epoch().count());
    boost::hash_combine(seed, date.fraction().count());
    return seed;
}

} // namespace nuvlo::json
