#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::platform::headless {
namespace {

using namespace std::chrono_literals;

class HeadlessUserDefaultsTests : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessUserDefaults> reopen() const
    {
        return std::make_unique<HeadlessUserDefaults>(files, dir / "Library/Preferences", "com.nuvlo.client");
    }

    testing::TemporaryDirectory dir;
    std::shared_ptr<HeadlessFileSystem> files = std::make_shared<HeadlessFileSystem>();
    std::unique_ptr<HeadlessUserDefaults> defaults = reopen();
};

TEST_F(HeadlessUserDefaultsTests, TheStandardStoreKeepsEveryKindOfValueAcrossProcesses)
{
    auto store = defaults->standard();
    EXPECT_EQ(store->suiteName(), "");
    boost::json::value list = boost::json::array{1, "two", 3.5};
    boost::json::value object = boost::json::object{{"x", true}};
    store->set("flag", true);
    store->set("count", 42);
    store->set("name", "Nuvlo");
    store->set("list", list);
    store->set("object", object);
    store->set("gone", 1);
    store->remove("gone");

    EXPECT_TRUE(std::filesystem::exists(dir / "Library/Preferences/com.nuvlo.client.json"));
    auto again = reopen()->standard();
    EXPECT_TRUE(again->boolean("flag"));
    EXPECT_EQ(again->value("count"), boost::json::value(42));
    EXPECT_EQ(again->string("name"), "Nuvlo");
    EXPECT_EQ(again->value("list"), list);
    EXPECT_EQ(again->value("object"), object);
    EXPECT_FALSE(again->value("gone"));
    EXPECT_FALSE(again->boolean("name")) << "a text is not a Boolean";
    EXPECT_FALSE(again->string("count"));
}

