// Told the sorted ids of the conversations that have a window of their own.
#pragma once

#include <string>
#include <vector>

namespace nuvlo {

class ConversationDetachedThreadsObserver {
public:
    virtual ~ConversationDetachedThreadsObserver() = default;
    virtual void updateDetachedConversations(const std::vector<std::string>& conversationIds) = 0;
};

} // namespace nuvlo
