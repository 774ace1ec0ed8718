// A peer that echoes secrets in its error texts, as a buggy or hostile backend or account service
// would: one text with a secret in each shape the log redactor knows, and the error answer that
// carries it in "detail", "error" and "message". Tests follow it to every place it can surface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/StandInBackend/ScriptedAnswer.h"

namespace nuvlo::testing {

struct PeerSecretShape {
    std::string name;
    std::string text;  // the shape as a peer writes it, holding its secrets
    std::vector<std::string> secrets;
};

struct PeerSecretEcho {
    // Words of the echo that are no secret and stay readable.
    static constexpr std::string_view keptWords = "kept-words";

    static const std::vector<PeerSecretShape>& shapes();
    // Every shape in one text, the kept words first.
    static std::string text();
    // An answer with `status` whose "detail", "error" and "message" are `text()`.
    static ScriptedAnswer answer(int status = 400);
    // The first secret of any shape that `text` holds.
    static std::optional<std::string> secretIn(std::string_view text);
};

} // namespace nuvlo::testing
