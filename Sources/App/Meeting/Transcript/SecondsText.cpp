#include "App/Meeting/Transcript/SecondsText.h"

#include <charconv>

namespace nuvlo::meeting {

std::string secondsText(double seconds)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, seconds);
    std::string result(text, written.ptr);
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

} // namespace nuvlo::meeting
