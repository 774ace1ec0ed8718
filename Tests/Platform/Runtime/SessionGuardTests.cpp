#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Runtime/SessionGuard.h"

namespace nuvlo::runtime {
namespace {

TEST(SessionGuardTests, OnlyTheOpenSessionsTicketIsCurrent)
{
    SessionGuard guard;
    EXPECT_FALSE(guard.isOpen());
    EXPECT_FALSE(guard.current().isCurrent());
    EXPECT_FALSE(SessionTicket().isCurrent());

    const auto first = guard.begin();
    EXPECT_TRUE(first.isCurrent());
    EXPECT_TRUE(guard.isCurrent(first));
    EXPECT_TRUE(guard.current().isCurrent());

    const auto second = guard.begin();
    EXPECT_FALSE(first.isCurrent()) << "opening a session ends the one before";
    EXPECT_TRUE(second.isCurrent());

    guard.end();
    EXPECT_FALSE(second.isCurrent());
    EXPECT_FALSE(guard.isOpen());
    EXPECT_FALSE(guard.current().isCurrent());

    const auto third = guard.begin();
    EXPECT_FALSE(first.isCurrent()) << "an ended session never comes back";
    EXPECT_FALSE(second.isCurrent());
    EXPECT_TRUE(third.isCurrent());
}

TEST(SessionGuardTests, ATicketIsNeverCurrentForAnotherGuardOrOnceItsGuardIsGone)
{
    SessionGuard one;
    SessionGuard other;
    const auto ticket = one.begin();
    other.begin();
    EXPECT_FALSE(other.isCurrent(ticket)) << "the same session number of another guard";

    std::optional<SessionTicket> orphan;
    {
        SessionGuard gone;
        orphan = gone.begin();
    }
    EXPECT_FALSE(orphan->isCurrent());
}

TEST(SessionGuardTests, AGuardBelongsToOneSequence)
{
    SessionGuard guard;
    const auto ticket = guard.begin();
    std::thread([&] {
        EXPECT_THROW(guard.begin(), std::logic_error);
        EXPECT_THROW((void)ticket.isCurrent(), std::logic_error);
    }).join();
}

} // namespace
} // namespace nuvlo::runtime
