#pragma once
// The "browser_source" type: a web page drawn through a texture.

namespace vto_browser {

// False, with its reason logged, when the process cannot show pages.
bool register_browser_source();
// On the UI thread: the pages of destroyed sources whose deferred deletion
// has not run go now. The engine's shutdown may be the last thing the event
// loop does, and a page left to the application's end outlives what it
// draws with.
void delete_released_pages();

} // namespace vto_browser
