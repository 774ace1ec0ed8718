// The host's handle on a live editor: its text view, through which the host applies formatting,
// and the configuration last applied. The editor fills both in.
#pragma once

#include <memory>
#include <optional>

#include "Support/RichTextEditor/RichTextEditorConfiguration.h"

namespace nuvlo {

class NuvloEditableTextView;

struct RichTextEditorController {
    std::weak_ptr<NuvloEditableTextView> textView{};
    std::optional<RichTextEditorConfiguration> configuration{};
};

} // namespace nuvlo
