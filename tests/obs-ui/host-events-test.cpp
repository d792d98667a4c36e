// Host events through the main window's front-end callback table.

#include "window-basic-main.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/frontend-callbacks.hpp"

#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <obs-host-api/obs-host-api.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One registered listener: records what it heard, then runs its action.
struct Listener {
	std::string name;
	// Several listeners share one log, so that its order shows who was called before whom.
	std::vector<std::string> *heard;
	std::function<void()> action;
};

// The table hands param back as it was registered, which is how one function serves many
// listeners. An entry reads name, event, first argument: "a:5:x". Without arguments value(0) gives
// an invalid QVariant, whose text is empty, hence "b:7:".
void on_host_event(int event, const QVariantList &arguments, void *param)
{
	auto *listener = static_cast<Listener *>(param);
	listener->heard->push_back(listener->name + ":" + std::to_string(event) + ":" +
				   arguments.value(0).toString().toStdString());
	// The entry is written before the action runs, so an event raised from the action is logged
	// after the one that caused it. Calling an empty std::function would throw, hence the test.
	if (listener->action)
		listener->action();
}

class HostEventsTest : public testing::Test {
protected:
	// The address of the listener is what gets registered, so the listener must stay in place for
	// as long as events are dispatched to it.
	void add(Listener &listener) { api.vto_frontend_add_event_callback(on_host_event, &listener); }
	void remove(Listener &listener) { api.vto_frontend_remove_event_callback(on_host_event, &listener); }

	RUZOriravAPI api{nullptr};
	std::vector<std::string> heard;
};

TEST_F(HostEventsTest, EveryCallbackHearsTheEventInOrderOfRegistrationADuplicateTwice)
{
	Listener a{"a", &heard, {}};
	Listener b{"b", &heard, {}};
	add(a);
	add(b);
	add(a);

	api.dispatchHostEvent(5, {QStringLiteral("x")});
	EXPECT_EQ(heard, (std::vector<std::string>{"a:5:x", "b:5:x", "a:5:x"}));

	// One removal ends both registrations of the pair.
	remove(a);
	heard.clear();
	api.dispatchHostEvent(7, {});
	EXPECT_EQ(heard, (std::vector<std::string>{"b:7:"}));
}

TEST_F(HostEventsTest, ChangesBetweenEventsTakeEffectAtTheNextOneInTheirOrder)
{
	enum Op { Add, Remove };
	struct Case {
		const char *name;
		bool registeredBefore;
		std::vector<Op> ops;
		bool hears;
	};
	const Case cases[] = {
		{"added then removed", false, {Add, Remove}, false},
		{"removed then added", true, {Remove, Add}, true},
		{"removed, never added", false, {Remove}, false},
		{"added, removed, added", false, {Add, Remove, Add}, true},
		{"removed twice", true, {Remove, Remove}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh table for each case, so that no registration is carried over into the next.
		RUZOriravAPI table{nullptr};
		std::vector<std::string> log;
		Listener x{"x", &log, {}};
		if (c.registeredBefore) {
			table.vto_frontend_add_event_callback(on_host_event, &x);
			// This event makes sure that x is really being called before the operations start; its
			// own entry "x:1:" is then dropped from the log.
			table.dispatchHostEvent(1, {});
			log.clear();
		}
		for (Op op : c.ops) {
			if (op == Add)
				table.vto_frontend_add_event_callback(on_host_event, &x);
			else
				table.vto_frontend_remove_event_callback(on_host_event, &x);
		}
		table.dispatchHostEvent(2, {});
		// The last operation decides. The exact comparison also shows that added, removed, added
		// leaves one registration and not two, which would log "x:2:" twice.
		EXPECT_EQ(log, c.hears ? std::vector<std::string>{"x:2:"} : std::vector<std::string>{});
	}
}

TEST_F(HostEventsTest, CallbacksRemovedDuringADispatchAreSkippedAndNewOnesWait)
{
	Listener late{"late", &heard, {}};
	Listener removed{"removed", &heard, {}};
	Listener self{"self", &heard, {}};
	Listener first{"first", &heard, {}};
	// As the first one registered, it acts while the callback it removes is still waiting for its
	// turn in the same dispatch.
	first.action = [&] {
		remove(removed);
		add(late);
	};
	self.action = [&] { remove(self); };
	add(first);
	add(self);
	add(removed);

	api.dispatchHostEvent(1, {});
	// "removed" is gone before its turn, "late" has to wait, and "self" is heard once, since it
	// leaves only from within its own call.
	EXPECT_EQ(heard, (std::vector<std::string>{"first:1:", "self:1:"}));

	heard.clear();
	api.dispatchHostEvent(2, {});
	// The first listener acts again here and adds "late" a second time; that registration has to
	// wait too, so "late" is heard once.
	EXPECT_EQ(heard, (std::vector<std::string>{"first:2:", "late:2:"}));
}

TEST_F(HostEventsTest, AnEventRaisedFromACallbackIsDeliveredFirstAndTheOuterGoesOnAsItLeftTheList)
{
	Listener a{"a", &heard, {}};
	Listener b{"b", &heard, {}};
	Listener c{"c", &heard, {}};
	Listener d{"d", &heard, {}};
	// The inner event reaches this listener as well; without the flag it would raise event 2 again
	// without end.
	bool raised = false;
	a.action = [&] {
		if (raised)
			return;
		raised = true;
		remove(c);
		add(d);
		api.dispatchHostEvent(2, {});
	};
	add(a);
	add(b);
	add(c);

	api.dispatchHostEvent(1, {});
	// Event 1 reaches a, which removes c, adds d and raises event 2, heard by a, b and d. The
	// outer dispatch then goes on with b and also reaches d, because the inner one has already
	// taken the changes into the list.
	EXPECT_EQ(heard, (std::vector<std::string>{"a:1:", "a:2:", "b:2:", "d:2:", "b:1:", "d:1:"}));

	heard.clear();
	api.dispatchHostEvent(3, {});
	EXPECT_EQ(heard, (std::vector<std::string>{"a:3:", "b:3:", "d:3:"}));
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
		// One table for the host library and the C front-end API alike.
		EXPECT_EQ(vto_frontend_get_callbacks(), window.Api());
		EXPECT_EQ(obs_host_get_callbacks(), window.Api());
	}
	EXPECT_EQ(frontend_callbacks(), nullptr);
	EXPECT_EQ(vto_frontend_get_callbacks(), nullptr);
	EXPECT_EQ(obs_host_get_callbacks(), nullptr);
}

