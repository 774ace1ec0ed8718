// Where the recorder's live connection stands, as the page shows it.
#pragma once

namespace nuvlo::meeting {

enum class ConnectionState { ready, recording, error, connecting };

} // namespace nuvlo::meeting
