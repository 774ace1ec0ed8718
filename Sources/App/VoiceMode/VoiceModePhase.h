// Where voice mode stands; suspended and failed carry the text shown to the user.
#pragma once

#include <string>
#include <string_view>

namespace nuvlo {

struct VoiceModePhase {
    enum class Kind { off, starting, listening, reconnecting, enrolling, suspended, failed };
    Kind kind = Kind::off;
    std::string text;

    static VoiceModePhase of(Kind kind, std::string text = {}) { return {kind, std::move(text)}; }
    bool is(Kind other) const { return kind == other; }
    bool isOffOrFailed() const { return kind == Kind::off || kind == Kind::failed; }
    bool operator==(const VoiceModePhase&) const = default;

    // "off", "starting", … as the panel names it.
    std::string_view name() const
    {
        switch (kind) {
        case Kind::off: return "off";
        case Kind::starting: return "starting";
        case Kind::listening: return "listening";
        case Kind::reconnecting: return "reconnecting";
        case Kind::enrolling: return "enrolling";
        case Kind::suspended: return "suspended";
        case Kind::failed: break;
        }
        return "failed";
    }
};

} // namespace nuvlo
