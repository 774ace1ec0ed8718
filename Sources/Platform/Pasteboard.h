// The general pasteboard: items with one representation per type, and a change count that moves
// whenever the contents are cleared, so a reader can tell whether anyone wrote since it looked.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nuvlo::platform {

// jpeg is "public.jpeg".
enum class PasteboardType { plainText, rtf, html, png, tiff, jpeg, fileURL };

struct PasteboardItem {
    // Bytes per type: UTF-8 text for text types and file URLs, encoded data for images.
    std::map<PasteboardType, std::string> representations{};

    std::optional<std::string> data(PasteboardType type) const
    {
        auto found = representations.find(type);
        return found == representations.end() ? std::nullopt : std::optional(found->second);
    }
    bool operator==(const PasteboardItem&) const = default;
};

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual long changeCount() const = 0;
    // Empties the pasteboard; returns the new change count.
    virtual long clearContents() = 0;
    // Appends items after the current ones.
    virtual void writeItems(std::vector<PasteboardItem> items) = 0;
    // Sets the representation of `type` on the first item, making one when there is none.
    virtual void setData(PasteboardType type, std::string data) = 0;

    virtual std::vector<PasteboardItem> items() const = 0;
    // The representation from the first item that has one.
    virtual std::optional<std::string> data(PasteboardType type) const = 0;
    // The first of `types` that some item offers.
    virtual std::optional<PasteboardType> availableType(const std::vector<PasteboardType>& types) const = 0;
};

} // namespace nuvlo::platform
