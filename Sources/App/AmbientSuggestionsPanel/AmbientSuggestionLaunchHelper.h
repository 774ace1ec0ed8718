// Starts an accepted proactive suggestion: an agent task on the visible result surface, or a
// writing-assistant session. Keeps nothing; main thread only.
#pragma once

#include "Models/AmbientSuggestionRecord.h"

namespace nuvlo {

class APIClient;

class AmbientSuggestionLaunchHelper {
public:
    // Never fails to its caller; the submission and the window go on after it returns. Without a
    // client the process's client is used.
    static void launch(const AmbientSuggestionRecord& suggestion, APIClient* client = nullptr);

private:
    static void launchAgentTask(const AmbientSuggestionRecord& suggestion, APIClient& client);
    static void launchAssistantSession(const AmbientSuggestionRecord& suggestion, APIClient* client);
};

} // namespace nuvlo
