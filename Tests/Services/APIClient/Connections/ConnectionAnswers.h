// Answers of the connection resources shared by the tests of their operations.
#pragma once

#include <string>

namespace nuvlo::testing {

inline std::string connectionJSON(const std::string& id, const std::string& tools = "[]")
{
    return R"({"id":")" + id + R"(","friendly_name":"Files","server_url":"http://127.0.0.1:4100/mcp","enabled":true,)"
           R"("registered_at":"2025-01-01","tools":)" + tools + "}";
}

} // namespace nuvlo::testing
