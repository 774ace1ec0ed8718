// The content of the pages' native model menus: titled sections of model rows, the selected one
// checked, with or without a divider. Choosing a row calls back with its id.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/View.h"

namespace nuvlo {

struct ModelPickerOption {
    std::string id;
    std::string displayName;
    // The section it belongs to, such as "local" or "api".
    std::string category;
    bool operator==(const ModelPickerOption&) const = default;
};

class ModelPickerMenu final : public platform::View {
public:
    struct Row {
        std::string id;
        std::string displayName;
        bool isSelected = false;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        std::string title;
        std::vector<Row> rows;
        bool operator==(const Section&) const = default;
    };
    using CategoryTitles = std::initializer_list<std::pair<const char*, const char*>>;

    // One section per (category, title) in that order, holding that category's options in list
    // order; an empty one is left out.
    static std::vector<Section> sectionsByCategory(const std::vector<ModelPickerOption>& options,
                                                   const std::optional<std::string>& selectedId, CategoryTitles order);

    ModelPickerMenu(std::vector<Section> sections, bool hasDivider);

    const std::vector<Section>& sections() const { return sections_; }
    bool hasDivider() const { return hasDivider_; }
    std::size_t rowCount() const;
    void setOnSelection(std::function<void(std::string)> onSelection) { onSelection_ = std::move(onSelection); }
    // The user clicks the row of `id`; false when no row has it.
    bool select(const std::string& id);

private:
    std::vector<Section> sections_;
    bool hasDivider_ = false;
    std::function<void(std::string)> onSelection_;
};

} // namespace nuvlo
