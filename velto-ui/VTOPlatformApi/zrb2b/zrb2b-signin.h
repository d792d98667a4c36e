#pragma once
// Adding a cloud-B2B channel: the channel belongs to the B2B account the
// user signed in to the studio with, so it comes from the stored B2B token
// and the service's channel list, without a browser. A user signed in
// otherwise is told which sign-in it needs.

namespace zrb2b_signin {

// Registers the sign-in as the login of "TORVU Cloud B2B"; later calls do nothing.
void registerLogin();

} // namespace zrb2b_signin
