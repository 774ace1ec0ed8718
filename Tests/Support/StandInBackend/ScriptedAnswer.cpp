#include "Support/StandInBackend/ScriptedAnswer.h"

namespace nuvlo::testing {

namespace {

ScriptedAnswer withBody(int status, std::string contentType, std::string body)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.headers.set("Content-Type", std::move(contentType));
    answer.body = std::move(body);
    return answer;
}

} // namespace

ScriptedAnswer ScriptedAnswer::json(int status, std::string body)
{
    return withBody(status, "application/json", std::move(body));
}

ScriptedAnswer ScriptedAnswer::text(int status, std::string body)
{
    return withBody(status, "text/plain; charset=utf-8", std::move(body));
}

ScriptedAnswer ScriptedAnswer::redirect(int status, std::string location)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.headers.set("Location", std::move(location));
    return answer;
}

ScriptedAnswer ScriptedAnswer::inPieces(std::vector<std::string> pieces, runtime::Duration gap, std::string contentType)
{
    ScriptedAnswer answer;
    answer.headers.set("Content-Type", std::move(contentType));
    answer.pieces = std::move(pieces);
    answer.pieceDelay = gap;
    return answer;
}

ScriptedAnswer ScriptedAnswer::hanging()
{
    ScriptedAnswer answer;
    answer.mode = Mode::hang;
    return answer;
}

ScriptedAnswer ScriptedAnswer::garbageBytes(std::string bytes)
{
    ScriptedAnswer answer;
    answer.mode = Mode::garbage;
    answer.garbage = std::move(bytes);
    return answer;
}

ScriptedAnswer ScriptedAnswer::dropped()
{
    ScriptedAnswer answer;
    answer.mode = Mode::drop;
    return answer;
}

ScriptedAnswer ScriptedAnswer::after(runtime::Duration wait) &&
{
    delay = wait;
    return std::move(*this);
}

} // namespace nuvlo::testing
