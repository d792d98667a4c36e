// The mixer's mute-all master on playing media sources in a scene on the
// program output: mute-all and back, the button following single sources,
// the collection's "all_muted", groups, and sources made on other threads.

#include "mixer-fixture.hpp"

#include "audio-mixer/VTOAudioControl.h"
#include "frame-app.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTODockTitle.h>

#include <QAction>
#include <QToolButton>

#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace mixer_test {
namespace {

bool previousMuted(obs_source_t *source)
{
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	return obs_data_get_bool(priv, "previous_muted");
}

bool hasPreviousMuted(obs_source_t *source)
{
	OBSDataAutoRelease priv = obs_source_get_private_settings(source);
	return obs_data_has_user_value(priv, "previous_muted");
}

class MuteAllTest : public MixerFixture {
protected:
	void SetUp() override
	{
		MixerFixture::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		// The controller's dock title button, as the studio's start-up makes it.
		auto *dock = window->findChild<VTODock *>(QStringLiteral("mixerDock"));
		ASSERT_NE(dock, nullptr);
		auto *action = new QAction(dock);
		action->setObjectName(QStringLiteral("audioMasterControl"));
		dock->titleWidget()->setButtonActions({action});
		master = dock->titleWidget()->getButtons().front();
		listenToHostEvents();
	}
	void TearDown() override
	{
		a = nullptr;
		b = nullptr;
		stage = nullptr;
		MixerFixture::TearDown();
	}
	// Two playing tones in a scene on the program output.
	void playTwo()
	{
		// The window hears of each activation on a libobs thread and, with the
		// master on, mutes the source when its queued call arrives; one arriving
		// in the middle of a case mutes a source the case left unmuted. Once our
		// handler has seen both, disconnecting it waits out the emission, so the
		// window's calls are queued before the drain.
		{
			OBSSignal activated(obs_get_signal_handler(), "source_activate", onActivation, &activations);
			stage = makeScene("Stage");
			a = makeTone("A");
			b = makeTone("B");
			for (obs_source_t *s : {a.Get(), b.Get()})
				obs_scene_add(stage, s);
			obs_set_output_source(0, obs_scene_get_source(stage));
			ASSERT_TRUE(waitPlaying(a));
			ASSERT_TRUE(waitPlaying(b));
			ASSERT_TRUE(vto::test::waitUntil(
				[&] { return activations.count(a.Get()) && activations.count(b.Get()); }, 15s));
		}
		frame_test::drainQueuedCalls();
	}
	static void onActivation(void *data, calldata_t *params)
	{
		auto *seen = static_cast<std::set<obs_source_t *> *>(data);
		auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
		QMetaObject::invokeMethod(
			qApp, [seen, source] { seen->insert(source); }, Qt::QueuedConnection);
	}
	void settle() { frame_test::drainQueuedCalls(); }
	VTOAudioControl *control() { return VTOAudioControl::instance(); }
	bool buttonOn() const { return master->property("muteAllAudio").toBool(); }

	QToolButton *master = nullptr;
	// Main thread only.
	std::set<obs_source_t *> activations;
	OBSScene stage;
	OBSSource a, b;
};

TEST_F(MuteAllTest, MuteAllRemembersEachStateAndUnmuteAllGivesItBack)
{
	playTwo();
	ASSERT_FALSE(HasFatalFailure());
	const struct {
		bool aBefore, bBefore;
		bool aAfter, bAfter;
	} table[] = {
		{false, true, false, true},
		// All muted before: unmute-all unmutes all instead of restoring.
		{true, true, false, false},
		{false, false, false, false},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(testing::Message() << row.aBefore << row.bBefore);
		control()->setAllMuted(false);
		obs_source_set_muted(a, row.aBefore);
		obs_source_set_muted(b, row.bBefore);
		settle();

		control()->setAllMuted(true);
		settle();
		EXPECT_TRUE(obs_source_muted(a));
		EXPECT_TRUE(obs_source_muted(b));
		EXPECT_EQ(previousMuted(a), row.aBefore);
		EXPECT_EQ(previousMuted(b), row.bBefore);
		EXPECT_TRUE(control()->isAllMuted());

		control()->setAllMuted(false);
		settle();
		EXPECT_EQ(obs_source_muted(a), row.aAfter);
		EXPECT_EQ(obs_source_muted(b), row.bAfter);
		if (row.aBefore && row.bBefore) {
			EXPECT_FALSE(previousMuted(a));
			EXPECT_FALSE(previousMuted(b));
		}
	}
}

TEST_F(MuteAllTest, MutingTheLastUnmutedSourceByHandTurnsTheMasterOnAndUnmutingOneTurnsItOff)
{
	playTwo();
	ASSERT_FALSE(HasFatalFailure());
	obs_source_set_muted(a, true);
	settle();
	EXPECT_FALSE(buttonOn());
	EXPECT_FALSE(control()->isAllMuted());

	obs_source_set_muted(b, true);
	settle();
	EXPECT_TRUE(buttonOn());
	EXPECT_EQ(master->toolTip(), "Unmute all audio");
	ASSERT_GT(hostEvents.count(9), 0);
	EXPECT_EQ(hostEvents.last(9), QVariantList{true});

	// With the master on, a mute leaves "previous_muted" alone.
	const bool before = previousMuted(b);
	obs_source_set_muted(b, true);
	settle();
	EXPECT_EQ(previousMuted(b), before);

	obs_source_set_muted(a, false);
	settle();
	EXPECT_FALSE(buttonOn());
	EXPECT_EQ(master->toolTip(), "Mute all audio");
	EXPECT_EQ(hostEvents.last(9), QVariantList{false});
	EXPECT_FALSE(previousMuted(a));
}

// The check after a scene goes waits for the scenes removed with it, and
// still comes.
TEST_F(MuteAllTest, RemovingTheSceneOfTheLastUnmutedSourceTurnsTheMasterOn)
{
	stage = makeScene("Stage");
	OBSScene side = makeScene("Side");
	a = makeTone("A");
	b = makeTone("B");
	obs_scene_add(stage, a);
	obs_scene_add(side, b);
	obs_scene_add(stage, obs_scene_get_source(side));
	obs_set_output_source(0, obs_scene_get_source(stage));
	ASSERT_TRUE(waitPlaying(a));
	ASSERT_TRUE(waitPlaying(b));
	obs_source_set_muted(a, true);
	settle();
	ASSERT_FALSE(buttonOn()) << "B in the side scene is not muted";

	obs_source_remove(obs_scene_get_source(side));
	EXPECT_TRUE(vto::test::waitUntil([&] { return buttonOn(); }, 5s));
}

TEST_F(MuteAllTest, CollectionStateIsReadOrDerivedAndWritten)
{
	playTwo();
	ASSERT_FALSE(HasFatalFailure());
	const struct {
		const char *what;
		int stored; // -1: no "all_muted"
		bool aMuted, bMuted;
		bool expected;
	} table[] = {
		{"all muted, nothing stored", -1, true, true, true},
		{"one unmuted, nothing stored", -1, true, false, false},
		{"stored on", 1, false, false, true},
		{"stored off", 0, true, true, false},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.what);
		obs_source_set_muted(a, row.aMuted);
		obs_source_set_muted(b, row.bMuted);
		settle();
		OBSDataAutoRelease data = obs_data_create();
		if (row.stored >= 0)
			obs_data_set_bool(data, "all_muted", row.stored == 1);
		EXPECT_EQ(control()->loadAllMuted(data), row.stored >= 0);
		control()->applyAllMuted(data, row.stored >= 0);
		EXPECT_EQ(control()->isAllMuted(), row.expected);
		EXPECT_EQ(buttonOn(), row.expected);
		EXPECT_TRUE(obs_data_has_user_value(data, "all_muted"));
		EXPECT_EQ(obs_data_get_bool(data, "all_muted"), row.expected);
	}

