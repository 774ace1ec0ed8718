// Which writing examples the writing-examples pane lists.
#pragma once

namespace nuvlo {

enum class ReactWritingExamplesFilter { all, emailReply, emailCompose, socialMedia, document };

} // namespace nuvlo
