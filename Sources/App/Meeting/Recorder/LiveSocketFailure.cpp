#include "App/Meeting/Recorder/LiveSocketFailure.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include <boost/algorithm/string/case_conv.hpp>

#include "Platform/Network/NetworkError.h"
#include "Platform/Runtime/FailureDescription.h"

namespace nuvlo::meeting {

namespace {

bool containsAnyOf(std::string_view text, std::initializer_list<std::string_view> needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [text](std::string_view needle) { return text.find(needle) != std::string_view::npos; });
}

std::string transportFailureWords(net::NetworkFailure kind)
{
    switch (kind) {
    case net::NetworkFailure::cancelled:
    case net::NetworkFailure::closedNormally:
    case net::NetworkFailure::connectionLost:
        return "Socket is not connected";
    case net::NetworkFailure::timedOut:
        return "The request timed out.";
    default:
        return "The network connection was lost.";
    }
}

} // namespace

LiveSocketFailure LiveSocketFailure::classify(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const net::NetworkError& network) {
        return classify(transportFailureWords(network.kind()));
    } catch (...) {
        return classify(runtime::describeFailure(error, "The operation couldn’t be completed."));
    }
}

LiveSocketFailure LiveSocketFailure::classify(std::string description)
{
    LiveSocketFailure failure;
    const auto lower = boost::algorithm::to_lower_copy(description);
    failure.cancellationLike = containsAnyOf(lower, {"socket is not connected", "operation canceled", "operation cancelled",
                                                     "cancelled", "normal closure", "going away"});
    failure.fatal = containsAnyOf(description, {"not found", "service unavailable", "bad request", "forbidden", "authentication"});
    failure.transient = containsAnyOf(description, {"Operation canceled", "network connection", "timed out"});
    failure.connectionLoss = failure.transient || containsAnyOf(lower, {"socket is not connected", "connection reset",
                                                                        "connection abort", "network connection was lost"});
    failure.description = std::move(description);
    return failure;
}

} // namespace nuvlo::meeting
