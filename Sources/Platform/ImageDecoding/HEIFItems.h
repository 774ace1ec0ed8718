// What a HEIF's boxes say of its primary item before libheif decodes it: its type and, for a grid,
// the grid's layout and its tiles, which libheif pastes without asking whether they cover it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvlo::platform::decoding {

struct HEIFGrid {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t width = 0; // of the image the tiles make
    std::uint32_t height = 0;
    // The sizes its tiles declare, row by row: none for a tile that declares none.
    std::vector<std::optional<std::pair<std::uint32_t, std::uint32_t>>> tiles{};
};

struct HEIFPrimaryItem {
    std::string type;                // "hvc1", "av01", "grid", ...
    std::optional<HEIFGrid> grid{}; // for a grid whose description could be read
};

// Nothing when the file has no metadata box that names a primary item.
std::optional<HEIFPrimaryItem> primaryItemOf(std::string_view file);

} // namespace nuvlo::platform::decoding
