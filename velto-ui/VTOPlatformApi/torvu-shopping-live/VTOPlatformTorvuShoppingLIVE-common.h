#pragma once
// What the shopping-live platform's files share: its log modules and names
// (each file has its own k_module, the platform's main module).

namespace shopping_platform {

inline constexpr const char *k_liveinfo_module = "TorvuShoppingLIVE/LiveInfo";
inline constexpr const char *k_term_module = "VTOLiveInfoTorvuShoppingLIVE";
inline constexpr const char *k_platform_name = "Torvu Shopping LIVE";

} // namespace shopping_platform
