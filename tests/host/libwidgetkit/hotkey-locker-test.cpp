/*
 * Counts the suspend and restore callbacks of HotKeyLocker as lockers open and close in nested
 * scopes. The callbacks and the locked state are shared by all lockers, so only the outermost one
 * suspends and restores, and callbacks must be installed before it opens to be called.
 */
#include <libwidgetkit/HotKeyLocker.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Each case starts, and leaves the next, with no callbacks: theirs capture
// its own locals.
class WidgetKitHotKeyLocker : public testing::Test {
protected:
	void SetUp() override { vto::HotKeyLocker::setHotKeyCb(nullptr, nullptr); }
	void TearDown() override { vto::HotKeyLocker::setHotKeyCb(nullptr, nullptr); }
};

struct Calls {
	int suspended = 0;
	int restored = 0;
};

void install(Calls &calls)
{
	// The restoring callback is the first argument and the suspending one the second; swapping
	// them would still compile.
	vto::HotKeyLocker::setHotKeyCb([&calls] { ++calls.restored; }, [&calls] { ++calls.suspended; });
}

TEST_F(WidgetKitHotKeyLocker, NestedLockersSuspendOnceAndRestoreOnce)
{
	Calls calls;
	install(calls);
	{
		vto::HotKeyLocker outer;
		EXPECT_EQ(calls.suspended, 1);
		{
			vto::HotKeyLocker inner;
			vto::HotKeyLocker third;
			EXPECT_EQ(calls.suspended, 1);
		}
		// The inner two are gone, but the outer one still holds the lock.
		EXPECT_EQ(calls.restored, 0);
		EXPECT_TRUE(vto::HotKeyLocker::isLocked());
	}
	EXPECT_EQ(calls.suspended, 1);
	EXPECT_EQ(calls.restored, 1);
	EXPECT_FALSE(vto::HotKeyLocker::isLocked());

	// A later locker suspends again.
	{
		vto::HotKeyLocker again;
	}
	EXPECT_EQ(calls.suspended, 2);
	EXPECT_EQ(calls.restored, 2);
}

TEST_F(WidgetKitHotKeyLocker, DoesNothingUntilTheApplicationGivesItsCallbacks)
{
	{
		vto::HotKeyLocker early;
		// The lock is counted even with no callbacks to call.
		EXPECT_TRUE(vto::HotKeyLocker::isLocked());
	}
	EXPECT_FALSE(vto::HotKeyLocker::isLocked());

	Calls calls;
	// The optional lets the locker open before install() and close after it, which a plain scope
	// could not.
	std::optional<vto::HotKeyLocker> open_before_callbacks;
	open_before_callbacks.emplace();
	install(calls);
	// Nothing was suspended, so nothing is restored.
	open_before_callbacks.reset();
	EXPECT_EQ(calls.suspended, 0);
	EXPECT_EQ(calls.restored, 0);
}

TEST_F(WidgetKitHotKeyLocker, CallbackMayOpenALockerOfItsOwn)
{
	std::string order;
	vto::HotKeyLocker::setHotKeyCb([&order] { order += "R"; },
				       [&order] {
					       order += "S";
					       // Opened while the outer one is still suspending: it must find the lock
					       // taken, or it would add a second S or an early R.
					       vto::HotKeyLocker nested;
				       });
	{
		vto::HotKeyLocker locker;
	}
	EXPECT_EQ(order, "SR");
}

} // namespace
