// The binding a page saves, read from the page's dictionary.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Settings/HotkeyManagement/HotkeySettingsBindingPayload.h"

namespace nuvlo {
namespace {

using Payload = HotkeySettingsBindingPayload;

TEST(HotkeySettingsBindingPayload, ReadsThreeRequiredFieldsAndTwoOptionalOnes)
{
    const std::vector<std::pair<std::string, std::optional<Payload>>> cases{
        {R"({"key":"K","enabled":true,"modifiers":["command"]})", Payload{"K", true, {"command"}, false, std::nullopt}},
        {R"({"key":"","enabled":0,"modifiers":[],"isDoublePress":1,"doublePressKey":"option"})",
         Payload{"", false, {}, true, "option"}},
        // Unchecked names pass; a mistyped optional field reads as absent.
        {R"({"key":"?","enabled":2.5,"modifiers":["hyper"],"isDoublePress":"yes","doublePressKey":7})",
         Payload{"?", true, {"hyper"}, false, std::nullopt}},
        {R"({"key":"K","enabled":true,"modifiers":["command"],"doublePressKey":null})",
         Payload{"K", true, {"command"}, false, std::nullopt}},
        {R"({"enabled":true,"modifiers":[]})", std::nullopt},
        {R"({"key":"K","enabled":"true","modifiers":[]})", std::nullopt},
        {R"({"key":"K","enabled":true})", std::nullopt},
        {R"({"key":"K","enabled":true,"modifiers":["command",1]})", std::nullopt},
        {R"({"key":null,"enabled":true,"modifiers":[]})", std::nullopt},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(Payload::fromRaw(json::parse(raw).as_object()), expected) << raw;
}

} // namespace
} // namespace nuvlo
