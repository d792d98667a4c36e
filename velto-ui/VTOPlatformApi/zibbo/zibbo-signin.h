#pragma once
// Adding a ZIBBO channel: ZIBBO is the maker's own service and knows the
// studio's account, so no browser is needed. The back end hands the
// signed-in user an access token for ZIBBO, and the channel list read with
// it names the channel that is added.

namespace zibbo_signin {

// Registers the sign-in as the login of "ZIBBO"; later calls do nothing.
void registerLogin();

} // namespace zibbo_signin