TEST_F(HeadlessUserDefaultsTests, SuitesAreApartFromTheStandardStoreAndFromEachOther)
{
    auto first = defaults->suite("com.example.first");
    auto second = defaults->suite("com.example.second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first, defaults->suite("com.example.first")) << "one store per name";
    EXPECT_EQ(first->suiteName(), "com.example.first");
    first->set("key", "first");
    second->set("key", "second");
    EXPECT_FALSE(defaults->standard()->value("key"));
    EXPECT_EQ(reopen()->suite("com.example.first")->string("key"), "first");
    EXPECT_EQ(reopen()->suite("com.example.second")->string("key"), "second");
}

TEST_F(HeadlessUserDefaultsTests, RefusesNamesThePlatformWouldNotUseForASuite)
{
    for (std::string_view name : {"", "NSGlobalDomain", "com.nuvlo.client", ".", "..", "a/b", "../escape"}) {
        EXPECT_EQ(defaults->suite(name), nullptr) << name;
    }
    EXPECT_EQ(defaults->suite(std::string_view("a\0b", 3)), nullptr);
    EXPECT_NE(defaults->suite("com.halvorne.nuvlo.validation.s-1.defaults"), nullptr);
}

TEST_F(HeadlessUserDefaultsTests, AFailedWriteKeepsTheValueAndTheNextChangeWritesEverything)
{
    auto store = defaults->standard();
    files->injectFault(dir / "Library", FileOperation::write);
    store->set("kept", "in memory");
    EXPECT_EQ(store->string("kept"), "in memory");
    EXPECT_FALSE(reopen()->standard()->value("kept"));

    files->removeFaults();
    store->set("later", 1);
    auto again = reopen()->standard();
    EXPECT_EQ(again->string("kept"), "in memory");
    EXPECT_EQ(again->value("later"), boost::json::value(1));
}

TEST_F(HeadlessUserDefaultsTests, AnUnreadableOrDamagedFileGivesAnEmptyStore)
{
    dir.write("Library/Preferences/com.example.damaged.json", "{not json");
    EXPECT_FALSE(defaults->suite("com.example.damaged")->value("x"));

    defaults->standard()->set("x", 1);
    files->injectFault(dir / "Library/Preferences/com.nuvlo.client.json", FileOperation::read);
    EXPECT_FALSE(reopen()->standard()->value("x"));
}

// Several processes on one domain file, each with its own store read at its start: every write
// changes only its own key, so a fresh store finds each key as its last write left it.
struct DomainWrite {
    std::size_t store;
    std::string key;
    std::optional<boost::json::value> value; // nothing for a remove
};

// The orders the stores' own sequences of writes are run in: for two stores every interleaving;
// for three, in each order of the stores, one store's writes after another's and taking turns.
std::vector<std::vector<DomainWrite>> domainWriteOrders(const std::vector<std::vector<DomainWrite>>& sequences)
{
    std::vector<std::vector<DomainWrite>> orders;
    if (sequences.size() == 2) {
        const auto length = sequences[0].size() + sequences[1].size();
        std::vector<bool> fromFirst(length, false);
        std::fill(fromFirst.begin(), fromFirst.begin() + std::ptrdiff_t(sequences[0].size()), true);
        std::sort(fromFirst.begin(), fromFirst.end());
        do {
            std::vector<DomainWrite> order;
            std::size_t next[2] = {0, 0};
            for (const bool first : fromFirst) {
                const std::size_t store = first ? 0 : 1;
                order.push_back(sequences[store][next[store]++]);
            }
            orders.push_back(std::move(order));
        } while (std::next_permutation(fromFirst.begin(), fromFirst.end()));
        return orders;
    }
    std::vector<std::size_t> stores(sequences.size());
    std::iota(stores.begin(), stores.end(), 0);
    do {
        std::vector<DomainWrite> oneAfterAnother;
        std::vector<DomainWrite> takingTurns;
        for (const auto store : stores)
            oneAfterAnother.insert(oneAfterAnother.end(), sequences[store].begin(), sequences[store].end());
        for (std::size_t step = 0; step < sequences.front().size(); ++step)
            for (const auto store : stores)
                takingTurns.push_back(sequences[store][step]);
        orders.push_back(std::move(oneAfterAnother));
        orders.push_back(std::move(takingTurns));
    } while (std::next_permutation(stores.begin(), stores.end()));
    return orders;
}

// Store `s` sets its own key (a value of its own kind) and a key all share, and removes the
// previous store's key (the first store: a key the file held before any of them started).
std::vector<std::vector<DomainWrite>> domainWritesOf(std::size_t stores)
{
    const std::vector<boost::json::value> kinds{true, 42, "text", boost::json::array{1, "two", 3.5},
                                                boost::json::object{{"x", nullptr}}};
    std::vector<std::vector<DomainWrite>> sequences;
    for (std::size_t s = 0; s < stores; ++s)
        sequences.push_back({{s, "own." + std::to_string(s), kinds[s % kinds.size()]},
                             {s, "shared", boost::json::value(std::int64_t(s))},
                             {s, s == 0 ? std::string("before") : "own." + std::to_string(s - 1), std::nullopt}});
    return sequences;
}

TEST_F(HeadlessUserDefaultsTests, StoresOfSeveralProcessesOnOneDomainKeepEachKeysLastWrite)
{
    const auto preferences = dir / "Library/Preferences";
    for (const auto& suite : {std::optional<std::string>(), std::optional<std::string>("com.example.shared")}) {
        const auto file = preferences / (suite.value_or("com.nuvlo.client") + ".json");
        for (const std::size_t stores : {2u, 3u}) {
            std::size_t orders = 0;
            for (const auto& order : domainWriteOrders(domainWritesOf(stores))) {
                ++orders;
                SCOPED_TRACE(::testing::Message() << (suite ? "a suite" : "the standard store") << ", " << stores
                                                  << " stores, order " << orders);
                std::filesystem::remove_all(preferences);
                dir.write(file.lexically_relative(dir.path()), R"({"before":"kept until removed","other":7})");
                std::vector<std::unique_ptr<HeadlessUserDefaults>> processes;
                std::vector<std::shared_ptr<UserDefaultsStore>> opened;
                for (std::size_t s = 0; s < stores; ++s) {
                    processes.push_back(reopen());
                    opened.push_back(suite ? processes.back()->suite(*suite) : processes.back()->standard());
                }
                std::map<std::string, std::optional<boost::json::value>> expected{{"before", boost::json::value("kept until removed")},
                                                                                  {"other", boost::json::value(7)}};
                for (const auto& write : order) {
                    if (write.value)
                        opened[write.store]->set(write.key, *write.value);
                    else
                        opened[write.store]->remove(write.key);
                    expected[write.key] = write.value;
                    EXPECT_EQ(opened[write.store]->value(write.key), write.value) << "a store reads its own write";
                }
                auto fresh = reopen();
                auto again = suite ? fresh->suite(*suite) : fresh->standard();
                for (const auto& [key, value] : expected)
                    EXPECT_EQ(again->value(key), value) << key;
                std::vector<std::filesystem::path> left;
                for (const auto& entry : std::filesystem::directory_iterator(preferences))
                    left.push_back(entry.path());
                EXPECT_EQ(left, std::vector{file}) << "no temporary file remains";
            }
            EXPECT_GT(orders, 1u);
        }
    }
}

// Two processes writing at once, each setting its own keys and removing some of them.
TEST_F(HeadlessUserDefaultsTests, TwoProcessesWritingAtOnceKeepEveryKey)
{
    constexpr int keys = 60;
    const auto writeAll = [this](const std::string& prefix) {
        auto store = reopen()->suite("com.example.shared");
        for (int k = 0; k < keys; ++k) {
            store->set(prefix + std::to_string(k), k);
            if (k % 10 == 9)
                store->remove(prefix + std::to_string(k - 1));
        }
    };
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go = 0;
        const bool started = ::read(start[0], &go, 1) == 1;
        writeAll("child.");
        ::_exit(started ? 0 : 1);
    }
    ::close(start[0]);
    ASSERT_EQ(::write(start[1], "g", 1), 1);
    ::close(start[1]);
    writeAll("parent.");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto again = reopen()->suite("com.example.shared");
    for (const std::string& prefix : {std::string("child."), std::string("parent.")})
        for (int k = 0; k < keys; ++k) {
            if (k % 10 == 8)
                EXPECT_FALSE(again->value(prefix + std::to_string(k))) << prefix << k << " stays removed";
            else
                EXPECT_EQ(again->value(prefix + std::to_string(k)), boost::json::value(k)) << prefix << k;
        }
    std::size_t items = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "Library/Preferences"))
        ++items;
    EXPECT_EQ(items, 1u) << "no temporary file remains";
}

