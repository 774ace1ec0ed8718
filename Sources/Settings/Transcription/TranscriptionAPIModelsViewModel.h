// The cloud transcription models pane's state and operations: the master switch, the one
// provider's switch and stored key, and which of its models are on, all kept by the backend.
// Operations never fail to the caller; a failure ends in `error` or in the key's result. A typed
// key is held in `apiKeys` only while the pane saves it. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/TranscriptionAPIModelInfo.h"
#include "Services/Settings/LoadChangeOrder.h"

namespace nuvlo {

class APIClient;

class TranscriptionAPIModelsViewModel {
public:
    struct KeyValidationResult {
        bool isValid = false;
        std::optional<std::string> message;
    };

    struct State {
        bool useApiTranscriptionModels = false;
        bool openaiTranscriptionEnabled = false;
        bool openaiHasKey = false;
        // Every model listed counts as enabled.
        std::vector<TranscriptionAPIModelInfo> models;
        bool isLoading = false;
        // Cleared only when a load starts.
        std::optional<std::string> error;
        std::string currentModel;
        std::map<std::string, std::string> apiKeys;
        std::map<std::string, bool> validationInProgress;
        std::map<std::string, KeyValidationResult> keyValidationResults;
    };

    explicit TranscriptionAPIModelsViewModel(APIClient& client);

    const State& state() const { return state_; }
    void setOpenaiTranscriptionEnabled(bool enabled) { state_.openaiTranscriptionEnabled = enabled; }
    void setTypedKey(const std::string& provider, std::string key) { state_.apiKeys[provider] = std::move(key); }

    // The model list, then the general model settings, which have the last word on both switches.
    boost::asio::awaitable<void> loadModels();
    boost::asio::awaitable<void> toggleMaster(bool enabled);
    boost::asio::awaitable<void> toggleProvider(std::string provider, bool enabled);
    boost::asio::awaitable<void> toggleModel(std::string provider, std::string modelId, bool enabled);
    // Tests the key in `apiKeys[provider]`; an accepted one is stored and the provider enabled.
    boost::asio::awaitable<void> saveApiKey(std::string provider);

private:
    static constexpr const char* openai = "openai";

    // Whether the model list arrived; the general model settings are read only then.
    boost::asio::awaitable<bool> loadModelList();
    boost::asio::awaitable<void> applyModelSettings();
    // The key's result: the test, then the store when the test accepts it.
    boost::asio::awaitable<KeyValidationResult> testAndStoreKey(std::string provider, std::string key);

    APIClient& client_;
    State state_;
    // Each read of a load waits for the changes under way and reads again when one begins
    // meanwhile; a change holds it until its answer is applied, not over its own reload.
    LoadChangeOrder order_;
};

} // namespace nuvlo
