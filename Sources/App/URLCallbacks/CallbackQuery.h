// The query of a callback URL, read by the rules every callback shares: a later item of a name
// replaces an earlier one, an item written without "=" has no value, one ending in "=" the empty text.
// Names and values are percent-decoded only: a '+' is a '+', never a blank.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvlo {

class CallbackQuery {
public:
    // None when the URL does not parse or has no query.
    static std::optional<CallbackQuery> of(std::string_view url);

    std::size_t size() const { return items_.size(); }
    // The last item of `name`: none when it is absent, or when that item has no value.
    std::optional<std::string> last(std::string_view name) const;
    // The last item of `name` whose value reads wholly as a signed 64-bit decimal ("+" or "-" allowed).
    std::optional<std::int64_t> lastInteger(std::string_view name) const;
    // Every item that has a value, the later of a name winning.
    std::map<std::string, std::string> valued() const;

private:
    struct Item {
        std::string name;
        std::optional<std::string> value;
    };
    // One "name[=value]" piece of an encoded query.
    static Item item(std::string_view encoded);

    std::vector<Item> items_;
};

} // namespace nuvlo
