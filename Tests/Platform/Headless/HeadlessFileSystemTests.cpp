#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Support/SpecialFiles.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::platform::headless {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HeadlessFileSystemTests : public ::testing::Test {
protected:
    testing::TemporaryDirectory dir;
    HeadlessFileSystem files;
};

TEST_F(HeadlessFileSystemTests, WritesAndReadsBackBytesInBothModes)
{
    std::string bytes("a\0b\nc", 5);
    for (auto mode : {WriteMode::replace, WriteMode::atomic}) {
        auto path = dir / "file.bin";
        ASSERT_TRUE(files.writeFile(path, "an older and longer content", mode));
        ASSERT_TRUE(files.writeFile(path, bytes, mode));
        auto read = files.readFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read.value(), bytes);
    }
    // The atomic write leaves no file of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The new file beside it has a short name of its own: any name the folder takes can be replaced.
TEST_F(HeadlessFileSystemTests, ANameOfTheLongestLengthIsWrittenAtomically)
{
    const auto path = dir / (std::string(251, 'n') + ".txt");
    for (auto mode : {WriteMode::atomic, WriteMode::ownerOnly}) {
        ASSERT_TRUE(files.writeFile(path, "first", mode));
        auto written = files.writeFile(path, "second", mode);
        ASSERT_TRUE(written) << written.error().description;
        EXPECT_EQ(contentsOf(path), "second");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(HeadlessFileSystemTests, AMissingFileFailsWithADescriptionNamingIt)
{
    auto read = files.readFile(dir / "absent.json");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, std::errc::no_such_file_or_directory);
    EXPECT_NE(read.error().description.find((dir / "absent.json").string()), std::string::npos);
    EXPECT_FALSE(files.status(dir / "absent.json"));
    EXPECT_FALSE(files.writeFile(dir / "no-folder" / "x", "x", WriteMode::atomic));
}

TEST_F(HeadlessFileSystemTests, StatusFollowsLinksAndReportsOwnerModeAndSize)
{
    auto file = dir.write("data.txt", "12345");
    ::chmod(file.c_str(), 0640);
    fs::create_symlink(file, dir / "link");
    auto status = files.status(dir / "link");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 5);
    EXPECT_EQ(status->permissions, 0640);
    EXPECT_EQ(status->ownerID, ::getuid());
    EXPECT_TRUE(status->isRegularFile);
    EXPECT_FALSE(status->isDirectory);
    EXPECT_EQ(status->inode, files.status(file)->inode);
    EXPECT_TRUE(files.status(dir.path())->isDirectory);
}

TEST_F(HeadlessFileSystemTests, ReadingWithStatusDescribesTheFileThatWasRead)
{
    auto first = dir.write("first.txt", "1");
    auto second = dir.write("second.txt", "22");
    ::chmod(second.c_str(), 0600);
    fs::create_symlink(first, dir / "link");
    auto before = files.readFileWithStatus(dir / "link");
    // The link now names another file: what is read and what is described move together.
    fs::remove(dir / "link");
    fs::create_symlink(second, dir / "link");
    auto after = files.readFileWithStatus(dir / "link");
    ASSERT_TRUE(before);
    ASSERT_TRUE(after);
    EXPECT_EQ(before.value().bytes, "1");
    EXPECT_EQ(before.value().status.inode, files.status(first)->inode);
    EXPECT_EQ(after.value().bytes, "22");
    EXPECT_EQ(after.value().status, *files.status(second));
    EXPECT_EQ(after.value().status.permissions, 0600);

    files.injectFault(second, FileOperation::read);
    EXPECT_FALSE(files.readFileWithStatus(second));
}

TEST_F(HeadlessFileSystemTests, AppendsToTheEndOfAFile)
{
    auto path = dir.write("log.txt", "first\n");
    auto opened = files.openForAppending(path);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened.value()->append("second\n"));
    ASSERT_TRUE(opened.value()->append("third\n"));
    EXPECT_EQ(contentsOf(path), "first\nsecond\nthird\n");
}

