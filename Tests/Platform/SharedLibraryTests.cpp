#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/SharedLibrary.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::platform {
namespace {

using StringLength = std::size_t (*)(const char*);

// The message a failed load throws, or nothing when the library and every symbol were found.
std::string loadFailure(const std::string& name, const std::vector<const char*>& symbols)
{
    SharedLibrary library(name);
    for (const char* symbol : symbols) {
        [[maybe_unused]] void (*function)() = library.find(symbol);
    }
    try {
        library.require("Test documents cannot be read");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

TEST(SharedLibraryTests, ALibraryOrFunctionThatCannotBeFoundIsNamedInTheError)
{
    const testing::TemporaryDirectory folder;
    const auto text = folder.write("notes.so", "not a library").string();
    const auto missing = (folder / "missing.so").string();
    struct Case {
        std::string name;
        std::vector<const char*> symbols;
        std::string named;
    };
    const std::vector<Case> cases{
        {"libnuvlo-absent.so.0", {"strlen"}, "libnuvlo-absent.so.0"},
        {missing, {"strlen"}, missing},
        {text, {"strlen"}, text},
        // One missing among found ones: the later finds do not hide it.
        {"libc.so.6", {"strlen", "nuvlo_absent_function", "strcmp"}, "nuvlo_absent_function"},
    };
    for (const auto& c : cases) {
        const std::string error = loadFailure(c.name, c.symbols);
        EXPECT_EQ(error.rfind("Test documents cannot be read: ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SharedLibraryTests, AFoundFunctionIsCallableAndNothingIsThrown)
{
    SharedLibrary library("libc.so.6");
    const StringLength length = library.find("strlen");
    EXPECT_NO_THROW(library.require("Text cannot be measured"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
}

} // namespace
} // namespace nuvlo::platform
