#include "Models/AgentTaskTimestamp.h"

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/InternetDate.h"
#include "Platform/JSON/PeerValueText.h"

namespace nuvlo {

AgentTaskTimestamp AgentTaskTimestamp::decode(const json::Decoder& in)
{
    const std::string_view text = in.string();
    if (auto date = json::parseInternetDate(text, json::FractionalSeconds::allowed))
        return {*date};
    throw in.dataCorrupted("Cannot decode date: " + json::quotedPeerValue(text));
}

boost::json::value AgentTaskTimestamp::encode(const json::Encoder& out) const
{
    return out.encode(date);
}

} // namespace nuvlo
