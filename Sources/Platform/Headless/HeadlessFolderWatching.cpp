#include "Platform/Headless/HeadlessFolderWatching.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

namespace {

constexpr std::uint32_t kWatchedFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                               IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyFolderWatch final : public FolderWatch {
public:
    InotifyFolderWatch(int inotify, int wake, std::function<void()> onEvent,
                       std::shared_ptr<std::atomic<std::size_t>> delivered)
        : inotify_(inotify)
        , wake_(wake)
        , live_(std::make_shared<bool>(true))
    {
        auto main = runtime::Runtime::current().mainExecutor();
        thread_ = std::thread([inotify, wake, main, live = std::weak_ptr<bool>(live_), onEvent = std::move(onEvent),
                               delivered = std::move(delivered)] {
            readEvents(inotify, wake, [&](std::size_t count) {
                for (std::size_t i = 0; i < count; ++i)
                    boost::asio::post(main, [live, onEvent, delivered] {
                        delivered->fetch_add(1);
                        // The watch may have been released meanwhile; its owner wants no more calls.
                        if (live.lock())
                            onEvent();
                    });
            });
        });
    }

    ~InotifyFolderWatch() override
    {
        live_.reset();
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
        ::close(inotify_);
        ::close(wake_);
    }

private:
    // Until `wake` is signalled; `deliver` gets the number of events of each read.
    template <class Deliver>
    static void readEvents(int inotify, int wake, Deliver deliver)
    {
        alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
        for (;;) {
            std::array<pollfd, 2> fds{{{inotify, POLLIN, 0}, {wake, POLLIN, 0}}};
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            const auto got = ::read(inotify, buffer.data(), buffer.size());
            if (got <= 0)
                continue;
            std::size_t count = 0;
            for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if ((event->mask & IN_IGNORED) == 0)
                    ++count;
                at += sizeof(inotify_event) + event->len;
            }
            if (count > 0)
                deliver(count);
        }
    }

    int inotify_;
    int wake_;
    std::shared_ptr<bool> live_;
    std::thread thread_;
};

} // namespace

std::unique_ptr<FolderWatch> HeadlessFolderWatching::watch(const std::filesystem::path& folder, std::function<void()> onEvent)
{
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0)
        return nullptr;
    if (::inotify_add_watch(inotify, folder.c_str(), kWatchedFolderEvents | IN_ONLYDIR) < 0) {
        ::close(inotify);
        return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        ::close(inotify);
        return nullptr;
    }
    return std::make_unique<InotifyFolderWatch>(inotify, wake, std::move(onEvent), delivered_);
}

} // namespace nuvlo::platform::headless
