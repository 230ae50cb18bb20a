// The navigation guard of the application provider: before a page opens, the users models
// refuse what the signed-in user's rights refuse (with a message), and the protection model
// asks for the area password before it lets the user into a protected area.
#pragma once

#include <string>

namespace benivo {

class SecurityProvider;

// Whether the navigation to `url` may go ahead. Nobody signed in: always.
bool IsNavigationAllowed(SecurityProvider& security, const std::string& url);

}  // namespace benivo