// A file that cannot be read or parsed is not taken as empty: a write leaves it as it is and
// keeps its change, which lands with a later write once the file reads again.
TEST_F(HeadlessUserDefaultsTests, AWriteNeverReplacesAFileItCannotRead)
{
    const auto file = dir / "Library/Preferences/com.nuvlo.client.json";
    for (const std::string& damaged : {std::string(R"({"kept":1,"torn":)"), std::string("[1,2]"), std::string("garbage")}) {
        SCOPED_TRACE(damaged);
        std::filesystem::remove_all(dir / "Library");
        dir.write("Library/Preferences/com.nuvlo.client.json", damaged);
        auto store = reopen()->standard();
        store->set("mine", true);
        EXPECT_EQ(store->value("mine"), boost::json::value(true)) << "the change is kept in memory";
        std::string bytes;
        {
            std::ifstream in(file);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_EQ(bytes, damaged) << "the file is left as it was";

        dir.write("Library/Preferences/com.nuvlo.client.json", R"({"other":2})");
        store->set("later", 3);
        auto again = reopen()->standard();
        EXPECT_EQ(again->value("other"), boost::json::value(2));
        EXPECT_EQ(again->value("mine"), boost::json::value(true)) << "the kept change lands with the next";
        EXPECT_EQ(again->value("later"), boost::json::value(3));
    }
    std::filesystem::remove_all(dir / "Library");
    defaults->standard()->set("x", 1);
    files->injectFault(file, FileOperation::read);
    auto unreadable = reopen()->standard();
    unreadable->set("y", 2);
    files->removeFaults();
    EXPECT_EQ(reopen()->standard()->value("x"), boost::json::value(1)) << "an unreadable file is not replaced";
}

// Another process on the same home: forked, it runs `work` and ends with its answer as exit status.
pid_t startProcess(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work());
    return child;
}