TEST(FrontendCallbacks, TheHostLibrarysEventFunctionsReachTheWindowsTable)
{
	vto::test::app();
	// The log and the listener are declared outside the window's block because they are used again
	// after the window is gone.
	std::vector<std::string> heard;
	Listener x{"x", &heard, {}};
	{
		OBSBasic window;
		ASSERT_TRUE(vto_frontend_add_event_callback(on_host_event, &x));
		vto_on_frontend_event(VTO_FRONTEND_EVENT_REMOTE_CONTROL_ACTION, {QStringLiteral("p")});
		// The 20 is the value of the event constant sent above, so a renumbering of the events
		// would show here.
		EXPECT_EQ(heard, (std::vector<std::string>{"x:20:p"}));

		vto_frontend_remove_event_callback(on_host_event, &x);
		window.Api()->dispatchHostEvent(VTO_FRONTEND_EVENT_VIDEO_RESET, {});
		EXPECT_EQ(heard.size(), 1u);
	}
	EXPECT_FALSE(vto_frontend_add_event_callback(on_host_event, &x)) << "no table, nothing kept";
	vto_on_frontend_event(VTO_FRONTEND_EVENT_REMOTE_CONTROL_ACTION, {});
	EXPECT_EQ(heard.size(), 1u);
}

// A base window in a process without the studio gets the base's table, and a
// registered factory makes every window's table.
TEST(FrontendCallbacks, EachWindowsTableComesFromTheRegisteredFactoryOrTheBase)
{
	vto::test::app();
	const FrontendCallbacksFactory studio = SetFrontendCallbacksFactory(nullptr);
	// A shared_ptr runs its deleter even for a null pointer, so the studio's factory is put back
	// on every way out, a failed ASSERT included.
	const std::shared_ptr<void> restore(nullptr, [studio](void *) { SetFrontendCallbacksFactory(studio); });
	ASSERT_NE(studio, nullptr) << "the studio's library registers its table when it loads";
	{
		OBSBasic window;
		OBSFrontendCallbacks *table = window.Api();
		ASSERT_NE(table, nullptr);
		EXPECT_EQ(dynamic_cast<RUZOriravAPI *>(table), nullptr) << "the base's own table";
		EXPECT_EQ(table->mainWindow(), &window);
		EXPECT_EQ(vto_frontend_get_callbacks(), table);
		// Its events still reach the host's listeners; its operations answer empty.
		std::vector<std::string> heard;
		Listener x{"x", &heard, {}};
		table->vto_frontend_add_event_callback(on_host_event, &x);
		table->dispatchHostEvent(4, {QStringLiteral("q")});
		EXPECT_EQ(heard, (std::vector<std::string>{"x:4:q"}));
		EXPECT_EQ(table->obs_frontend_get_main_window(), nullptr);
	}

	// Static, so that the lambda below can reach it without a capture.
	static OBSBasic *madeFor = nullptr;
	SetFrontendCallbacksFactory([](OBSBasic *main) -> OBSFrontendCallbacks * {
		madeFor = main;
		return new OBSFrontendCallbacks(main);
	});
	{
		OBSBasic window;
		EXPECT_EQ(madeFor, &window);
		EXPECT_EQ(frontend_callbacks(), window.Api());
	}

	// Put back here already, since the last window needs the studio's table; the guard's second
	// call then sets the same factory again.
	SetFrontendCallbacksFactory(studio);
	{
		OBSBasic window;
		EXPECT_NE(dynamic_cast<RUZOriravAPI *>(window.Api()), nullptr);
		EXPECT_EQ(window.Api()->obs_frontend_get_main_window(), &window);
	}
}

} // namespace
