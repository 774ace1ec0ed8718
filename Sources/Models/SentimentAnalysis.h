// The sentiment part of a meeting analysis: overall, per speaker and its notable moments.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"
#include "Support/UUIDText.h"

namespace nuvlo {

struct SpeakerSentiment {
    std::string sentiment;
    std::string engagement;
    std::string keyContributions;

    static constexpr auto fields()
    {
        using T = SpeakerSentiment;
        return json::fields(json::required("sentiment", &T::sentiment), json::required("engagement", &T::engagement),
                            json::required("key_contributions", &T::keyContributions));
    }
};

// Its id is made when it is decoded and never written.
struct SentimentMoment {
    std::string id = newUUIDText();
    double timestamp = 0;
    std::string description;
    std::string context;

    static constexpr auto fields()
    {
        using T = SentimentMoment;
        return json::fields(json::required("timestamp", &T::timestamp), json::required("description", &T::description),
                            json::required("context", &T::context));
    }
};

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
