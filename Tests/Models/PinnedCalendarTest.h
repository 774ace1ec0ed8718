// A fixture for display texts of dates: en_US (weeks start on Sunday) and UTC while a test runs,
// with the locale, the zone and the relative date style put back afterwards.
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "Support/DateDisplayPreferenceStore.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::testing {

class PinnedCalendarTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    }

    void TearDown() override
    {
        DateDisplayPreferenceStore::shared().update(DateDisplayStyle::relative);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        icu::TimeZone::adoptDefault(savedZone_.release());
    }

private:
    icu::Locale savedLocale_ = icu::Locale::getDefault();
    std::unique_ptr<icu::TimeZone> savedZone_{icu::TimeZone::createDefault()};
};

} // namespace nuvlo::testing
