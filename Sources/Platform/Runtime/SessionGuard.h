// The one guard of an owner's current session (a recording, a dictation, a voice session, the
// shown meeting, the backend's current port). A step that resumes after an await, a timer or a
// late answer carries the ticket of the session it was made for and acts only while that ticket
// is current: opening a session ends the one before, and an ended session's steps do nothing.
// One sequence, like the owner's state (the main executor, normally).
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Runtime/SequenceCheck.h"

namespace nuvlo::runtime {

class SessionGuard;

// Names one session of one guard. A default ticket, and any ticket once its guard is gone, is
// never current.
class SessionTicket {
public:
    SessionTicket() = default;

    bool isCurrent() const;

private:
    friend class SessionGuard;
    struct State {
        std::uint64_t current = 0;
        bool open = false;
        SequenceCheck sequence;
    };
    SessionTicket(std::weak_ptr<const State> state, std::uint64_t session) : state_(std::move(state)), session_(session) {}

    std::weak_ptr<const State> state_;
    std::uint64_t session_ = 0;
};

class SessionGuard {
public:
    SessionGuard();
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

    // Opens a new session and ends the one before; the new session's ticket.
    SessionTicket begin();
    // Ends the current session, if any: no ticket is current until the next begin().
    void end();
    bool isOpen() const;
    // The open session's ticket; a ticket that is never current when none is open.
    SessionTicket current() const;
    bool isCurrent(const SessionTicket& ticket) const;

private:
    std::shared_ptr<SessionTicket::State> state_;
};

} // namespace nuvlo::runtime
