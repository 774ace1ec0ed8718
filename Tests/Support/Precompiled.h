// Headers nearly every test file parses: the library's light headers and GoogleTest. The test
// environments and the stand-in's headers stay out: in a unity batch they are parsed once anyway,
// and a larger header costs more to load than it saves (and would rebuild every test on a change).
#pragma once

#include "Platform/Precompiled.h"

#include <gtest/gtest.h>
