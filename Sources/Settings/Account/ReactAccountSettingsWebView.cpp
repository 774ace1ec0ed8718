#include "Settings/Account/ReactAccountSettingsWebView.h"

#include <fmt/format.h>

#include "Settings/Account/AccountSettingsViewModel.h"

namespace nuvlo {

void ReactAccountSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto email = stringValue(body, "email");
    const auto password = stringValue(body, "password");
    if (type == "requestLogin") {
        if (requestId && email && password)
            return fire(onRequestLogin, *requestId, *email, *password);
    } else if (type == "requestSignup") {
        const auto confirmation = stringValue(body, "confirmPassword");
        if (requestId && email && password && confirmation)
            return fire(onRequestSignup, *requestId, *email, *password, *confirmation);
    } else if (type == "requestGoogleSignIn") {
        if (requestId)
            return fire(onRequestGoogleSignIn, *requestId);
    } else if (type == "requestSignOut") {
        if (requestId)
            return fire(onRequestSignOut, *requestId);
    } else if (type == "requestSetApiKeyPreference") {
        const auto preference = stringValue(body, "preference");
        if (requestId && preference)
            return fire(onRequestSetApiKeyPreference, *requestId, *preference);
    } else if (type == "requestDeleteAccount") {
        if (requestId)
            return fire(onRequestDeleteAccount, *requestId);
    }
    malformed(type);
}

SettingsPaneBridge::Body ReactAccountSettingsWebView::statePayload(const AccountSettingsViewModel& viewModel)
{
    // std::map orders its text keys bytewise, which for UTF-8 is code-point order.
    boost::json::array models;
    for (const auto& [model, usage] : viewModel.usageByModel)
        models.push_back(boost::json::object{{"model", model}, {"costUsd", usage.costUsd}});
    return {{"isAuthenticated", viewModel.isAuthenticated},
            {"userEmail", viewModel.userEmail},
            {"apiKeyPreference", std::string(rawValue(viewModel.apiKeyPreference))},
            {"nuvloCloudSelected", isNuvloCloudAlias(viewModel.apiKeyPreference)},
            {"isLoadingUsage", viewModel.isLoadingUsage},
            {"currentPeriodFormatted", viewModel.currentPeriodFormatted()},
            {"totalCostFormatted", fmt::format("${:.2f}", viewModel.totalCostUsd)},
            {"totalTokensFormatted", viewModel.totalTokensFormatted()},
            {"usageByModel", std::move(models)}};
}

void ReactAccountSettingsWebView::sendInit(const AccountSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit(statePayload(viewModel));
}

void ReactAccountSettingsWebView::sendSnapshot(const AccountSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

} // namespace nuvlo
