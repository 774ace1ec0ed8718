// What the page shows of the analysis: the run, its models, the stored analyses of the viewed
// meeting and a stored analysis being opened. The recorder publishes them; the analysis writes them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Models/AnalysisMetadataEntry.h"
#include "Models/AnalysisMode.h"
#include "Models/ModelServiceInfo.h"
#include "Platform/Runtime/Observable.h"

namespace nuvlo::meeting {

struct MeetingAnalysisValues {
    runtime::Observable<std::set<AnalysisMode>> selectedAnalysisModes;
    runtime::Observable<std::string> analysisCustomInstructions;
    runtime::Observable<std::optional<std::string>> selectedAnalysisModelId;
    runtime::Observable<bool> isAnalyzing{false};
    runtime::Observable<double> analysisProgress{0};
    runtime::Observable<std::string> analysisMessage;
    runtime::Observable<std::optional<std::string>> currentAnalysisMode;
    runtime::Observable<bool> analysisJustCompleted{false};
    runtime::Observable<bool> analysisStartedAutomatically{false};
    runtime::Observable<std::optional<std::string>> activeAnalysisMeetingId;
    runtime::Observable<std::vector<AnalysisMetadataEntry>> analysisHistory;
    runtime::Observable<bool> isLoadingAnalysisHistory{false};
    runtime::Observable<std::vector<ReasoningModelInfoVM>> localAnalysisModels;
    runtime::Observable<std::vector<ReasoningModelInfoVM>> apiAnalysisModels;
    runtime::Observable<bool> useApiModelsForAnalysis{false};
    runtime::Observable<bool> isLoadingAnalysisModels{false};
    // A stored analysis being opened.
    runtime::Observable<bool> isLoadingAnalysisResult{false};
    runtime::Observable<std::optional<std::string>> analysisResultRequestedFilename;
    runtime::Observable<std::optional<std::string>> analysisResultLoadError;
};

} // namespace nuvlo::meeting