	// No relevant source at all (hidden items do not count): off.
	obs_scene_enum_items(
		stage,
		[](obs_scene_t *, obs_sceneitem_t *item, void *) {
			obs_sceneitem_set_visible(item, false);
			return true;
		},
		nullptr);
	OBSDataAutoRelease empty = obs_data_create();
	control()->loadAllMuted(empty);
	control()->applyAllMuted(empty, false);
	EXPECT_FALSE(control()->isAllMuted());
	EXPECT_FALSE(obs_data_get_bool(empty, "all_muted"));
}

TEST_F(MuteAllTest, ItemsOfACollapsedGroupAreNotCounted)
{
	stage = makeScene("Stage");
	a = makeTone("A");
	b = makeTone("B");
	obs_scene_add(stage, a);
	obs_sceneitem_t *group = obs_scene_add_group2(stage, "Group", false);
	ASSERT_NE(group, nullptr);
	obs_sceneitem_t *inside = obs_scene_add(stage, b);
	obs_sceneitem_group_add_item(group, inside);
	obs_set_output_source(0, obs_scene_get_source(stage));
	ASSERT_TRUE(waitPlaying(a));
	ASSERT_TRUE(waitPlaying(b));
	obs_source_set_muted(a, true);
	settle();

	for (bool collapsed : {false, true}) {
		SCOPED_TRACE(collapsed ? "collapsed" : "open");
		OBSDataAutoRelease priv = obs_sceneitem_get_private_settings(group);
		obs_data_set_bool(priv, "collapsed", collapsed);
		const AudioMuteCount count = control()->countAudioSources(nullptr, nullptr);
		EXPECT_EQ(count.allMuted, collapsed) << "B inside is not muted";
		EXPECT_GT(count.count, 0);
	}
}

TEST_F(MuteAllTest, SourcesMadeOnWorkerThreadsWhileOnAreMutedAndUnmuteAllUnmutesThem)
{
	control()->setAllMuted(true);
	settle();
	std::vector<std::vector<OBSSource>> made(4);
	std::vector<std::thread> workers;
	for (int t = 0; t < 4; ++t) {
		workers.emplace_back([t, &made] {
			for (int i = 0; i < 5; ++i) {
				const std::string name = "worker " + std::to_string(t) + "." + std::to_string(i);
				OBSSourceAutoRelease source =
					obs_source_create("ffmpeg_source", name.c_str(), nullptr, nullptr);
				made[t].emplace_back(source.Get());
			}
		});
	}
	for (std::thread &worker : workers)
		worker.join();
	for (const auto &list : made)
		for (const OBSSource &source : list) {
			EXPECT_TRUE(obs_source_muted(source)) << obs_source_get_name(source);
			held.push_back(source);
		}
	settle();
	control()->setAllMuted(false);
	settle();
	for (const OBSSource &source : held)
		EXPECT_FALSE(obs_source_muted(source)) << obs_source_get_name(source);
}

TEST_F(MuteAllTest, PreviousMutedOfASourceMadeOnAWorkerIsWrittenOnTheUiThread)
{
	control()->setAllMuted(false);
	settle();
	OBSSource made;
	std::thread worker([&made] {
		OBSSourceAutoRelease source = obs_source_create("ffmpeg_source", "worker", nullptr, nullptr);
		obs_source_set_muted(source, true);
		made = source.Get();
	});
	worker.join();
	held.push_back(made);
	// libobs data has no lock: the worker must not have written it.
	EXPECT_FALSE(hasPreviousMuted(made));
	settle();
	EXPECT_TRUE(hasPreviousMuted(made));
}

} // namespace
} // namespace mixer_test
