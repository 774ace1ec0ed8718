// The check before a connection is started by sign-in or registered with a pasted token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

// None when both are given; the form of the address is the backend's to judge.
std::optional<std::string> validateStartFlowFields(std::string_view serverUrl, std::string_view friendlyName);

} // namespace nuvlo
