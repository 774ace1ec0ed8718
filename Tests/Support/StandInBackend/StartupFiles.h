// The files the backend writes at start-up: its credentials file (owner-only) under the home
// folder, and its port file in the application-support folder. Both are replaced atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace nuvlo::testing {

// 64 lowercase hexadecimal characters from the system's random source.
std::string randomToken();

// <home>/.nuvlo/runtime/backend_credentials.json, mode 0600, with fresh host and page tokens.
std::filesystem::path writeCredentialsFile(const std::filesystem::path& home);

// <folder>/server_port holding the port in decimal, mode 0644.
std::filesystem::path writePortFile(const std::filesystem::path& folder, std::uint16_t port);

} // namespace nuvlo::testing
