// Host events through the main window's front-end callback table.

#include "window-basic-main.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/frontend-callbacks.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One registered listener: records what it heard, then runs its action.
struct Listener {
	std::string name;
	std::vector<std::string> *heard;
	std::function<void()> action;
};

void on_host_event(int event, const QVariantList &arguments, void *param)
{
	auto *listener = static_cast<Listener *>(param);
	listener->heard->push_back(listener->name + ":" + std::to_string(event) + ":" +
				   arguments.value(0).toString().toStdString());
	if (listener->action)
		listener->action();
}

class HostEventsTest : public testing::Test {
protected:
	void add(Listener &listener) { api.addHostEventCallback(on_host_event, &listener); }
	void remove(Listener &listener) { api.removeHostEventCallback(on_host_event, &listener); }

	RUZOriravAPI api{nullptr};
	std::vector<std::string> heard;
};

TEST_F(HostEventsTest, EveryCallbackHearsTheEventInOrderOfRegistration)
{
	Listener a{"a", &heard, {}};
	Listener b{"b", &heard, {}};
	add(a);
	add(b);
	add(a); // the same pair again is not a second registration

	api.dispatchHostEvent(5, {QStringLiteral("x")});
	EXPECT_EQ(heard, (std::vector<std::string>{"a:5:x", "b:5:x"}));

	remove(a);
	api.dispatchHostEvent(7, {});
	EXPECT_EQ(heard.back(), "b:7:");
	EXPECT_EQ(heard.size(), 3u);
}

TEST_F(HostEventsTest, CallbacksRemovedDuringADispatchAreSkippedAndNewOnesWait)
{
	Listener late{"late", &heard, {}};
	Listener removed{"removed", &heard, {}};
	Listener self{"self", &heard, {}};
	Listener first{"first", &heard, {}};
	first.action = [&] {
		remove(removed);
		add(late);
	};
	self.action = [&] { remove(self); };
	add(first);
	add(self);
	add(removed);

	api.dispatchHostEvent(1, {});
	EXPECT_EQ(heard, (std::vector<std::string>{"first:1:", "self:1:"}));

	heard.clear();
	api.dispatchHostEvent(2, {});
	EXPECT_EQ(heard, (std::vector<std::string>{"first:2:", "late:2:"}));
}

TEST(FrontendCallbacks, TheMainWindowRegistersItsTableWhileItLives)
{
	vto::test::app();
	EXPECT_EQ(frontend_callbacks(), nullptr);
	{
		OBSBasic window;
		ASSERT_NE(window.Api(), nullptr);
		EXPECT_EQ(frontend_callbacks(), window.Api());
		EXPECT_EQ(window.Api()->mainWindow(), &window);
	}
	EXPECT_EQ(frontend_callbacks(), nullptr);
}

} // namespace
