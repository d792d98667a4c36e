// The background-music dock and the main window's glue, for real: the
// studio's music source in scenes of the engine, the main window's source
// list, its relays and its close path.

#include "bgm-dock-fixture.hpp"

namespace bgm_dock_test {

// Each added item lands on top, so "Upper" lies above "Lower". The choice is asked for explicitly
// after every change, which tests the rule itself rather than the events that trigger it.
TEST_F(BgmDock, ASelectedVisibleItemWinsElseTheFirstVisibleNeverAHiddenOne)
{
	obs_sceneitem_t *lower = addMusic(scene, "Lower", {"l1.mp3"});
	obs_sceneitem_t *upper = addMusic(scene, "Upper", {"u1.mp3", "u2.mp3"});
	drain();
	// Clears any selection left from adding the items, so the first step really starts with none.
	for (obs_sceneitem_t *item : {lower, upper})
		obs_sceneitem_select(item, false);

	struct Step {
		const char *name;
		std::function<void()> change;
		QString expected;
	};
	// The steps build on each other and can't be reordered. "Lower" stays selected from the second
	// step on: hiding it gives "Upper", hiding both gives no source, and showing it again makes it
	// win at once.
	const Step steps[] = {
		{"none selected: the top one", [] {}, "Upper"},
		{"the lower one selected", [&] { obs_sceneitem_select(lower, true); }, "Lower"},
		{"the selected one hidden", [&] { obs_sceneitem_set_visible(lower, false); }, "Upper"},
		{"the top one hidden as well", [&] { obs_sceneitem_set_visible(upper, false); }, ""},
		{"the lower one shown again", [&] { obs_sceneitem_set_visible(lower, true); }, "Lower"},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		step.change();
		drain();
		view->SelectCurrentSource();
		EXPECT_EQ(view->CurrentSourceName(), step.expected);
		EXPECT_EQ(page()->objectName(), step.expected.isEmpty() ? "noSourcePage" : "playListPage");
	}
	// Returns to the unselected case with both items visible, where the top one wins; its two
	// songs show that the list was loaded along with the name.
	obs_sceneitem_set_visible(upper, true);
	obs_sceneitem_select(lower, false);
	view->SelectCurrentSource();
	ASSERT_EQ(view->CurrentSourceName(), "Upper");
	EXPECT_EQ(view->PlayList()->Count(), 2) << "its play list is loaded";
}

// Items are added from the bottom up: Bottom, the group, Top. Inside the group Nested is added
// after GroupLow and so lies above it. Read from the top with groups opened in place, that gives
// Top, NestedOnly, GroupLow, Bottom.
TEST_F(BgmDock, GroupMembersCountAtTheirGroupsPlaceAndVerticalItemsNot)
{
	addMusic(scene, "Bottom");
	obs_sceneitem_t *group = obs_scene_add_group2(scene, "Group", true);
	addMusic(obs_group_from_source(obs_sceneitem_get_source(group)), "GroupLow");
	obs_sceneitem_t *nested =
		obs_scene_add_group2(obs_group_from_source(obs_sceneitem_get_source(group)), "Nested", false);
	addMusic(obs_group_from_source(obs_sceneitem_get_source(nested)), "NestedOnly");
	addMusic(scene, "Top");
	OBSSourceAutoRelease verticalSource = obs_source_create("velto_bgm_source", "Vertical", nullptr, nullptr);
	obs_sceneitem_t *vertical = vto_vertical_scene_add(scene, verticalSource);
	drain();

	QStringList names;
	for (const auto &[name, item] : studio().GetCurrentSceneBgmSources())
		names.append(name);
	// The comparison is exact, so it also shows that the vertical item is left out.
	EXPECT_EQ(names, (QStringList{"Top", "NestedOnly", "GroupLow", "Bottom"}));

	ASSERT_NE(vertical, nullptr);
	EXPECT_TRUE(vto_is_vertical_sceneitem(vertical));
	// Even selected, and with the window told so, the vertical item must not reach the dock.
	obs_sceneitem_select(vertical, true);
	studio().SetBgmItemSelected(vertical, true);
	drain();
	EXPECT_NE(view->CurrentSourceName(), "Vertical");
}

TEST_F(BgmDock, SceneSwitchesChooseAgain)
{
	addMusic(scene, "MainMusic");
	other = obs_scene_create("Other");
	addMusic(other, "OtherMusic");
	drain();
	view->SelectCurrentSource();
	ASSERT_EQ(view->CurrentSourceName(), "MainMusic");
	// Nothing asks the dock to choose here: the switch alone has to bring the new scene's music,
	// and it may do so later, hence the waits.
	studio().SetCurrentScene(OBSSource(obs_scene_get_source(other)), true);
	EXPECT_TRUE(waitCurrent("OtherMusic"));
	studio().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
	EXPECT_TRUE(waitCurrent("MainMusic"));
}

TEST_F(BgmDock, OnlyTheSceneEventsMakeTheDockChooseAgain)
{
	obs_sceneitem_t *item = addMusic(scene, "Music");
	drain();
	struct Case {
		obs_frontend_event event;
		bool chooses;
	};
	const Case cases[] = {
		{OBS_FRONTEND_EVENT_SCENE_CHANGED, true},
		{OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED, true},
		{OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED, true},
		{OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED, true},
		{OBS_FRONTEND_EVENT_STREAMING_STARTED, false},
		{OBS_FRONTEND_EVENT_RECORDING_STOPPED, false},
	};
	ASSERT_NE(studio().getApi(), nullptr);
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.event));
		// Forgets its source without choosing again.
		view->RemoveSource("Music", reinterpret_cast<qulonglong>(item));
		// Without this empty start, the cases that expect no choice could not be told from a dock
		// that had kept its source.
		ASSERT_EQ(view->CurrentSourceName(), "");
		// The event is sent without any change behind it. "Music" is still in the scene, so a dock
		// that chooses again must find it.
		studio().getApi()->dispatchEvent(c.event);
		drain();
		EXPECT_EQ(view->CurrentSourceName(), c.chooses ? "Music" : "");
	}
}

