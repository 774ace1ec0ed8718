#include "Settings/ReasoningMemory/ReactWritingExamplesFilter.h"

#include <array>

namespace nuvlo {

namespace {

struct WritingExamplesFilterNames {
    ReactWritingExamplesFilter filter;
    std::string_view text;
    std::string_view label;
};

constexpr std::array<WritingExamplesFilterNames, 5> writingExamplesFilterNames{{
    {ReactWritingExamplesFilter::all, "all", ""},
    {ReactWritingExamplesFilter::emailReply, "email_reply", "Email Reply"},
    {ReactWritingExamplesFilter::emailCompose, "email_compose", "Email Compose"},
    {ReactWritingExamplesFilter::socialMedia, "social_media", "Social Media"},
    {ReactWritingExamplesFilter::document, "document", "Document"},
}};

const WritingExamplesFilterNames& namesOf(ReactWritingExamplesFilter filter)
{
    return writingExamplesFilterNames[static_cast<std::size_t>(filter)];
}

} // namespace

std::string_view writingExamplesFilterText(ReactWritingExamplesFilter filter) { return namesOf(filter).text; }

std::optional<ReactWritingExamplesFilter> writingExamplesFilterFromText(std::string_view text)
{
    for (const auto& names : writingExamplesFilterNames)
        if (names.text == text)
            return names.filter;
    return std::nullopt;
}

std::optional<std::string> writingExamplesFilterAPIValue(ReactWritingExamplesFilter filter)
{
    if (filter == ReactWritingExamplesFilter::all)
        return std::nullopt;
    return std::string(namesOf(filter).text);
}

std::string_view writingExamplesFilterLabel(ReactWritingExamplesFilter filter) { return namesOf(filter).label; }

} // namespace nuvlo
