#include "Support/Windows/ModelPickerMenu.h"

#include <algorithm>

namespace nuvlo {

std::vector<ModelPickerMenu::Section> ModelPickerMenu::sectionsByCategory(const std::vector<ModelPickerOption>& options,
                                                                          const std::optional<std::string>& selectedId,
                                                                          CategoryTitles order)
{
    std::vector<Section> sections;
    for (const auto& [category, title] : order) {
        Section section{title, {}};
        for (const auto& option : options)
            if (option.category == category)
                section.rows.push_back({option.id, option.displayName, option.id == selectedId});
        if (!section.rows.empty())
            sections.push_back(std::move(section));
    }
    return sections;
}

ModelPickerMenu::ModelPickerMenu(std::vector<Section> sections, bool hasDivider)
    : sections_(std::move(sections))
    , hasDivider_(hasDivider)
{
}

std::size_t ModelPickerMenu::rowCount() const
{
    std::size_t count = 0;
    for (const auto& section : sections_)
        count += section.rows.size();
    return count;
}

bool ModelPickerMenu::select(const std::string& id)
{
    const bool known = std::any_of(sections_.begin(), sections_.end(), [&](const Section& section) {
        return std::any_of(section.rows.begin(), section.rows.end(), [&](const Row& row) { return row.id == id; });
    });
    if (!known)
        return false;
    if (auto onSelection = onSelection_)
        onSelection(id);
    return true;
}

} // namespace nuvlo
