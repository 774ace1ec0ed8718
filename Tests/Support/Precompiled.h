// Headers nearly every test file parses: the library's light headers, GoogleTest, and the test
// environments with the stand-in's light headers. Beast and the full Asio headers stay out.
#pragma once

#include "Platform/Precompiled.h"

#include <gtest/gtest.h>

#include "Support/PlatformTestEnvironment.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/TemporaryDirectory.h"
