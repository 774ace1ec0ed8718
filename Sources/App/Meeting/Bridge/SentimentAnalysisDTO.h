// The sentiment of an analysed meeting, as the meeting pages show it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/SentimentMomentDTO.h"
#include "App/Meeting/Bridge/SpeakerSentimentDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct SentimentAnalysisDTO {
    std::string overallSentiment;
    double sentimentScore = 0;
    std::string engagementLevel;
    std::optional<std::map<std::string, SpeakerSentimentDTO>> speakerSentiments;
    std::optional<std::vector<SentimentMomentDTO>> positiveMoments;
    std::optional<std::vector<SentimentMomentDTO>> negativeMoments;
    std::optional<std::vector<std::string>> toneIndicators;

    bool operator==(const SentimentAnalysisDTO&) const = default;

    static constexpr auto fields()
    {
        using T = SentimentAnalysisDTO;
        return json::fields(json::required("overallSentiment", &T::overallSentiment),
                            json::required("sentimentScore", &T::sentimentScore),
                            json::required("engagementLevel", &T::engagementLevel),
                            json::optional("speakerSentiments", &T::speakerSentiments),
                            json::optional("positiveMoments", &T::positiveMoments),
                            json::optional("negativeMoments", &T::negativeMoments),
                            json::optional("toneIndicators", &T::toneIndicators));
    }
};

} // namespace nuvlo::meeting
