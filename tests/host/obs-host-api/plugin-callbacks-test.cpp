/*
 * Checks how plugin callbacks are registered, removed and dispatched for frontend events, saving
 * and preloading. A test registers a function together with a data pointer, dispatches as the host
 * would, and compares a log the callbacks wrote. For events, Recorder objects share one log and
 * can change the registrations from inside a running dispatch. Registrations outlive a single
 * test, so each test's entries must be removed before the data they point to is gone.
 */
#include <obs-host-api/obs-host-api.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each recorder notes "<name>:<event>" so order across callbacks is visible.
struct Recorder {
	std::string name;
	// Points to the fixture's log; all recorders append to the same vector, which is what makes
	// their relative order comparable.
	std::vector<std::string> *log;
	// What to do on the next call, set per test.
	void (*action)(Recorder *self) = nullptr;
	// Target of removeOther and addOther; has to be set before either is used as the action.
	Recorder *other = nullptr;
};

// Logs first and acts afterwards, so a recorder that removes itself still leaves its entry.
// Recorder "a" receiving event 17 logs "a:17".
void recordEvent(enum obs_frontend_event event, void *data)
{
	auto *self = static_cast<Recorder *>(data);
	self->log->push_back(self->name + ":" + std::to_string(int(event)));
	if (self->action)
		self->action(self);
}

// A registration is identified by function and data together, so the same pair used for adding
// must be passed here.
void removeOther(Recorder *self)
{
	obs_frontend_remove_event_callback(recordEvent, self->other);
}

void removeSelf(Recorder *self)
{
	obs_frontend_remove_event_callback(recordEvent, self);
}

void addOther(Recorder *self)
{
	obs_frontend_add_event_callback(recordEvent, self->other);
	// Acts once only; on later events this recorder just logs.
	self->action = nullptr;
}

class EventCallbacks : public ::testing::Test {
protected:
	// The recorders are members of the fixture and die with it, so no registration may keep
	// pointing to them. Removing one that was never added, or is already gone, has no effect, so
	// every test can share this cleanup.
	void TearDown() override
	{
		for (Recorder *r : {&a, &b, &c})
			obs_frontend_remove_event_callback(recordEvent, r);
	}

	std::vector<std::string> log;
	// Sets name and log only; action and other stay null until a test fills them in.
	Recorder a{"a", &log};
	Recorder b{"b", &log};
	Recorder c{"c", &log};
};

TEST_F(EventCallbacks, DispatchCallsTheLatestRegisteredFirstWithTheEvent)
{
	// Added as b, a, c, so the expected order c, a, b can come neither from the names nor from the
	// order of adding.
	obs_frontend_add_event_callback(recordEvent, &b);
	obs_frontend_add_event_callback(recordEvent, &a);
	obs_frontend_add_event_callback(recordEvent, &c);

	obs_host_dispatch_event(OBS_FRONTEND_EVENT_SCENE_CHANGED);

	const std::string e = std::to_string(int(OBS_FRONTEND_EVENT_SCENE_CHANGED));
	EXPECT_EQ(log, (std::vector<std::string>{"c:" + e, "a:" + e, "b:" + e}));
}

TEST_F(EventCallbacks, DuplicateAddIsIgnoredAndOneRemoveSuffices)
{
	obs_frontend_add_event_callback(recordEvent, &a);
	obs_frontend_add_event_callback(recordEvent, &b);
	// The second add must not move a to the front either: a keeps its first place and still runs
	// after b.
	obs_frontend_add_event_callback(recordEvent, &a);

	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(log, (std::vector<std::string>{"b:17", "a:17"}));

	obs_frontend_remove_event_callback(recordEvent, &a);
	log.clear();
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(log, (std::vector<std::string>{"b:17"}));
}

TEST_F(EventCallbacks, CallbackRemovingAnEarlierOneSkipsItAndRunsNoneTwice)
{
	// c runs first and takes b out: a walk by position would reach c again.
	c.action = removeOther;
	// Places are a 0, b 1, c 2. Once b is gone, c sits at 1, just where a backward walk by index
	// would look next.
	c.other = &b;
	obs_frontend_add_event_callback(recordEvent, &a);
	obs_frontend_add_event_callback(recordEvent, &b);
	obs_frontend_add_event_callback(recordEvent, &c);

	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(log, (std::vector<std::string>{"c:17", "a:17"}));
}

