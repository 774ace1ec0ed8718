// The setup page's account step: e-mail sign-in and sign-up, the browser sign-in with Google and
// a re-read of the account state, each answered on the page with the account's state.
#pragma once

#include <boost/json/object.hpp>

#include "App/Onboarding/SetupAssistantActionServices.h"

namespace nuvlo {

class SetupAssistantWebView;

struct SetupAssistantAccountActions {
    // "setupAccountLogin", "setupAccountSignup", "setupAccountGoogleSignIn", "setupAccountRefresh".
    static void install(SetupAssistantWebView& page, const SetupAssistantActionServices& services);
    // {isAuthenticated}.
    static boost::json::object accountStatePayload(AuthService& auth);
};

} // namespace nuvlo
