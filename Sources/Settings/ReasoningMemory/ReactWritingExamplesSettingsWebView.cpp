#include "Settings/ReasoningMemory/ReactWritingExamplesSettingsWebView.h"

#include <chrono>

#include <boost/json/array.hpp>
#include <fmt/format.h>

#include "Platform/JSON/ValueOrNull.h"

namespace nuvlo {

namespace {

// ISO 8601 in UTC with whole seconds: 2024-05-01T09:30:00Z.
std::string writingSampleTimestamp(const json::Date& date)
{
    const auto days = std::chrono::floor<std::chrono::days>(date.seconds());
    const std::chrono::year_month_day day{days};
    const std::chrono::hh_mm_ss time{date.seconds() - days};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", int(day.year()), unsigned(day.month()), unsigned(day.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count());
}

boost::json::array writingStrings(const std::vector<std::string>& texts)
{
    return boost::json::array(texts.begin(), texts.end());
}

boost::json::value writingStyleProfile(const std::optional<CommunicationStyleProfile>& profile)
{
    if (!profile)
        return nullptr;
    const auto& style = profile->style_attributes;
    return {{"contextType", profile->context_type},
            {"confidence", profile->confidence},
            {"sampleCount", profile->sample_count},
            {"styleAttributes",
             {{"formalityLevel", style.formality_level},
              {"avgSentenceLength", style.avg_sentence_length},
              {"greetingPatterns", writingStrings(style.greeting_patterns)},
              {"closingPatterns", writingStrings(style.closing_patterns)},
              {"toneMarkers", writingStrings(style.tone_markers)},
              {"paragraphStructure", style.paragraph_structure},
              {"styleSummary", json::valueOrNull(style.style_summary)}}}};
}

} // namespace

void ReactWritingExamplesSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto text = [&](std::string_view key) { return stringValue(body, key); };
    const auto filter = [&] {
        const auto value = stringValue(body, "filter");
        return value ? writingExamplesFilterFromText(*value) : std::nullopt;
    };
    if (type == "setContextFilter") {
        if (const auto chosen = filter())
            return fire(onSetContextFilter, *chosen);
    } else if (type == "requestDeleteSample") {
        if (const auto id = text("id"); requestId && id)
            return fire(onRequestDeleteSample, *requestId, *id);
    } else if (type == "requestUpdateSample") {
        const auto id = text("id");
        const auto content = text("content");
        const auto contextType = text("contextType");
        const auto recipient = text("recipient");
        if (requestId && id && content && contextType && recipient)
            return fire(onRequestUpdateSample, *requestId, *id, *content, *contextType, *recipient);
    } else if (type == "requestAddSample") {
        const auto content = text("content");
        const auto contextType = text("contextType");
        if (requestId && content && contextType)
            return fire(onRequestAddSample, *requestId, *content, *contextType, text("recipient"));
    } else if (type == "requestDeleteAllSamples") {
        if (const auto chosen = filter(); requestId && chosen)
            return fire(onRequestDeleteAllSamples, *requestId, *chosen);
    } else if (type == "analyzeStyle") {
        if (const auto chosen = filter(); requestId && chosen)
            return fire(onAnalyzeStyle, *requestId, *chosen);
    } else if (type == "copySampleToClipboard") {
        if (const auto content = text("content"))
            return fire(onCopySampleToClipboard, *content);
    }
    malformed(type);
}

SettingsPaneBridge::Body ReactWritingExamplesSettingsWebView::statePayload(
    ReactWritingExamplesFilter activeFilter, const std::vector<WritingSample>& samples,
    const std::optional<CommunicationStyleProfile>& styleProfile, bool isLoadingSamples)
{
    boost::json::array sampleEntries;
    for (const auto& sample : samples)
        sampleEntries.push_back({{"id", sample.id},
                                 {"contextType", sample.context_type},
                                 {"content", sample.content},
                                 {"recipient", json::valueOrNull(sample.recipient)},
                                 {"createdAt", writingSampleTimestamp(sample.created_at)}});
    return {{"activeFilter", writingExamplesFilterText(activeFilter)},
            {"isLoadingSamples", isLoadingSamples},
            {"samples", std::move(sampleEntries)},
            {"styleProfile", writingStyleProfile(styleProfile)}};
}

} // namespace nuvlo
