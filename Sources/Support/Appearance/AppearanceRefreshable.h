// A window controller or host that shows a page and re-themes it on request.
#pragma once

namespace nuvlo {

class AppearanceRefreshable {
public:
    virtual ~AppearanceRefreshable() = default;
    // Pushes the current theme to the page, in whatever form that page takes it.
    virtual void refreshAppearance() = 0;
};

} // namespace nuvlo
