// The provider profiles of the connections pane: the list as the backend last gave it, one
// profile's whole configuration on request, and every change of a profile or of its workspace
// grants, each sent with the revision of the row as last received. Reports in one error and one
// status text and never throws. Knows nothing of the page. Main thread only; made with make(), and
// its tasks hold it weakly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ProviderProfileConfiguration.h"
#include "Models/ProviderProfileConfigurationRequest.h"
#include "Models/ProviderProfileSummary.h"
#include "Models/ProviderProfileWorkspaceGrantSummary.h"
#include "Models/WorkspaceGrantCreateRequest.h"
#include "Models/WorkspaceGrantUpdateRequest.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/LoadChangeOrder.h"

namespace nuvlo {

class APIClient;

class ProviderProfilesViewModel : public std::enable_shared_from_this<ProviderProfilesViewModel> {
public:
    struct State {
        std::vector<ProviderProfileSummary> profiles;
        bool isLoading = false;
        bool isMutating = false;
        std::optional<std::string> errorMessage;
        std::optional<std::string> statusMessage;
    };

    // Starts the first load.
    static std::shared_ptr<ProviderProfilesViewModel> make(APIClient& client);
    ~ProviderProfilesViewModel();
    ProviderProfilesViewModel(const ProviderProfilesViewModel&) = delete;
    ProviderProfilesViewModel& operator=(const ProviderProfilesViewModel&) = delete;

    // Sent before every change of the state.
    runtime::EventSubject<> objectWillChange;
    const State& state() const { return state_; }

    // Reads after the changes under way, and again when one begins meanwhile.
    boost::asio::awaitable<void> loadProfiles();
    // None when it could not be loaded; the list is not touched.
    boost::asio::awaitable<std::optional<ProviderProfileConfiguration>> loadProfileConfiguration(ProviderProfileSummary profile);

    // Each answers whether the change went through. The profile and grant are the rows as listed;
    // their revisions go with the change.
    boost::asio::awaitable<bool> createProfile(ProviderProfileConfigurationRequest configuration);
    boost::asio::awaitable<bool> updateProfile(ProviderProfileSummary profile, ProviderProfileConfigurationRequest configuration);
    boost::asio::awaitable<bool> setProfileEnabled(ProviderProfileSummary profile, bool enabled);
    boost::asio::awaitable<bool> removeProfile(ProviderProfileSummary profile);
    // The request's folder is sent as given; the caller vouches for it.
    boost::asio::awaitable<bool> createWorkspaceGrant(ProviderProfileSummary profile, WorkspaceGrantCreateRequest request);
    // The request's revision is replaced by the grant's.
    boost::asio::awaitable<bool> updateWorkspaceGrant(ProviderProfileSummary profile, ProviderProfileWorkspaceGrantSummary grant,
                                                      WorkspaceGrantUpdateRequest request);
    boost::asio::awaitable<bool> revokeWorkspaceGrant(ProviderProfileSummary profile, ProviderProfileWorkspaceGrantSummary grant);

    // Sets the error text: the pane reports a folder it could not accept here.
    void setErrorMessage(std::string message);

private:
    explicit ProviderProfilesViewModel(APIClient& client);

    template <class Change> void publish(Change change)
    {
        objectWillChange.send();
        change(state_);
    }
    // The list row of the configuration's first thirteen fields, in place or appended.
    void replaceProfile(const ProviderProfileConfiguration& configuration);
    // A change answered with the whole profile: the row replaced on success, the list reloaded on failure.
    boost::asio::awaitable<bool> performProfileMutation(std::string successMessage,
                                                        boost::asio::awaitable<ProviderProfileConfiguration> operation);
    // A change of the grants (or a removal): the list reloaded either way.
    boost::asio::awaitable<bool> performInventoryMutation(std::string successMessage, std::string failurePrefix,
                                                          boost::asio::awaitable<void> operation);
    // Both frames: the busy flag, the texts, and the reload after a failure (and after a success
    // when `reloadsOnSuccess`), which keeps the failure's text unless it fails itself.
    boost::asio::awaitable<bool> performMutation(std::string successMessage, std::string failurePrefix,
                                                 boost::asio::awaitable<void> operation, bool reloadsOnSuccess);
    void beginMutation();
    // Reloads the list; a reload that succeeds keeps `failure` as the error text.
    boost::asio::awaitable<void> reloadKeepingFailure(std::string failure);

    APIClient& client_;
    State state_;
    LoadChangeOrder profilesOrder_;
    runtime::TaskScope tasks_{"ProviderProfilesViewModel"};
};

} // namespace nuvlo