TEST_F(BgmDock, AnAddedItemBecomesCurrentAndARemovedOneGivesWay)
{
	addMusic(scene, "First", {"f.mp3"});
	drain();
	view->SelectCurrentSource();
	ASSERT_EQ(view->CurrentSourceName(), "First");

	// The songs are given to the source before it joins the scene, so the list is complete by the
	// time the dock turns to it.
	obs_sceneitem_t *added = addMusic(scene, "Added", {"a1.mp3", "a2.mp3", "a3.mp3"});
	ASSERT_TRUE(waitCurrent("Added"));
	EXPECT_EQ(view->PlayList()->Count(), 3);
	OBSSourceAutoRelease addedSource = obs_get_source_by_name("Added");
	OBSDataAutoRelease stored = obs_source_get_private_settings(addedSource);
	EXPECT_TRUE(obs_data_get_bool(stored, "is_loop")) << "a new source loops its list";

	// The address is kept as a number before the item goes. From then on it may be compared but
	// not dereferenced.
	const qulonglong oldValue = reinterpret_cast<qulonglong>(added);
	obs_sceneitem_remove(added);
	ASSERT_TRUE(waitCurrent("First"));
	EXPECT_EQ(view->PlayList()->Count(), 1);

	// The removed item's value is only compared: it finds nothing, in this scene or any.
	OBSSceneItemAutoRelease found = vto_get_sceneitem_by_pointer_address(scene, oldValue);
	EXPECT_EQ(found.Get(), nullptr);
	OBSSceneItemAutoRelease anywhere = vto_get_sceneitem_by_pointer_address(oldValue);
	EXPECT_EQ(anywhere.Get(), nullptr);
	// Late calls that still carry the removed item's value must leave the dock on "First", both
	// when selecting and when adding.
	view->SetSourceSelect("Added", oldValue, true);
	EXPECT_EQ(view->CurrentSourceName(), "First");
	view->AddSourceAndRefresh("Added", oldValue);
	EXPECT_EQ(view->CurrentSourceName(), "First");
}

TEST_F(BgmDock, TheTopMostSelectedMusicItemIsTheDocks)
{
	obs_sceneitem_t *lower = addMusic(scene, "Lower");
	obs_sceneitem_t *upper = addMusic(scene, "Upper");
	drain();
	obs_sceneitem_select(upper, true);
	obs_sceneitem_select(lower, true);
	// The window is told about "Lower" last, yet "Upper" is expected: position in the scene
	// decides between selected items, not the latest selection.
	studio().SetBgmItemSelected(lower, true);
	ASSERT_TRUE(waitCurrent("Upper"));
	obs_sceneitem_select(upper, false);
	studio().SetBgmItemSelected(upper, false);
	EXPECT_TRUE(waitCurrent("Lower"));
}

TEST_F(BgmDock, ARemovedGroupTakesEachOfItsMembers)
{
	addMusic(scene, "Outside", {"o.mp3"});
	obs_sceneitem_t *group = obs_scene_add_group2(scene, "Group", true);
	obs_scene_t *groupScene = obs_group_from_source(obs_sceneitem_get_source(group));
	obs_sceneitem_t *first = addMusic(groupScene, "MemberA", {"a.mp3"});
	addMusic(groupScene, "MemberB", {"b.mp3"});
	drain();
	// Members of a folded group are no rows of the source list: the dock is pointed at one.
	view->SetSourceSelect("MemberA", reinterpret_cast<qulonglong>(first), true);
	ASSERT_EQ(view->CurrentSourceName(), "MemberA");
	// One removal takes both members. The dock must not move from MemberA to MemberB, which goes
	// as well, but out to "Outside"; since each of them has one song, the name is what tells them
	// apart.
	obs_sceneitem_remove(group);
	ASSERT_TRUE(waitCurrent("Outside"));
	EXPECT_EQ(view->PlayList()->Count(), 1);
}

