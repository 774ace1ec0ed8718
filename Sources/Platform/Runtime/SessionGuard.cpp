#include "Platform/Runtime/SessionGuard.h"

namespace nuvlo::runtime {

bool SessionTicket::isCurrent() const
{
    const auto state = state_.lock();
    if (!state)
        return false;
    state->sequence.verify("SessionTicket");
    return state->open && state->current == session_;
}

SessionGuard::SessionGuard() : state_(std::make_shared<SessionTicket::State>()) {}

SessionTicket SessionGuard::begin()
{
    state_->sequence.verify("SessionGuard");
    ++state_->current;
    state_->open = true;
    return SessionTicket(state_, state_->current);
}

void SessionGuard::end()
{
    state_->sequence.verify("SessionGuard");
    state_->open = false;
}

bool SessionGuard::isOpen() const
{
    state_->sequence.verify("SessionGuard");
    return state_->open;
}

SessionTicket SessionGuard::current() const
{
    state_->sequence.verify("SessionGuard");
    if (!state_->open)
        return {};
    return SessionTicket(state_, state_->current);
}

bool SessionGuard::isCurrent(const SessionTicket& ticket) const
{
    return ticket.state_.lock() == state_ && ticket.isCurrent();
}

} // namespace nuvlo::runtime