int exitStatusOf(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What another process does with the domain file's lock while this one writes.
enum class LockUse { heldTwoSeconds, heldThirtySeconds, heldStopped, sixteenBusyWriters };

// Another process holds the lock, for a while or for ever (stopped), or sixteen keep writing: each
// set and remove of the main thread returns at once, reads back meanwhile, and lands, on the clock,
// once the lock is free. A store that ends while the lock is still held writes its change anyway.
TEST_F(HeadlessUserDefaultsTests, ALockAnotherProcessHoldsNeverHoldsAChangeWhichLandsOnceItIsFree)
{
    const auto file = dir / "Library/Preferences/com.nuvlo.client.json";
    constexpr int busyWriters = 16;
    constexpr int writesEach = 150;
    for (const auto use : {LockUse::heldTwoSeconds, LockUse::heldThirtySeconds, LockUse::heldStopped,
                           LockUse::sixteenBusyWriters}) {
        SCOPED_TRACE(static_cast<int>(use));
        std::filesystem::remove_all(dir / "Library");
        dir.write(file.lexically_relative(dir.path()), R"({"gone":true})");
        auto store = reopen()->standard();

        // The other processes start before this one's runtime, so none of them copies its threads' state.
        int ready[2];
        int release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(release), 0);
        std::vector<pid_t> others;
        if (use == LockUse::sixteenBusyWriters) {
            for (int w = 0; w < busyWriters; ++w)
                others.push_back(startProcess([&, w] {
                    ::close(release[1]);
                    auto writer = reopen()->standard();
                    const bool told = ::write(ready[1], "w", 1) == 1;
                    for (int n = 0; n < writesEach; ++n)
                        writer->set("writer." + std::to_string(w), n);
                    return told ? 0 : 1;
                }));
        } else {
            others.push_back(startProcess([&] {
                const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "l", 1) != 1)
                    return 1;
                if (use == LockUse::heldStopped)
                    ::raise(SIGSTOP);
                ::close(release[1]);
                pollfd told{release[0], POLLIN, 0};
                if (use == LockUse::heldTwoSeconds)
                    ::poll(nullptr, 0, 2'000);
                else
                    ::poll(&told, 1, 30'000);
                return 0;
            }));
        }
        ::close(ready[1]);
        ::close(release[0]);
        for (std::size_t started = 0; started < others.size(); ++started) {
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        }
        ::close(ready[0]);
        if (use == LockUse::heldStopped) {
            int status = 0;
            ASSERT_EQ(::waitpid(others[0], &status, WUNTRACED), others[0]);
            ASSERT_TRUE(WIFSTOPPED(status));
        }
        std::optional<testing::RuntimeTestEnvironment> env(std::in_place);

        const auto timed = [](const std::function<void()>& call) {
            const auto start = std::chrono::steady_clock::now();
            call();
            return std::chrono::steady_clock::now() - start;
        };
        for (int k = 0; k < 5; ++k) {
            EXPECT_LT(timed([&] { store->set("mine." + std::to_string(k), k); }), 100ms) << k;
            EXPECT_LT(timed([&] { store->remove(k == 0 ? "gone" : "mine." + std::to_string(k - 1)); }), 100ms) << k;
        }
        EXPECT_EQ(store->value("mine.4"), boost::json::value(4)) << "the change reads back meanwhile";
        EXPECT_FALSE(store->value("gone"));
        if (use != LockUse::sixteenBusyWriters) {
            env->fastForwardBy(10s);
            EXPECT_EQ(reopen()->standard()->value("gone"), boost::json::value(true)) << "not written while held";
        }
        if (use == LockUse::heldStopped) {
            // The quit: a store ending while the lock is held waits for it a bounded while, then writes.
            auto quitting = reopen();
            quitting->standard()->set("quit", true);
            EXPECT_LT(timed([&] { quitting.reset(); }), 3s);
            EXPECT_EQ(reopen()->standard()->value("quit"), boost::json::value(true)) << "kept at the quit";
            ::kill(others[0], SIGKILL);
        }
        ::close(release[1]);
        for (const auto other : others) {
            const int status = exitStatusOf(other);
            EXPECT_TRUE(use == LockUse::heldStopped || status == 0) << status;
        }
        env->fastForwardBy(1s);

        auto again = reopen()->standard();
        EXPECT_EQ(again->value("mine.4"), boost::json::value(4)) << "landed once the lock was free";
        for (const auto* removed : {"gone", "mine.0", "mine.3"})
            EXPECT_FALSE(again->value(removed)) << removed;
        for (int w = 0; use == LockUse::sixteenBusyWriters && w < busyWriters; ++w)
            EXPECT_EQ(again->value("writer." + std::to_string(w)), boost::json::value(writesEach - 1)) << w;
        EXPECT_EQ(again->value("quit").has_value(), use == LockUse::heldStopped);
    }
}

