#include "Settings/Connections/ProviderProfilesViewModel.h"

#include <exception>
#include <functional>
#include <utility>
#include <variant>

#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/ValueOrNone.h"
#include "Services/APIClient/ProviderProfiles/ProviderProfilesAPI.h"

namespace nuvlo {

namespace {

std::string profilesFailureText(const std::exception_ptr& failure)
{
    return runtime::describeFailure(failure, "Unknown error");
}

constexpr const char* grantFailurePrefix = "Workspace authorization update failed: ";


} // namespace

std::shared_ptr<ProviderProfilesViewModel> ProviderProfilesViewModel::make(APIClient& client)
{
    std::shared_ptr<ProviderProfilesViewModel> model(new ProviderProfilesViewModel(client));
    model->tasks_.spawn("provider profiles first load", [](std::weak_ptr<ProviderProfilesViewModel> weak) -> boost::asio::awaitable<void> {
        if (const auto self = weak.lock())
            co_await self->loadProfiles();
    }(model));
    return model;
}

ProviderProfilesViewModel::ProviderProfilesViewModel(APIClient& client)
    : client_(client)
{
}

ProviderProfilesViewModel::~ProviderProfilesViewModel() { tasks_.close(); }

void ProviderProfilesViewModel::setErrorMessage(std::string message)
{
    publish([&](State& state) { state.errorMessage = std::move(message); });
}

boost::asio::awaitable<void> ProviderProfilesViewModel::loadProfiles()
{
    publish([](State& state) { state.isLoading = true; });
    std::function<boost::asio::awaitable<std::variant<std::vector<ProviderProfileSummary>, std::exception_ptr>>()> read = [this] {
        auto reading = listProviderProfiles(client_);
        return runtime::valueOrFailure(std::move(reading));
    };
    auto loading = profilesOrder_.load(std::move(read));
    auto answer = co_await std::move(loading);
    std::exception_ptr failure;
    if (auto* profiles = std::get_if<std::vector<ProviderProfileSummary>>(&answer))
        publish([&](State& state) {
            state.profiles = std::move(*profiles);
            state.errorMessage.reset();
        });
    else
        failure = std::get<std::exception_ptr>(answer);
    publish([&](State& state) {
        if (failure)
            state.errorMessage = "Failed to load provider profiles: " + profilesFailureText(failure);
        state.isLoading = false;
    });
}

boost::asio::awaitable<std::optional<ProviderProfileConfiguration>>
ProviderProfilesViewModel::loadProfileConfiguration(ProviderProfileSummary profile)
{
    publish([](State& state) { state.errorMessage.reset(); });
    std::exception_ptr failure;
    try {
        auto id = profile.id;
        co_return co_await getProviderProfileConfiguration(client_, std::move(id));
    } catch (...) {
        failure = std::current_exception();
    }
    setErrorMessage("Could not load " + profile.displayName + ": " + profilesFailureText(failure));
    co_return std::nullopt;
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::createProfile(ProviderProfileConfigurationRequest configuration)
{
    auto creating = createProviderProfile(client_, std::move(configuration));
    auto mutation = performProfileMutation("Provider profile added and left disabled.", std::move(creating));
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::updateProfile(ProviderProfileSummary profile,
                                                                     ProviderProfileConfigurationRequest configuration)
{
    auto updating = updateProviderProfile(client_, profile.id, profile.revision, std::move(configuration));
    auto mutation = performProfileMutation("Updated " + profile.displayName + ".", std::move(updating));
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::setProfileEnabled(ProviderProfileSummary profile, bool enabled)
{
    auto setting = setProviderProfileStatus(client_, profile.id, profile.revision, enabled);
    auto mutation = performProfileMutation(profile.displayName + (enabled ? " is enabled." : " is disabled."), std::move(setting));
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::removeProfile(ProviderProfileSummary profile)
{
    auto removing = removeProviderProfile(client_, profile.id, profile.revision);
    auto mutation = performInventoryMutation("Removed " + profile.displayName + ". Historical runs remain preserved.",
                                             "Could not remove " + profile.displayName + ": ", std::move(removing));
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::createWorkspaceGrant(ProviderProfileSummary profile,
                                                                            WorkspaceGrantCreateRequest request)
{
    auto success = "Authorized " + request.workspaceLabel + " for " + profile.displayName + ".";
    auto creating = [](APIClient* client, std::string profileId, WorkspaceGrantCreateRequest request) -> boost::asio::awaitable<void> {
        co_await nuvlo::createWorkspaceGrant(*client, std::move(profileId), std::move(request));
    }(&client_, profile.id, std::move(request));
    auto mutation = performInventoryMutation(std::move(success), grantFailurePrefix, std::move(creating));
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::updateWorkspaceGrant(ProviderProfileSummary profile,
                                                                            ProviderProfileWorkspaceGrantSummary grant,
                                                                            WorkspaceGrantUpdateRequest request)
{
    request.expectedRevision = grant.revision;
    auto updating = [](APIClient* client, std::string profileId, std::string grantId,
                       WorkspaceGrantUpdateRequest request) -> boost::asio::awaitable<void> {
        co_await nuvlo::updateWorkspaceGrant(*client, std::move(profileId), std::move(grantId), std::move(request));
    }(&client_, profile.id, grant.id, std::move(request));
    auto mutation = performInventoryMutation("Updated " + grant.workspaceLabel + ".", grantFailurePrefix, std::move(updating));
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::revokeWorkspaceGrant(ProviderProfileSummary profile,
                                                                            ProviderProfileWorkspaceGrantSummary grant)
{
    auto revoking = nuvlo::revokeWorkspaceGrant(client_, profile.id, grant.id, grant.revision);
    auto mutation = performInventoryMutation("Revoked " + grant.workspaceLabel + ". No local files were deleted.",
                                             grantFailurePrefix, std::move(revoking));
    co_return co_await std::move(mutation);
}

void ProviderProfilesViewModel::beginMutation()
{
    publish([](State& state) {
        state.isMutating = true;
        state.errorMessage.reset();
        state.statusMessage.reset();
    });
}

void ProviderProfilesViewModel::replaceProfile(const ProviderProfileConfiguration& configuration)
{
    const ProviderProfileSummary row = configuration;
    publish([&](State& state) {
        for (auto& profile : state.profiles)
            if (profile.id == row.id) {
                profile = row;
                return;
            }
        state.profiles.push_back(row);
    });
}

boost::asio::awaitable<void> ProviderProfilesViewModel::reloadKeepingFailure(std::string failure)
{
    co_await loadProfiles();
    if (!state_.errorMessage)
        setErrorMessage(std::move(failure));
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::performProfileMutation(std::string successMessage,
                                                                              boost::asio::awaitable<ProviderProfileConfiguration> operation)
{
    auto replacing = [](ProviderProfilesViewModel* self, boost::asio::awaitable<ProviderProfileConfiguration> operation)
        -> boost::asio::awaitable<void> { self->replaceProfile(co_await std::move(operation)); }(this, std::move(operation));
    auto mutation = performMutation(std::move(successMessage), "Provider profile update failed: ", std::move(replacing), false);
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::performInventoryMutation(std::string successMessage, std::string failurePrefix,
                                                                                boost::asio::awaitable<void> operation)
{
    auto mutation = performMutation(std::move(successMessage), std::move(failurePrefix), std::move(operation), true);
    co_return co_await std::move(mutation);
}

boost::asio::awaitable<bool> ProviderProfilesViewModel::performMutation(std::string successMessage, std::string failurePrefix,
                                                                       boost::asio::awaitable<void> operation, bool reloadsOnSuccess)
{
    beginMutation();
    std::exception_ptr failure;
    try {
        // Until the answer is applied; the reloads below read on their own turn.
        const auto change = profilesOrder_.beginChange();
        co_await std::move(operation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto reloading = reloadKeepingFailure(failurePrefix + profilesFailureText(failure));
        co_await std::move(reloading);
    } else if (reloadsOnSuccess) {
        co_await loadProfiles();
    }
    publish([&](State& state) {
        if (!failure)
            state.statusMessage = std::move(successMessage);
        state.isMutating = false;
    });
    co_return !failure;
}

} // namespace nuvlo
