// A question raised in an analysed meeting and its answer, as the meeting pages show it.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct QuestionAnswerDTO {
    std::string id;
    std::string question;
    std::string answer;
    std::optional<std::string> asker;
    std::optional<std::string> responder;
    double timestamp = 0;
    std::string context;
    bool resolved = false;

    bool operator==(const QuestionAnswerDTO&) const = default;

    static constexpr auto fields()
    {
        using T = QuestionAnswerDTO;
        return json::fields(json::required("id", &T::id),
                            json::required("question", &T::question),
                            json::required("answer", &T::answer),
                            json::optional("asker", &T::asker),
                            json::optional("responder", &T::responder),
                            json::required("timestamp", &T::timestamp),
                            json::required("context", &T::context),
                            json::required("resolved", &T::resolved));
    }
};

} // namespace nuvlo::meeting