// A FIFO, a device or a link to one where the standard or a suite file belongs: the store opens at
// once with nothing in it, keeps its changes in memory without touching the thing, and writes
// them once a file takes its place.
TEST_F(HeadlessUserDefaultsTests, AFIFOOrDeviceAtTheDomainFileNeitherBlocksNorExhaustsTheStore)
{
    const auto preferences = dir / "Library/Preferences";
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Obstruction {
        const char* kind;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Obstruction> obstructions{
        {"a FIFO", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a link to a FIFO", [&](const auto& at) { std::filesystem::create_symlink(fifo, at); }},
        {"a character device", [](const auto& at) { ASSERT_EQ(::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0); }},
        {"a link to /dev/zero", [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); }},
        {"a link to /dev/urandom", [](const auto& at) { std::filesystem::create_symlink("/dev/urandom", at); }},
    };
    for (const auto& suite : {std::optional<std::string>(), std::optional<std::string>("com.example.shared")}) {
        const auto file = preferences / (suite.value_or("com.nuvlo.client") + ".json");
        for (const auto& [kind, make] : obstructions) {
            SCOPED_TRACE(::testing::Message() << kind << " at " << file.filename());
            std::filesystem::remove_all(preferences);
            std::filesystem::create_directories(preferences);
            make(file);
            const auto before = std::filesystem::symlink_status(file).type();
            const auto start = std::chrono::steady_clock::now();
            auto process = reopen();
            auto store = suite ? process->suite(*suite) : process->standard();
            ASSERT_TRUE(store);
            EXPECT_FALSE(store->value("x"));
            store->set("kept", "in memory");
            EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the store opens and writes at once";
            EXPECT_EQ(store->string("kept"), "in memory");
            EXPECT_EQ(std::filesystem::symlink_status(file).type(), before) << "left as it was";

            std::filesystem::remove(file);
            store->set("later", 1);
            auto fresh = reopen();
            auto again = suite ? fresh->suite(*suite) : fresh->standard();
            EXPECT_EQ(again->string("kept"), "in memory") << "the kept change lands with the next";
            EXPECT_EQ(again->value("later"), boost::json::value(1));
        }
    }
}

// Another process sets a value the file cannot hold as it is (a NaN, an infinity, ill-formed UTF-8,
// nesting deeper than the reader takes): the file stays one every store reads, so every other key
// of both processes survives, and the value reads back as the file holds it.
TEST_F(HeadlessUserDefaultsTests, AValueTheFileCannotHoldNeverMakesItUnreadable)
{
    boost::json::value deep = boost::json::array{};
    for (int level = 1; level < 520; ++level)
        deep = boost::json::array{deep};
    struct Hostile {
        const char* kind;
        boost::json::value value;
        std::optional<boost::json::value> readBack; // nothing: refused, the key stays as it was
    };
    const std::vector<Hostile> hostiles{
        {"NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        {"minus infinity", boost::json::array{1, -std::numeric_limits<double>::infinity()}, std::nullopt},
        {"ill-formed UTF-8", boost::json::value("caf\xC3 \xFF"), boost::json::value("caf\uFFFD \uFFFD")},
        {"an ill-formed key", boost::json::object{{"\xC0\xAF", 1}}, boost::json::object{{"\uFFFD\uFFFD", 1}}},
        {"520 levels", deep, std::nullopt},
    };
    for (const auto& hostile : hostiles) {
        SCOPED_TRACE(hostile.kind);
        const auto expected = hostile.readBack.value_or(boost::json::value("kept until replaced"));
        std::filesystem::remove_all(dir / "Library");
        auto mine = reopen()->standard();
        mine->set("mine.before", 1);
        const auto other = startProcess([&] {
            auto theirs = reopen()->standard();
            theirs->set("theirs.before", 2);
            theirs->set("hostile", "kept until replaced");
            theirs->set("hostile", hostile.value);
            theirs->set("theirs.after", 3);
            const auto shown = theirs->value("hostile");
            return shown == expected ? 0 : 2;
        });
        EXPECT_EQ(exitStatusOf(other), 0) << "the setting process reads back what the file holds";
        mine->set("mine.after", 4);

        auto again = reopen()->standard();
        EXPECT_EQ(again->value("mine.before"), boost::json::value(1));
        EXPECT_EQ(again->value("theirs.before"), boost::json::value(2));
        EXPECT_EQ(again->value("theirs.after"), boost::json::value(3));
        EXPECT_EQ(again->value("mine.after"), boost::json::value(4));
        EXPECT_EQ(again->value("hostile"), expected);
        EXPECT_EQ(mine->value("hostile"), again->value("hostile"));
    }
}

} // namespace
} // namespace nuvlo::platform::headless
