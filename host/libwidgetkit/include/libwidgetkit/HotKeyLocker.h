#pragma once
// Suspends the application's hotkeys while an instance lives, e.g. around a
// file dialog. Lockers nest: the first suspends, the last restores.

#include <functional>

namespace vto {

class HotKeyLocker {
public:
	using Callback = std::function<void()>;

	// Until the application registers its callbacks a locker does nothing.
	static void setHotKeyCb(Callback restore, Callback suspend);
	static bool isLocked();

	HotKeyLocker();
	~HotKeyLocker();
	HotKeyLocker(const HotKeyLocker &) = delete;
	HotKeyLocker &operator=(const HotKeyLocker &) = delete;
};

} // namespace vto
