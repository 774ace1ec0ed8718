#include <gtest/gtest.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::platform::headless {
namespace {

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

} // namespace
} // namespace nuvlo::platform::headless
