// One question and its answer from a meeting analysis; its id is made when it is decoded and never written.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Support/UUIDText.h"

namespace nuvlo {

struct QuestionAnswer {
    std::string id = newUUIDText();
    std::string question;
    std::string answer;
    std::optional<std::string> asker;
    std::optional<std::string> responder;
    double timestamp = 0;
    std::string context;
    bool resolved = false;

    static constexpr auto fields()
    {
        using T = QuestionAnswer;
        return json::fields(json::required("question", &T::question), json::required("answer", &T::answer),
                            json::optional("asker", &T::asker), json::optional("responder", &T::responder),
                            json::required("timestamp", &T::timestamp), json::required("context", &T::context),
                            json::required("resolved", &T::resolved));
    }
};

} // namespace nuvlo
