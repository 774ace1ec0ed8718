#include "Platform/JSON/JSONWriter.h"

#include <charconv>

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {
namespace {

class Writer {
public:
    void value(const boost::json::value& value)
    {
        switch (value.kind()) {
        case boost::json::kind::null: out_ += "null"; break;
        case boost::json::kind::bool_: out_ += value.get_bool() ? "true" : "false"; break;
        case boost::json::kind::int64: number(value.get_int64()); break;
        case boost::json::kind::uint64: number(value.get_uint64()); break;
        case boost::json::kind::double_: finiteNumber(value.get_double()); break;
        case boost::json::kind::string: string(value.get_string()); break;
        case boost::json::kind::array: array(value.get_array()); break;
        case boost::json::kind::object: object(value.get_object()); break;
        }
    }

    std::string take() { return std::move(out_); }

private:
    // Shortest text that reads back as the same number; integral doubles get no fraction.
    template <class Number> void number(Number number)
    {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out_.append(buffer, result.ptr);
    }

    void finiteNumber(double number)
    {
        detail::requireFinite(number);
        this->number(number);
    }

    void string(std::string_view text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (byte < 0x20) {
                    out_ += "\\u00";
                    out_ += hex[byte >> 4];
                    out_ += hex[byte & 0xf];
                } else {
                    out_ += c;
                }
            }
        }
        out_ += '"';
    }

    void array(const boost::json::array& elements)
    {
        out_ += '[';
        for (std::size_t index = 0; index < elements.size(); ++index) {
            if (index > 0) {
                out_ += ',';
            }
            detail::at(index, [&] { value(elements[index]); });
        }
        out_ += ']';
    }

    void object(const boost::json::object& members)
    {
        out_ += '{';
        bool first = true;
        for (const auto& member : members) {
            if (!first) {
                out_ += ',';
            }
            first = false;
            string(member.key());
            out_ += ':';
            detail::at(member.key(), [&] { value(member.value()); });
        }
        out_ += '}';
    }

    std::string out_;
};

} // namespace

std::string write(const boost::json::value& value)
{
    Writer writer;
    writer.value(value);
    return writer.take();
}

} // namespace nuvlo::json
