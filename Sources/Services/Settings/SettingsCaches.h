// The settings records the client keeps for callers that cannot wait for a request: filled once,
// afterwards only replaced. Each is read and replaced atomically.
#pragma once

#include "Models/AgentTaskSettings.h"
#include "Models/AppearanceSettings.h"
#include "Models/BehaviorSettings.h"
#include "Models/ConversationWidgetSettings.h"
#include "Models/GeneralSettings.h"
#include "Models/TranscriptionSettings.h"
#include "Services/Settings/LoadChangeOrders.h"
#include "Services/Settings/LockedCache.h"
#include "Services/Settings/SerialQueue.h"

namespace nuvlo {

struct SettingsCaches {
    LockedCache<AgentTaskSettings> cachedAgentTaskSettings;
    LockedCache<GeneralSettings> cachedGeneralSettings;
    LockedCache<TranscriptionSettings> cachedTranscriptionSettings;
    LockedCache<AppearanceSettings> cachedAppearanceSettings;
    LockedCache<ConversationWidgetSettings> cachedConversationWidgetSettings;
    // Filled by the launch sequence.
    LockedCache<BehaviorSettings> cachedBehaviorSettings;

    // The dictation widget's geometry updates each read and write back the whole transcription
    // record; taking turns keeps one from writing back another's old value.
    SerialQueue transcriptionWidgetUpdates;

    // The loads and changes of each resource, shared by every pane of this client. Main thread only.
    LoadChangeOrders orders;
};

} // namespace nuvlo
