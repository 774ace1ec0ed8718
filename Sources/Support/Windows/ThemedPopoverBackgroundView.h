// The painted background of a popover's frame, in the user's colour.
#pragma once

#include "Platform/View.h"

namespace nuvlo {

class ThemedPopoverBackgroundView final : public platform::View {
public:
    using View::View;
};

} // namespace nuvlo
