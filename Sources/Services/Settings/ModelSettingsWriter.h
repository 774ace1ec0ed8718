// The one writer of the model settings ("/settings/models"). Each write reads the settings object
// just before, overlays only the keys it changes and puts the merged object back, within one turn of
// the client's order of the record (which every writer of it takes), so two panes changing
// different keys never undo each other. Main thread only.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

namespace nuvlo {

class APIClient;

class ModelSettingsWriter {
public:
    explicit ModelSettingsWriter(APIClient& client);

    // The "settings" object of GET /settings/models. A body that is no JSON fails with the
    // parser's error; one without a "settings" object with "Invalid model settings response".
    static boost::asio::awaitable<boost::json::object> fetchSettings(APIClient& client);

    // Overlays `changes` on the settings as read now and PUTs the merged object; fails with the
    // read's or the write's failure, and then stores nothing.
    boost::asio::awaitable<void> write(boost::json::object changes);

private:
    APIClient& client_;
};

} // namespace nuvlo
