/*
 * Starts a studio window on the engine for each test, makes a scene named "Main" current and then
 * creates the music dock, so the dock finds its scene in place. Tests build their sources through
 * the fixture, let queued work run, and read the dock's state through its view. The two recorders
 * swap function tables that outlive a single test: one the music source's registration, the other
 * the dock's media calls. Their records are static too, so a test that installs a recorder has to
 * remove it again.
 */
#pragma once
// The dock of a studio window over a scene of the engine, with the studio's
// music source loaded.

#include "collection-fixture.hpp"
#include "plugin-modules.h"

#include "frontend-api/RUZOriravAPI.h"
#include "main/VTOBasic.h"
#include "main/VTOPropertiesView.h"
#include "music/VTOBackgroundMusicView.h"
#include "music/VTOBgmDragView.h"
#include "music/VTOBgmMedia.h"
#include "window-basic-properties.hpp"

#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/bgm-panel.h>
#include <host-api/sceneitem-lookup.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vertical-canvas.h>

#include <QDir>

#include <QStackedWidget>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace bgm_dock_test {

class StudioWindow : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	using VTOBasic::OnCloseAccepted;
};

// Handling one event can post another, so a single pass could leave work behind; three passes
// cover short chains without blocking. Anything that takes real time needs waitUntil instead.
inline void drain()
{
	for (int i = 0; i < 3; ++i) {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents();
	}
}

class BgmDock : public obsui_test::CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		// An ASSERT that fails in the base SetUp returns from that function alone, so the failure
		// has to be asked for here before anything is built on it.
		if (HasFatalFailure())
			return;
		// The module comes first because addMusic creates sources by the id "velto_bgm_source".
		ASSERT_NE(vto::test::loadStudioModule("velto-bgm-source"), nullptr);
		vto_declare_global_signals();
		auto *made = new StudioWindow;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		scene = obs_scene_create("Main");
		studio().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		// The switch is waited for, so that the dock is created with "Main" already current.
		ASSERT_TRUE(vto::test::waitUntil([&] { return current() == scene.Get(); }, 5s));
		studio().createBackgroundMusicView();
		view = qobject_cast<VTOBackgroundMusicView *>(studio().backgroundMusicWindow());
		ASSERT_NE(view, nullptr);
	}
	void TearDown() override
	{
		// The view pointer owns nothing, while the two scenes hold references that are given up
		// here, ahead of the base class's teardown.
		view = nullptr;
		scene = nullptr;
		other = nullptr;
		CollectionTest::TearDown();
	}
	StudioWindow &studio() { return static_cast<StudioWindow &>(window()); }
	// The caller gets a bare pointer without a reference of its own; SetUp merely compares it.
	obs_scene_t *current()
	{
		OBSSceneAutoRelease now = window().GetCurrentScene();
		return now.Get();
	}
	// A music source with songs, put on top of the scene.
	obs_sceneitem_t *addMusic(obs_scene_t *into, const char *name, const QStringList &songs = {})
	{
		// The scene item takes its own reference to the source, so this one can go at the end of
		// the function. The returned item belongs to the scene and must not be released by the
		// test.
		OBSSourceAutoRelease source = obs_source_create("velto_bgm_source", name, nullptr, nullptr);
		if (!songs.isEmpty()) {
			OBSDataArrayAutoRelease list = obs_data_array_create();
			for (const QString &song : songs) {
				OBSDataAutoRelease row = obs_data_create();
				obs_data_set_string(row, "title", song.toUtf8().constData());
				obs_data_set_string(row, "music", song.toUtf8().constData());
				obs_data_set_string(row, "duration_type", "0");
				obs_data_array_push_back(list, row);
			}
			OBSDataAutoRelease message = obs_data_create();
			obs_data_set_string(message, "method", "bgm_insert_playlist");
			obs_data_set_array(message, "play list", list);
			vto_source_set_private_data(source, message);
		}
		return obs_scene_add(into, source);
	}
	// Draining inside the condition keeps Qt's queued work moving while the wait polls; a plain
	// wait could starve the very change it waits for. Gives false after five seconds.
	bool waitCurrent(const QString &name)
	{
		return vto::test::waitUntil(
			[&] {
				drain();
				return view->CurrentSourceName() == name;
			},
			5s);
	}
	QWidget *page() const { return view->findChild<QStackedWidget *>("stackedWidget")->currentWidget(); }

	OBSSceneAutoRelease scene;
	OBSSceneAutoRelease other;
	VTOBackgroundMusicView *view = nullptr;
};

