// The sentiment part of a meeting analysis: overall, per speaker and its notable moments.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/SentimentMoment.h"
#include "Models/SpeakerSentiment.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SentimentAnalysis {
    std::string overallSentiment;
    double sentimentScore = 0;
    std::string engagementLevel;
    std::optional<std::map<std::string, SpeakerSentiment>> speakerSentiments;
    std::optional<std::vector<SentimentMoment>> positiveMoments;
    std::optional<std::vector<SentimentMoment>> negativeMoments;
    std::optional<std::vector<std::string>> toneIndicators;

    static constexpr auto fields()
    {
        using T = SentimentAnalysis;
        return json::fields(json::required("overall_sentiment", &T::overallSentiment),
                            json::required("sentiment_score", &T::sentimentScore),
                            json::required("engagement_level", &T::engagementLevel),
                            json::optional("speaker_sentiments", &T::speakerSentiments),
                            json::optional("positive_moments", &T::positiveMoments),
                            json::optional("negative_moments", &T::negativeMoments),
                            json::optional("tone_indicators", &T::toneIndicators));
    }
};

} // namespace nuvlo
