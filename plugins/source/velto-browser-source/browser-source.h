#pragma once
// The "browser_source" type: a web page drawn through a texture.

namespace vto_browser {

// False, with its reason logged, when the process cannot show pages.
bool register_browser_source();

} // namespace vto_browser
