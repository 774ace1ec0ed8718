#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "Platform/Network/NetworkError.h"
#include "Services/APIClient/APIError.h"

namespace nuvlo {
namespace {

TEST(APIErrorTests, EachCaseHasItsMessage)
{
    EXPECT_STREQ(APIError::connectionFailed(std::string("refused")).what(), "Could not reach the Nuvlo backend: refused");
    EXPECT_STREQ(APIError::decodingFailed("key 'message' missing").what(),
                 "Could not parse the Nuvlo backend's response: key 'message' missing");
    EXPECT_STREQ(APIError::serverError(304).what(), "The Nuvlo backend returned an error (HTTP 304).");
    EXPECT_STREQ(APIError::serverMessage(400, " as sent ").what(), " as sent ");
    EXPECT_STREQ(APIError::invalidResponse().what(), "The Nuvlo backend returned a response that could not be understood.");
    EXPECT_STREQ(APIError::backendNotAvailable().what(), "The Nuvlo backend is not available right now.");
    EXPECT_STREQ(APIError::invalidURL().what(), "Could not build a valid request URL.");
}

TEST(APIErrorTests, CancelledSendingSaysSoOtherFailuresKeepTheirDescription)
{
    const auto cancelled = std::make_exception_ptr(boost::system::system_error(boost::asio::error::operation_aborted));
    EXPECT_EQ(APIError::connectionFailed(cancelled).payload(), "the request was canceled before it finished");
    const auto sessionCancelled = std::make_exception_ptr(net::makeNetworkError(net::NetworkFailure::cancelled));
    EXPECT_EQ(APIError::connectionFailed(sessionCancelled).payload(), "the request was canceled before it finished");
    const auto refused = std::make_exception_ptr(std::runtime_error("Connection refused"));
    EXPECT_STREQ(APIError::connectionFailed(refused).what(), "Could not reach the Nuvlo backend: Connection refused");
}

TEST(APIErrorTests, ServerFailureTakesTheBackendsWordingWhereItGivesOne)
{
    struct Case {
        std::string body;
        std::optional<std::string> message; // none: the generic server error
    };
    const std::vector<Case> cases = {
        {R"({"detail":"Model not found"})", "Model not found"},
        {R"({"detail":"  spaced  "})", "  spaced  "},
        {R"({"detail":"   "})", std::nullopt},
        // Unicode white space counts as blank: no invisible message.
        {"{\"detail\":\"\u00a0\"}", std::nullopt},
        {"{\"detail\":\"\u3000\u2028\"}", std::nullopt},
        {"{\"detail\":{\"message\":\"\u00a0Busy\u2003\",\"user_action_required\":\"\u00a0\"}}", "Busy"},
        {R"({"detail":{"message":"  Key rejected \n","user_action_required":" Check it. "}})", "Key rejected Check it."},
        {R"({"detail":{"message":"Key rejected","user_action_required":"  "}})", "Key rejected"},
        {R"({"detail":{"message":"Key rejected","user_action_required":7}})", "Key rejected"},
        {R"({"detail":{"message":"  "}})", std::nullopt},
        {R"({"detail":{"message":3}})", std::nullopt},
        {R"({"detail":[{"loc":["body"],"msg":"field required"}]})", std::nullopt},
        {R"({"error":"x"})", std::nullopt},
        {R"(["detail"])", std::nullopt},
        {"Internal Server Error", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto error = APIError::serverFailure(400, c.body);
        EXPECT_EQ(error.statusCode(), 400);
        if (c.message) {
            EXPECT_EQ(error.kind(), APIError::Kind::serverMessage);
            EXPECT_EQ(error.message(), *c.message);
        } else {
            EXPECT_EQ(error.kind(), APIError::Kind::serverError);
            EXPECT_EQ(error.message(), "The Nuvlo backend returned an error (HTTP 400).");
        }
    }
}

} // namespace
} // namespace nuvlo