TEST_F(BgmDock, ItemsAreFoundByTheirValueInTheirSceneOrAnyScene)
{
	other = obs_scene_create("Other");
	obs_sceneitem_t *item = addMusic(other, "Elsewhere");
	const qulonglong value = reinterpret_cast<qulonglong>(item);
	// With a scene given, the search stays within that scene; the overload without one looks
	// through all of them. Each result is held in an auto-releasing reference.
	OBSSceneItemAutoRelease inCurrent = vto_get_sceneitem_by_pointer_address(scene, value);
	EXPECT_EQ(inCurrent.Get(), nullptr) << "another scene's item is not the current scene's";
	OBSSceneItemAutoRelease inOther = vto_get_sceneitem_by_pointer_address(other, value);
	EXPECT_EQ(inOther.Get(), item);
	OBSSceneItemAutoRelease anywhere = vto_get_sceneitem_by_pointer_address(value);
	EXPECT_EQ(anywhere.Get(), item);
	// The item exists, but not in the current scene, so the dock takes no source.
	view->SetSourceSelect("Elsewhere", value, true);
	EXPECT_EQ(view->CurrentSourceName(), "");
}

TEST_F(BgmDock, AnEditReloadsTheOpenPropertiesOfThatSourceOnly)
{
	obs_sceneitem_t *item = addMusic(scene, "Music", {"a.mp3"});
	drain();
	studio().CreatePropertiesWindow(obs_sceneitem_get_source(item));
	auto *properties = qobject_cast<OBSBasicProperties *>(studio().getPropertiesWindow());
	ASSERT_NE(properties, nullptr);
	ASSERT_NE(properties->View(), nullptr);
	drain();
	// A QPointer turns null when its widget is destroyed, so a reload shows either as null or as a
	// different widget. That holds even if the new widget gets the old address.
	QPointer<QWidget> shown = properties->View()->widget();
	ASSERT_FALSE(shown.isNull());
	emit view->RefreshSourceProperty("Another", true);
	drain();
	EXPECT_EQ(properties->View()->widget(), shown.data()) << "another source's edit reloads nothing";
	emit view->RefreshSourceProperty("Music", true);
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			drain();
			return shown.isNull() || properties->View()->widget() != shown.data();
		},
		5s));
	properties->close();
	drain();
}

TEST_F(BgmDock, TheSideBarButtonAndRequestsShowAndHideTheDock)
{
	// Starts from a known hidden state, because the button toggles: the first click shows the
	// dock, the second hides it.
	studio().SetBgmViewVisible(false);
	ASSERT_FALSE(view->isVisible());
	studio().OnBgmClicked();
	EXPECT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 5s));
	studio().OnBgmClicked();
	EXPECT_FALSE(view->isVisible());
	vto_set_bgm_visible(true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 5s));
	vto_set_bgm_visible(false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !view->isVisible(); }, 5s));
}

TEST_F(BgmDock, ClosingTheStudioStopsEverySongWhileTheSourcesStillExist)
{
	// The tone lasts 20 seconds, which leaves time to get both sources playing and reach the close
	// before the song runs out.
	const QString song = QDir(vto::test::makeTempDir("songs")).filePath("long.mp3");
	ASSERT_EQ(vto::test::runProcess("ffmpeg",
					{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
					 "-c:a", "libmp3lame", song},
					30s)
			  .exitCode,
		  0);
	obs_sceneitem_t *item = addMusic(scene, "Playing", {song});
	// The dock has one current source at a time, so two playing sources show that the close
	// reaches beyond it.
	obs_sceneitem_t *idle = addMusic(scene, "NotInTheDock", {song});
	drain();
	for (obs_sceneitem_t *music : {item, idle}) {
		obs_source_t *source = obs_sceneitem_get_source(music);
		obs_source_media_play_pause(source, false);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING; }, 10s));
	}

	// The close step is called directly, without destroying the window, so the sources can still
	// be asked for their state afterwards.
	studio().OnCloseAccepted();
	for (obs_sceneitem_t *music : {item, idle}) {
		obs_source_t *source = obs_sceneitem_get_source(music);
		SCOPED_TRACE(obs_source_get_name(source));
		EXPECT_EQ(obs_source_media_get_state(source), OBS_MEDIA_STATE_STOPPED);
		// The request object works both ways: "method" names the question and the source writes
		// its answer into the same object. After the close no current song may be reported.
		OBSDataAutoRelease request = obs_data_create();
		obs_data_set_string(request, "method", "get_current_url");
		vto_source_get_private_data(source, request);
		EXPECT_STREQ(obs_data_get_string(request, "music"), "");
	}
}

} // namespace bgm_dock_test
