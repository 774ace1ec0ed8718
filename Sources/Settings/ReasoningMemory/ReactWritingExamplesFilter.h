// Which writing examples the writing-examples pane lists: every context, or one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

enum class ReactWritingExamplesFilter { all, emailReply, emailCompose, socialMedia, document };

// The page's text: "all", "email_reply", "email_compose", "social_media", "document".
std::string_view writingExamplesFilterText(ReactWritingExamplesFilter filter);
// Only for exactly one of the five texts.
std::optional<ReactWritingExamplesFilter> writingExamplesFilterFromText(std::string_view text);
// The backend's context type: none for all, the page's text otherwise.
std::optional<std::string> writingExamplesFilterAPIValue(ReactWritingExamplesFilter filter);
// How the deletion alert names the context ("Email Reply", …); empty for all.
std::string_view writingExamplesFilterLabel(ReactWritingExamplesFilter filter);

} // namespace nuvlo
