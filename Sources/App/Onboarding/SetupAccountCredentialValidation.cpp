#include "App/Onboarding/SetupAccountCredentialValidation.h"

#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

std::optional<std::string> SetupAccountCredentialValidation::loginError(std::string_view email, std::string_view password)
{
    const auto trimmed = trimmingWhiteSpace(email);
    if (trimmed.empty() || trimmed.find('@') == std::string_view::npos)
        return "Enter the email address for your Nuvlo account.";
    if (password.empty())
        return "Enter your password.";
    return std::nullopt;
}

std::optional<std::string> SetupAccountCredentialValidation::signupError(std::string_view email, std::string_view password,
                                                                         std::string_view confirmPassword)
{
    if (auto problem = loginError(email, password))
        return problem;
    if (characterCount(password) < minimumPasswordLength)
        return "Password must be at least " + std::to_string(minimumPasswordLength) + " characters.";
    if (password != confirmPassword)
        return "Passwords don\u2019t match.";
    return std::nullopt;
}

} // namespace nuvlo
