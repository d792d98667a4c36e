#pragma once
// For tests only.

// The access manager keeps the cookies replies set (Qt's own jar) and sends
// them with later requests to their host: a case that follows another
// starts without them. Returns once they are gone.
void vto_http_clear_cookies_for_testing();