TEST_F(HeadlessFileSystemTests, CreatesAndRemovesFolders)
{
    auto nested = dir / "a" / "b" / "c";
    ASSERT_TRUE(files.createDirectories(nested));
    dir.write("a/b/c/file", "x");
    ASSERT_TRUE(files.removeItem(dir / "a"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_TRUE(files.removeItem(dir / "a")) << "a missing item is not an error";
}

// A new file is never made through a link: an exclusive one takes no name that anything has.
TEST_F(HeadlessFileSystemTests, CreatingForRandomAccessNeverGoesThroughALink)
{
    const auto outside = dir / "outside.wav";
    dir.write("file.wav", "kept");
    fs::create_directories(dir / "folder.wav");
    fs::create_symlink(outside, dir / "dangling.wav");
    for (const auto* name : {"file.wav", "folder.wav", "dangling.wav"}) {
        auto created = files.createForRandomAccess(dir / name, FileCreation::exclusive);
        ASSERT_FALSE(created) << name;
        EXPECT_EQ(created.error().code, std::errc::file_exists) << name;
    }
    EXPECT_FALSE(files.createForRandomAccess(dir / "dangling.wav", FileCreation::replacing));
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    EXPECT_EQ(contentsOf(dir / "file.wav"), "kept");

    auto created = files.createForRandomAccess(dir / "new.wav", FileCreation::exclusive);
    ASSERT_TRUE(created);
    ASSERT_TRUE(created.value()->write(0, "RIFF"));
    EXPECT_EQ(contentsOf(dir / "new.wav"), "RIFF");
    ASSERT_TRUE(files.createForRandomAccess(dir / "file.wav", FileCreation::replacing));
    EXPECT_EQ(contentsOf(dir / "file.wav"), "");
}

// Whether another open of `path` could take its lock now.
bool lockIsFree(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return taken;
}

TEST_F(HeadlessFileSystemTests, ALockIsTakenOnARegularFileOnlyAndHeldUntilReleased)
{
    {
        auto lock = files.lockFile(dir / "absent.json", 0ms);
        ASSERT_TRUE(lock);
        EXPECT_EQ(contentsOf(dir / "absent.json"), "") << "made empty";
        EXPECT_FALSE(lockIsFree(dir / "absent.json"));
    }
    EXPECT_TRUE(lockIsFree(dir / "absent.json")) << "released with the lock";

    dir.write("kept.json", R"({"a":1})");
    {
        auto lock = files.lockFile(dir / "kept.json", 0ms);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(lockIsFree(dir / "kept.json"));
        // Another holder is waited for only as long as asked.
        const auto asked = std::chrono::steady_clock::now();
        const auto busy = files.lockFile(dir / "kept.json", 30ms);
        ASSERT_FALSE(busy);
        EXPECT_EQ(busy.error().code, std::errc::resource_unavailable_try_again);
        EXPECT_GE(std::chrono::steady_clock::now() - asked, 30ms);
        // Replaced whole while held: the file now at the path is another, whose lock is free.
        ASSERT_TRUE(files.writeFile(dir / "kept.json", R"({"a":2})", WriteMode::atomic));
        EXPECT_TRUE(lockIsFree(dir / "kept.json"));
        EXPECT_TRUE(files.lockFile(dir / "kept.json", 0ms));
    }
    EXPECT_EQ(contentsOf(dir / "kept.json"), R"({"a":2})");

    dir.write("outside.json", "theirs");
    fs::create_symlink(dir / "outside.json", dir / "link.json");
    fs::create_directories(dir / "folder.json");
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    for (const auto* name : {"link.json", "folder.json", "fifo.json"})
        EXPECT_FALSE(files.lockFile(dir / name, 0ms)) << name;
    EXPECT_EQ(contentsOf(dir / "outside.json"), "theirs");
}

// A file opened to be read or rewritten in place (a backup, a fixture, a file to upload) is a
// regular one: anything else is refused at once, a FIFO never opened for a read that waits.
TEST_F(HeadlessFileSystemTests, OpeningAnExistingFileTakesARegularFileAlone)
{
    for (const auto& special : testing::specialFiles()) {
        SCOPED_TRACE(special.kind);
        const auto path = dir / "special.wav";
        fs::remove_all(path);
        special.make(path);
        for (const bool writable : {true, false}) {
            const auto start = std::chrono::steady_clock::now();
            auto opened = writable ? files.openForRandomAccess(path) : files.openForReading(path);
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error().code, std::errc::invalid_argument);
            EXPECT_EQ(opened.error().description, "cannot open \"" + path.string() + "\": not a regular file (" + special.kind + ")");
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        }
    }
    dir.write("file.wav", "RIFF");
    auto reading = files.openForReading(dir / "file.wav");
    ASSERT_TRUE(reading);
    char bytes[4] = {};
    EXPECT_EQ(reading.value()->read(0, bytes, 4).value(), 4u);
    EXPECT_FALSE(reading.value()->write(0, "WAVE"));
    EXPECT_FALSE(reading.value()->truncate(0));
    EXPECT_EQ(contentsOf(dir / "file.wav"), "RIFF");
    auto writing = files.openForRandomAccess(dir / "file.wav");
    ASSERT_TRUE(writing);
    EXPECT_TRUE(writing.value()->write(0, "WAVE"));
    EXPECT_EQ(contentsOf(dir / "file.wav"), "WAVE");
}

TEST_F(HeadlessFileSystemTests, ResolvesLinksInTheExistingPartAndFoldsDots)
{
    fs::create_directories(dir / "real" / "inner");
    fs::create_symlink(dir / "real", dir / "alias");
    EXPECT_EQ(files.resolvingSymbolicLinks(dir / "alias" / "inner" / "not-yet" / "file"),
              dir / "real" / "inner" / "not-yet" / "file");
    EXPECT_EQ(files.resolvingSymbolicLinks(dir / "alias" / ".." / "x" / "." / "y"), dir / "x" / "y");
}

// The system reads a path only up to a NUL: a path holding one would be judged as one file and
// acted on as another, so every operation takes it for a path that names nothing.
TEST_F(HeadlessFileSystemTests, APathHoldingANulNamesNothingInEveryOperation)
{
    const auto script = dir.write("tool.sh", "#!/bin/sh\n");
    fs::create_directories(dir / "Folder");
    const auto named = [&](std::string_view relative) { return dir / std::string(relative); };
    const auto nul = named(std::string_view("tool.sh\0.txt", 12));
    const auto nulFolder = named(std::string_view("Folder\0.pdf", 11));
    const auto namesNothing = [](const auto& result) {
        return !result && result.error().code == std::errc::no_such_file_or_directory;
    };

    EXPECT_FALSE(files.status(nul));
    EXPECT_FALSE(files.fileExists(nulFolder));
    EXPECT_TRUE(namesNothing(files.readFile(nul)));
    EXPECT_TRUE(namesNothing(files.readFileWithStatus(nul)));
    EXPECT_TRUE(namesNothing(files.readRegularFile(nul, 1024, {})));
    EXPECT_TRUE(namesNothing(files.readRegularFileBeneath(dir.path(), std::string("tool.sh\0.txt", 12), 1024, {})));
    EXPECT_TRUE(namesNothing(files.readRegularFileBeneath(nulFolder, "x", 1024, {})));
    for (auto mode : {WriteMode::replace, WriteMode::atomic, WriteMode::ownerOnly})
        EXPECT_TRUE(namesNothing(files.writeFile(nul, "written", mode)));
    EXPECT_TRUE(namesNothing(files.openForAppending(nul)));
    EXPECT_TRUE(namesNothing(files.createForRandomAccess(nul, FileCreation::replacing)));
    EXPECT_TRUE(namesNothing(files.openForRandomAccess(nul)));
    EXPECT_TRUE(namesNothing(files.lockFile(nul, 0ms)));
    EXPECT_TRUE(namesNothing(files.openForReading(nul)));
    EXPECT_TRUE(namesNothing(files.createDirectories(named(std::string_view("New\0/x", 6)))));
    EXPECT_TRUE(namesNothing(files.privateTemporaryDirectory(std::string_view("nul-check\0x", 11))));
    EXPECT_TRUE(namesNothing(files.contentsOfDirectory(nulFolder)));
    EXPECT_TRUE(files.removeItem(nulFolder));
    EXPECT_FALSE(files.canReadAndEnter(nulFolder));
    EXPECT_FALSE(files.isReadableFile(nul));
    EXPECT_EQ(files.resolvingSymbolicLinks(nul), nul);

    EXPECT_EQ(contentsOf(script), "#!/bin/sh\n");
    EXPECT_TRUE(fs::is_directory(dir / "Folder"));
    EXPECT_FALSE(fs::exists(dir / "New"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

struct FaultCase {
    const char* name;
    FileOperation operation;
    bool readFails;
    bool writeFails;
    bool statusFails;
    bool enterFails;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class HeadlessFileSystemFaults : public HeadlessFileSystemTests, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HeadlessFileSystemFaults, AnInjectedFaultHitsOnlyItsOperationBeneathItsPath)
{
    const auto& fault = GetParam();
    auto inside = dir.write("guarded/file.txt", "secret");
    auto outside = dir.write("open/file.txt", "free");
    files.injectFault(dir / "guarded", fault.operation);

    auto read = files.readFile(inside);
    EXPECT_EQ(!read, fault.readFails);
    if (!read) {
        EXPECT_EQ(read.error().code, std::errc::permission_denied);
        EXPECT_NE(read.error().description.find(inside.string()), std::string::npos);
    }
    EXPECT_EQ(!files.writeFile(inside, "changed", WriteMode::atomic), fault.writeFails);
    EXPECT_EQ(!files.openForAppending(inside), fault.writeFails);
    EXPECT_EQ(!files.createDirectories(dir / "guarded" / "sub"), fault.writeFails);
    EXPECT_EQ(!files.status(inside), fault.statusFails);
    EXPECT_EQ(!files.canReadAndEnter(dir / "guarded"), fault.enterFails);
    EXPECT_EQ(contentsOf(inside), fault.writeFails ? "secret" : "changed");

    EXPECT_TRUE(files.readFile(outside));
    EXPECT_TRUE(files.writeFile(outside, "x", WriteMode::replace));
    EXPECT_TRUE(files.status(outside));
    EXPECT_TRUE(files.canReadAndEnter(dir / "open"));

    files.removeFaults();
    EXPECT_TRUE(files.readFile(inside));
    EXPECT_TRUE(files.writeFile(inside, "again", WriteMode::atomic));
}

INSTANTIATE_TEST_SUITE_P(Operations, HeadlessFileSystemFaults,
                         ::testing::Values(FaultCase{"Unreadable", FileOperation::read, true, false, false, false},
                                           FaultCase{"Unwritable", FileOperation::write, false, true, false, false},
                                           FaultCase{"NoStatus", FileOperation::status, false, false, true, false},
                                           FaultCase{"NotEnterable", FileOperation::access, false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessFileSystemTests, AWriteFaultAlsoStopsAppendsToAnOpenFile)
{
    auto path = dir.write("log.txt", "");
    auto opened = files.openForAppending(path);
    ASSERT_TRUE(opened);
    files.injectFault(path, FileOperation::write, std::errc::no_space_on_device);
    auto appended = opened.value()->append("line\n");
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error().code, std::errc::no_space_on_device);
    EXPECT_EQ(contentsOf(path), "");
}

TEST_F(HeadlessFileSystemTests, AFaultOnAFolderDoesNotReachASiblingWithALongerName)
{
    auto sibling = dir.write("guarded-too/file.txt", "x");
    files.injectFault(dir / "guarded", FileOperation::read);
    EXPECT_TRUE(files.readFile(sibling));
}

} // namespace
} // namespace nuvlo::platform::headless
