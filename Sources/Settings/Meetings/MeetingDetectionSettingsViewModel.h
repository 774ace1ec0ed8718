// The meeting-detection pane's state. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

struct MeetingDetectionSettingsViewModel {};

} // namespace nuvlo
