// What the stand-in backend does with one request on a scripted route.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::testing {

struct ScriptedAnswer {
    enum class Mode {
        answer,   // status, headers and body (or pieces)
        hang,     // reads on, answers nothing, until the client goes away
        garbage,  // writes `garbage` raw instead of an HTTP answer, then closes
        drop,     // closes the connection without answering
    };

    Mode mode = Mode::answer;
    int status = 200;
    net::HttpHeaders headers;
    std::string body;
    // When set, the body is sent chunked: the head, then each piece, `pieceDelay` apart.
    std::vector<std::string> pieces;
    runtime::Duration pieceDelay{};
    // Waited before anything is written, on the stand-in's clock.
    runtime::Duration delay{};
    std::string garbage;
    // Runs on the stand-in's thread once the answer is written.
    std::function<void()> then;

    static ScriptedAnswer json(int status, std::string body);
    static ScriptedAnswer text(int status, std::string body);
    static ScriptedAnswer redirect(int status, std::string location);
    static ScriptedAnswer inPieces(std::vector<std::string> pieces, runtime::Duration gap,
                                   std::string contentType = "application/x-ndjson");
    static ScriptedAnswer hanging();
    static ScriptedAnswer garbageBytes(std::string bytes);
    static ScriptedAnswer dropped();

    ScriptedAnswer after(runtime::Duration wait) &&;
};

} // namespace nuvlo::testing