// Every message the dock sends to a music source, kept as JSON.
struct SentMessages {
	struct Message {
		std::string method;
		OBSDataAutoRelease data;
	};
	static inline std::vector<Message> sent;
	// A set set_private_data pointer here also marks the recorder as installed; remove() relies on
	// it.
	static inline vto_source_info_ext original{};

	static void record(void *data, obs_data_t *message)
	{
		// The JSON round trip makes an independent copy, so later changes to the caller's object
		// don't alter the record. The message then goes on to the real source, which behaves as
		// usual.
		OBSDataAutoRelease copy = obs_data_create_from_json(obs_data_get_json(message));
		sent.push_back({obs_data_get_string(message, "method"), std::move(copy)});
		original.set_private_data(data, message);
	}
	static void install()
	{
		original = *vto_get_source_info_ext("velto_bgm_source");
		vto_source_info_ext spying = original;
		spying.set_private_data = record;
		obs_source_info info{};
		info.id = "velto_bgm_source";
		register_vto_source_info(&info, &spying);
		sent.clear();
	}
	static void remove()
	{
		// Makes removal harmless without an install, as when a fixture's SetUp ended early and
		// TearDown still runs.
		if (!original.set_private_data)
			return;
		obs_source_info info{};
		info.id = "velto_bgm_source";
		register_vto_source_info(&info, &original);
		original = {};
		sent.clear();
	}
	// The pointers lead into the sent vector: the next recorded message or a clear() can
	// invalidate them, so use the result before either.
	static std::vector<const Message *> of(const char *method)
	{
		std::vector<const Message *> found;
		for (const Message &m : sent)
			if (m.method == method)
				found.push_back(&m);
		return found;
	}
};

// The media commands the dock gives, and optionally a state it is told.
struct MediaLog {
	static inline std::vector<std::string> calls;
	static inline std::vector<int64_t> seeks;
	// Below zero the real state is asked for; zero and above is returned as the state, so 0
	// already counts as forced.
	static inline int forcedState = -1;
	static inline bool forward = true;
	static inline vto::bgm::MediaCalls real;

	static void install(bool forwardCalls)
	{
		real = vto::bgm::MediaCalls();
		forward = forwardCalls;
		forcedState = -1;
		calls.clear();
		seeks.clear();
		vto::bgm::MediaCalls &m = vto::bgm::Media();
		// All recorder state is static, so these lambdas need no captures. Asking for the state
		// isn't logged; commands are, even when forward is false and the source doesn't get them.
		m.get_state = [](obs_source_t *s) {
			return forcedState >= 0 ? obs_media_state(forcedState) : real.get_state(s);
		};
		m.restart = [](obs_source_t *s) {
			calls.push_back("restart");
			if (forward)
				real.restart(s);
		};
		m.play_pause = [](obs_source_t *s, bool pause) {
			calls.push_back(pause ? "pause" : "play");
			if (forward)
				real.play_pause(s, pause);
		};
		m.next = [](obs_source_t *s) {
			calls.push_back("next");
			if (forward)
				real.next(s);
		};
		m.previous = [](obs_source_t *s) {
			calls.push_back("previous");
			if (forward)
				real.previous(s);
		};
		// Adds to both lists: a seek to 1500 puts "seek" in calls and 1500 in seeks, so the nth
		// "seek" belongs to the nth position.
		m.set_time = [](obs_source_t *s, int64_t ms) {
			calls.push_back("seek");
			seeks.push_back(ms);
			if (forward)
				real.set_time(s, ms);
		};
	}
	static void remove() { vto::bgm::Media() = vto::bgm::MediaCalls(); }
};

} // namespace bgm_dock_test
