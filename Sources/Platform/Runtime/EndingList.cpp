#include "Platform/Runtime/EndingList.h"

#include <utility>

namespace nuvlo::runtime {

EndingList::EndingList()
    : state_(std::make_shared<State>())
{
}

EndingList::~EndingList() { end(); }

std::optional<Subscription> EndingList::add(std::function<void()> release)
{
    std::lock_guard lock(state_->mutex);
    if (state_->ended)
        return std::nullopt;
    const auto id = state_->next++;
    state_->releases.emplace(id, std::move(release));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->releases.erase(id);
        }
    });
}

void EndingList::end()
{
    std::map<std::uint64_t, std::function<void()>> releases;
    {
        std::lock_guard lock(state_->mutex);
        state_->ended = true;
        releases.swap(state_->releases);
    }
    for (auto& [id, release] : releases)
        release();
}

} // namespace nuvlo::runtime
