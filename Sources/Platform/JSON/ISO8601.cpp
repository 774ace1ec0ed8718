#include "Platform/JSON/ISO8601.h"

#include <fmt/format.h>

#include "Platform/JSON/Decoder.h"
#include "Platform/JSON/PeerValueText.h"

namespace nuvlo::json {
namespace {

using namespace std::chrono;

// Reads the fixed shapes of the rule left to right.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ == text_.size(); }

    bool literal(char expected)
    {
        if (position_ < text_.size() && text_[position_] == expected) {
            ++position_;
            return true;
        }
        return false;
    }

    bool digits(int count, int& result)
    {
        result = 0;
        for (int i = 0; i < count; ++i, ++position_) {
            if (!isDigit()) {
                return false;
            }
            result = result * 10 + (text_[position_] - '0');
        }
        return true;
    }

    // One or more digits after the decimal point; those beyond nanoseconds are dropped.
    bool fraction(nanoseconds& result)
    {
        std::int64_t value = 0;
        int count = 0;
        for (; isDigit(); ++position_, ++count) {
            if (count < 9) {
                value = value * 10 + (text_[position_] - '0');
            }
        }
        for (int i = count; i < 9; ++i) {
            value *= 10;
        }
        result = nanoseconds(value);
        return count > 0;
    }

private:
    bool isDigit() const { return position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9'; }

    std::string_view text_;
    std::size_t position_ = 0;
};

// "Z", "+hh:mm" or "-hh:mm"; no designator at all means UTC as well.
bool readZone(Reader& in, minutes& offset)
{
    offset = minutes(0);
    if (in.literal('Z') || in.atEnd()) {
        return true;
    }
    const int sign = in.literal('+') ? 1 : in.literal('-') ? -1 : 0;
    int hour = 0;
    int minute = 0;
    if (sign == 0 || !in.digits(2, hour) || !in.literal(':') || !in.digits(2, minute) || hour > 23 || minute > 59) {
        return false;
    }
    offset = sign * (hours(hour) + minutes(minute));
    return true;
}

} // namespace

std::optional<Date> parseISO8601Date(std::string_view text)
{
    Reader in(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!(in.digits(4, year) && in.literal('-') && in.digits(2, month) && in.literal('-') && in.digits(2, day)
          && in.literal('T') && in.digits(2, hour) && in.literal(':') && in.digits(2, minute) && in.literal(':')
          && in.digits(2, second))) {
        return std::nullopt;
    }
    nanoseconds fraction(0);
    if (in.literal('.') && !in.fraction(fraction)) {
        return std::nullopt;
    }
    minutes offset;
    if (!readZone(in, offset) || !in.atEnd()) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (year == 0 || !date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return Date(sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - offset, fraction);
}

Date customISO8601(const Decoder& in)
{
    const std::string_view text = in.string();
    if (auto date = parseISO8601Date(text)) {
        return *date;
    }
    throw in.dataCorrupted(fmt::format("Cannot decode date from string: {}. Expected ISO8601 format.", quotedPeerValue(text)));
}

std::string formatISO8601Date(Date date)
{
    const auto dayStart = floor<days>(date.seconds());
    const year_month_day ymd{dayStart};
    const hh_mm_ss time{date.seconds() - dayStart};
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                   static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                   time.hours().count(), time.minutes().count(), time.seconds().count());
    // Six digits unless the date carries more, so that every date the parser keeps reads back equal.
    const auto fraction = date.fraction().count();
    if (fraction % 1000 != 0) {
        text += fmt::format(".{:09}", fraction);
    } else if (fraction != 0) {
        text += fmt::format(".{:06}", fraction / 1000);
    }
    text += 'Z';
    return text;
}

} // namespace nuvlo::json
