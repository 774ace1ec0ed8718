// The setup assistant's account form checks: the first problem of an e-mail sign-in or sign-up,
// as the sentence the page shows. The e-mail is judged trimmed; passwords as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

struct SetupAccountCredentialValidation {
    // Counted in user-perceived characters.
    static constexpr std::size_t minimumPasswordLength = 8;

    static std::optional<std::string> loginError(std::string_view email, std::string_view password);
    static std::optional<std::string> signupError(std::string_view email, std::string_view password,
                                                  std::string_view confirmPassword);
};

} // namespace nuvlo
