#include "Platform/ImageDecoding/HEIFItems.h"

#include <algorithm>


namespace nuvlo::platform::decoding {

namespace {

// A bounded reader over one box's payload; reading past its end leaves it failed.
class BoxReader {
public:
    explicit BoxReader(std::string_view bytes) : bytes_(bytes) {}

    bool failed() const { return failed_; }
    bool atEnd() const { return at_ >= bytes_.size(); }

    std::uint64_t number(std::size_t size)
    {
        if (size > 8 || size > bytes_.size() - std::min(at_, bytes_.size())) {
            failed_ = true;
            at_ = bytes_.size();
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | std::uint8_t(bytes_[at_ + i]);
        at_ += size;
        return value;
    }

    std::string_view take(std::size_t size)
    {
        if (size > bytes_.size() - std::min(at_, bytes_.size())) {
            failed_ = true;
            at_ = bytes_.size();
            return {};
        }
        const auto taken = bytes_.substr(at_, size);
        at_ += size;
        return taken;
    }

    // The next box: its type and payload (after its size and type).
    std::optional<std::pair<std::string_view, std::string_view>> box()
    {
        if (atEnd())
            return std::nullopt;
        std::uint64_t size = number(4);
        const auto type = take(4);
        std::uint64_t header = 8;
        if (size == 1) {
            size = number(8);
            header = 16;
        } else if (size == 0) {
            size = bytes_.size() - at_ + header;
        }
        if (failed_ || size < header)
            return std::nullopt;
        const auto payload = take(std::size_t(size - header));
        if (failed_)
            return std::nullopt;
        return std::pair(type, payload);
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

std::optional<std::string_view> childBox(std::string_view payload, std::string_view type)
{
    BoxReader reader(payload);
    while (auto box = reader.box())
        if (box->first == type)
            return box->second;
    return std::nullopt;
}

struct Extent {
    int construction = 0; // 0: offsets in the file, 1: in the metadata's own data box
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

std::optional<std::uint32_t> primaryNumber(std::string_view meta)
{
    const auto pitm = childBox(meta, "pitm");
    if (!pitm)
        return std::nullopt;
    BoxReader reader(*pitm);
    const auto version = reader.number(1);
    reader.number(3);
    const auto number = std::uint32_t(reader.number(version == 0 ? 2 : 4));
    return reader.failed() ? std::nullopt : std::optional(number);
}

std::optional<std::string> itemType(std::string_view meta, std::uint32_t item)
{
    const auto iinf = childBox(meta, "iinf");
    if (!iinf)
        return std::nullopt;
    BoxReader reader(*iinf);
    const auto version = reader.number(1);
    reader.number(3);
    reader.number(version == 0 ? 2 : 4);
    while (auto entry = reader.box()) {
        if (entry->first != "infe")
            continue;
        BoxReader infe(entry->second);
        const auto entryVersion = infe.number(1);
        infe.number(3);
        if (entryVersion < 2)
            continue;
        const auto number = infe.number(entryVersion == 2 ? 2 : 4);
        infe.number(2);
        const auto type = infe.take(4);
        if (!infe.failed() && number == item)
            return std::string(type);
    }
    return std::nullopt;
}

std::vector<std::uint32_t> derivedFrom(std::string_view meta, std::uint32_t item)
{
    const auto iref = childBox(meta, "iref");
    if (!iref)
        return {};
    BoxReader reader(*iref);
    const auto version = reader.number(1);
    reader.number(3);
    const std::size_t size = version == 0 ? 2 : 4;
    while (auto reference = reader.box()) {
        BoxReader references(reference->second);
        const auto from = references.number(size);
        const auto count = references.number(2);
        std::vector<std::uint32_t> to;
        for (std::uint64_t i = 0; i < count && !references.failed(); ++i)
            to.push_back(std::uint32_t(references.number(size)));
        if (reference->first == "dimg" && from == item && !references.failed())
            return to;
    }
    return {};
}

// The spatial extent among the item's properties.
std::optional<std::pair<std::uint32_t, std::uint32_t>> declaredSizeOf(std::string_view meta, std::uint32_t item)
{
    const auto iprp = childBox(meta, "iprp");
    const auto ipco = iprp ? childBox(*iprp, "ipco") : std::nullopt;
    const auto ipma = iprp ? childBox(*iprp, "ipma") : std::nullopt;
    if (!ipco || !ipma)
        return std::nullopt;
    std::vector<std::pair<std::string_view, std::string_view>> properties;
    BoxReader propertyReader(*ipco);
    while (auto property = propertyReader.box())
        properties.push_back(*property);
    BoxReader reader(*ipma);
    const auto version = reader.number(1);
    const auto flags = reader.number(3);
    const auto entries = reader.number(4);
    for (std::uint64_t i = 0; i < entries && !reader.failed(); ++i) {
        const auto number = reader.number(version < 1 ? 2 : 4);
        const auto count = reader.number(1);
        for (std::uint64_t a = 0; a < count && !reader.failed(); ++a) {
            const auto index = (flags & 1) ? reader.number(2) & 0x7FFF : reader.number(1) & 0x7F;
            if (number != item || index == 0 || index > properties.size() || properties[index - 1].first != "ispe")
                continue;
            BoxReader extent(properties[index - 1].second);
            extent.number(4);
            const auto width = std::uint32_t(extent.number(4));
            const auto height = std::uint32_t(extent.number(4));
            if (!extent.failed())
                return std::pair(width, height);
        }
    }
    return std::nullopt;
}

// The one extent that holds the item's data (a grid's description is small and whole).
std::optional<Extent> extentOf(std::string_view meta, std::uint32_t item)
{
    const auto iloc = childBox(meta, "iloc");
    if (!iloc)
        return std::nullopt;
    BoxReader reader(*iloc);
    const auto version = reader.number(1);
    reader.number(3);
    const auto sizes = reader.number(2);
    const std::size_t offsetSize = sizes >> 12 & 0xF, lengthSize = sizes >> 8 & 0xF, baseSize = sizes >> 4 & 0xF;
    const std::size_t indexSize = version >= 1 ? sizes & 0xF : 0;
    const auto count = reader.number(version < 2 ? 2 : 4);
    for (std::uint64_t i = 0; i < count && !reader.failed(); ++i) {
        Extent extent;
        const auto number = reader.number(version < 2 ? 2 : 4);
        if (version >= 1)
            extent.construction = int(reader.number(2) & 0xF);
        reader.number(2);
        const auto base = reader.number(baseSize);
        const auto extents = reader.number(2);
        for (std::uint64_t e = 0; e < extents && !reader.failed(); ++e) {
            reader.number(indexSize);
            extent.offset = base + reader.number(offsetSize);
            extent.length = reader.number(lengthSize);
        }
        if (number == item && extents == 1 && !reader.failed())
            return extent;
    }
    return std::nullopt;
}

std::optional<std::string_view> dataOf(std::string_view file, std::string_view meta, std::uint32_t item)
{
    const auto extent = extentOf(meta, item);
    if (!extent || extent->construction > 1)
        return std::nullopt;
    const auto source = extent->construction == 0 ? file : childBox(meta, "idat").value_or(std::string_view());
    if (extent->offset > source.size() || extent->length > source.size() - extent->offset)
        return std::nullopt;
    return source.substr(std::size_t(extent->offset), std::size_t(extent->length));
}

std::optional<HEIFGrid> gridOf(std::string_view file, std::string_view meta, std::uint32_t item)
{
    const auto data = dataOf(file, meta, item);
    if (!data)
        return std::nullopt;
    BoxReader reader(*data);
    reader.number(1);
    const auto flags = reader.number(1);
    HEIFGrid grid;
    grid.rows = std::uint32_t(reader.number(1)) + 1;
    grid.columns = std::uint32_t(reader.number(1)) + 1;
    const std::size_t size = (flags & 1) ? 4 : 2;
    grid.width = std::uint32_t(reader.number(size));
    grid.height = std::uint32_t(reader.number(size));
    for (const auto tile : derivedFrom(meta, item))
        grid.tiles.push_back(declaredSizeOf(meta, tile));
    return reader.failed() ? std::nullopt : std::optional(grid);
}

} // namespace

std::optional<HEIFPrimaryItem> primaryItemOf(std::string_view file)
{
    const auto meta = childBox(file, "meta");
    if (!meta || meta->size() < 4)
        return std::nullopt;
    const auto boxes = meta->substr(4);
    const auto primary = primaryNumber(boxes);
    const auto type = primary ? itemType(boxes, *primary) : std::nullopt;
    if (!type)
        return std::nullopt;
    HEIFPrimaryItem item{*type};
    if (item.type == "grid")
        item.grid = gridOf(file, boxes, *primary);
    return item;
}

} // namespace nuvlo::platform::decoding
