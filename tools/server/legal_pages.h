// The user agreement and the privacy policy, as the app's in-app web page shows them: short HTML
// documents laid out for a phone's screen.
#pragma once

#include <string>

namespace pelmora::server {

std::string userAgreementPage();
std::string privacyPolicyPage();

} // namespace pelmora::server