TEST_F(EventCallbacks, CallbackRemovingItselfRunsOnceAndEarlierOnesStillRun)
{
	a.action = removeSelf;
	obs_frontend_add_event_callback(recordEvent, &b);
	obs_frontend_add_event_callback(recordEvent, &a);

	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	// The first event logs a and b, the second only b, which proves that the removal lasted.
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(log, (std::vector<std::string>{"a:17", "b:17", "b:17"}));
}

TEST_F(EventCallbacks, CallbackAddedDuringDispatchWaitsForTheNextEvent)
{
	a.action = addOther;
	a.other = &b;
	obs_frontend_add_event_callback(recordEvent, &a);

	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(log, (std::vector<std::string>{"a:17"}));
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	// The log is not cleared in between. In the second round b comes before a, as it is now the
	// latest registered.
	EXPECT_EQ(log, (std::vector<std::string>{"a:17", "b:17", "a:17"}));
}

TEST_F(EventCallbacks, SameFunctionWithOtherDataIsAnotherRegistration)
{
	obs_frontend_add_event_callback(recordEvent, &a);
	obs_frontend_add_event_callback(recordEvent, &b);
	obs_frontend_remove_event_callback(recordEvent, &a);
	obs_frontend_remove_event_callback(recordEvent, &c); // never added: no effect

	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(log, (std::vector<std::string>{"b:17"}));
}

TEST_F(EventCallbacks, NullCallbackIsNotRegistered)
{
	obs_frontend_add_event_callback(nullptr, &a);
	obs_frontend_add_event_callback(recordEvent, &b);

	// A stored null would be called here and crash.
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_EQ(log, (std::vector<std::string>{"b:17"}));
}

struct SaveCall {
	obs_data_t *data;
	bool saving;
	int tag;
};

// Global because a plain function callback receives nothing but its tag pointer. It keeps its
// entries until cleared.
std::vector<SaveCall> g_saveCalls;

void recordSave(obs_data_t *data, bool saving, void *tag)
{
	// Copies the number behind the tag, so the record shows which registration was called.
	g_saveCalls.push_back({data, saving, *static_cast<int *>(tag)});
}

TEST(SaveCallbacks, SaveAndPreloadReachOnlyTheirOwnCallbacks)
{
	int saveTag = 1, preloadTag = 2;
	obs_frontend_add_save_callback(recordSave, &saveTag);
	// Added twice on purpose: each save dispatch must still log a single entry.
	obs_frontend_add_save_callback(recordSave, &saveTag);
	obs_frontend_add_preload_callback(recordSave, &preloadTag);
	obs_data_t *data = obs_data_create();

	obs_host_dispatch_save(data, true);
	obs_host_dispatch_save(data, false);
	obs_host_dispatch_preload(data);

	// Three dispatches give three entries; the loop below indexes up to 2 and needs them all.
	ASSERT_EQ(g_saveCalls.size(), 3u);
	// The preload entry is expected with saving false, like a load; only tag 2 tells them apart.
	const SaveCall expected[] = {{data, true, 1}, {data, false, 1}, {data, false, 2}};
	for (size_t i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(g_saveCalls[i].data, expected[i].data);
		EXPECT_EQ(g_saveCalls[i].saving, expected[i].saving);
		EXPECT_EQ(g_saveCalls[i].tag, expected[i].tag);
	}

	// No fixture cleans up here, and the registrations hold addresses of this test's locals.
	obs_frontend_remove_save_callback(recordSave, &saveTag);
	obs_frontend_remove_preload_callback(recordSave, &preloadTag);
	g_saveCalls.clear();
	obs_host_dispatch_save(data, true);
	obs_host_dispatch_preload(data);
	EXPECT_TRUE(g_saveCalls.empty());
	// Gives back the reference from obs_data_create; dispatching does not take it over.
	obs_data_release(data);
}

} // namespace
