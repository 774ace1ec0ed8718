#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessProcessInfo.h"

namespace nuvlo::platform::headless {
namespace {

TEST(HeadlessProcessInfoTests, TheRealProcessHasItsArgumentsEnvironmentAndIdentity)
{
    const char* argv[] = {"/bin/NuvloClient", "--no-backend-startup"};
    ::setenv("NUVLO_PROCESS_INFO_TEST", "a=b", 1);
    auto process = HeadlessProcessInfo::current(2, argv);
    EXPECT_EQ(process->arguments(), (std::vector<std::string>{"/bin/NuvloClient", "--no-backend-startup"}));
    EXPECT_EQ(process->environmentValue("NUVLO_PROCESS_INFO_TEST"), "a=b") << "split at the first equals sign";
    EXPECT_FALSE(process->environmentValue("NUVLO_NOT_SET_ANYWHERE"));
    EXPECT_EQ(process->processIdentifier(), ::getpid());
    EXPECT_EQ(process->userID(), ::getuid());
    EXPECT_EQ(process->currentDirectory(), std::filesystem::current_path());
    EXPECT_EQ(process->capturedOutput(), nullptr);
    ::unsetenv("NUVLO_PROCESS_INFO_TEST");
}

TEST(HeadlessProcessInfoTests, TheHomeFolderIsHomeUnlessItIsUnsetOrEmpty)
{
    EXPECT_EQ(HeadlessProcessInfo::forTesting({"p"}, {{"HOME", "/tmp/some home"}})->homeDirectory(), "/tmp/some home");
    auto fallback = HeadlessProcessInfo::forTesting({"p"}, {{"HOME", ""}})->homeDirectory();
    EXPECT_FALSE(fallback.empty());
    EXPECT_EQ(HeadlessProcessInfo::forTesting({"p"}, {})->homeDirectory(), fallback);
}

TEST(HeadlessProcessInfoTests, ATestProcessCapturesItsOutputAndReadsItsGivenInput)
{
    auto process = HeadlessProcessInfo::forTesting({"p"}, {}, "hello");
    process->standardOutput().write("out ");
    process->standardOutput().write("text");
    process->standardError().write("err\n");
    EXPECT_EQ(process->capturedOutput()->text(), "out text");
    EXPECT_EQ(process->capturedError()->text(), "err\n");
    EXPECT_EQ(process->standardInput().read(3), "hel");
    EXPECT_EQ(process->standardInput().read(10), "lo");
    EXPECT_EQ(process->standardInput().read(10), "");
}

TEST(HeadlessProcessInfoTests, DescriptorStreamsMoveBytesThroughTheDescriptor)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    DescriptorOutputStream out(fds[1]);
    out.write("through the pipe");
    ::close(fds[1]);
    DescriptorInputStream in(fds[0]);
    EXPECT_EQ(in.read(64), "through the pipe");
    EXPECT_EQ(in.read(64), "");
    ::close(fds[0]);
}

} // namespace
} // namespace nuvlo::platform::headless
