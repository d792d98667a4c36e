// Scene-collection files in a started main window: adding a clean one (also
// from a plug-in), duplicating the loaded one and another one, a copy that
// fails, selecting by name, the name dialog, import and export, and the
// preview drawn once per frame after an add.

#include "collection-files/collection-files-fixture.hpp"

namespace startup_test {
namespace {

TEST_F(CollectionFilesTest, ANewNameThroughTheFrontendApiMakesACurrentCollectionOfOneScene)
{
	startWithAB();
	OBSBasic *main = window();
	enablePasteActions();

	// Runs on the main thread and returns when the switch is complete, so the checks below need no
	// waiting.
	EXPECT_TRUE(plugin->add("Fresh Start"));

	// The setting keeps the name as typed, while the file key has an underscore for the space.
	EXPECT_EQ(configured("SceneCollection"), "Fresh Start");
	EXPECT_EQ(configured("SceneCollectionFile"), "Fresh_Start");
	EXPECT_EQ(plugin->current(), "Fresh Start");
	EXPECT_EQ(cfTestSceneCount(), 1);
	EXPECT_FALSE(cfTestSourceExists("Red")) << "the old collection's sources are gone";
	const nlohmann::json written = cfTestReadJson(pathOf("Fresh_Start"));
	// Read from disk without a save by the test: adding writes the new file by itself.
	ASSERT_TRUE(written.is_object()) << "the new collection was saved to its own file";
	EXPECT_EQ(written.value("name", ""), "Fresh Start");
	// The old sources are gone from memory by now, so a late save under the old path would have
	// emptied A.json.
	EXPECT_TRUE(cfTestReadJson(pathOf("A")).dump().find("Red") != std::string::npos)
		<< "the collection left keeps its content";

	EXPECT_TRUE(listedNames().contains("Fresh Start"));
	EXPECT_TRUE(popupNames().contains("Fresh Start"));
	EXPECT_EQ(main->GetSceneCollectionPathByName("Fresh Start"), pathOf("Fresh_Start"));
	EXPECT_EQ(markedCurrent(), "Fresh Start");
	EXPECT_EQ(popupCurrent(), "Fresh Start");
	EXPECT_EQ(main->SceneCollectionTitleButton()->text(), "Fresh Start");
	EXPECT_TRUE(main->windowTitle().contains("Fresh Start")) << main->windowTitle().toStdString();
	EXPECT_FALSE(anyPasteEnabled());
	EXPECT_EQ(plugin->collectionEvents(), k_cf_added_events);

	// The same name again changes nothing.
	const QStringList before = listedNames();
	plugin->listen();
	// Refused because the name is listed. Had only the file been checked, the next free key,
	// Fresh_Start2, would have been used; the last check of this test looks for that file.
	EXPECT_FALSE(plugin->add("Fresh Start"));
	EXPECT_EQ(listedNames(), before);
	EXPECT_EQ(configured("SceneCollectionFile"), "Fresh_Start");
	EXPECT_TRUE(plugin->collectionEvents().empty());
	EXPECT_FALSE(QFile::exists(pathOf("Fresh_Start2")));
}

TEST_F(CollectionFilesTest, APluginThreadAddsThroughTheMainThreadAndWaitsForTheResult)
{
	startWithAB();
	plugin->addFromThread("From Thread");
	// The thread's call is carried out by this main thread. Joining the thread here would leave
	// each waiting for the other, so the result is polled until it is no longer -1.
	ASSERT_TRUE(vto::test::waitUntil([&] { return plugin->threadResult() >= 0; }, 20s));
	EXPECT_EQ(plugin->threadResult(), 1);
	EXPECT_EQ(configured("SceneCollection"), "From Thread");
	EXPECT_TRUE(listedNames().contains("From Thread"));

	plugin->addFromThread("A");
	// The plug-in joins the finished thread and sets the result back to -1 before starting the
	// next one, so the 1 from the first call cannot be taken for this answer.
	ASSERT_TRUE(vto::test::waitUntil([&] { return plugin->threadResult() >= 0; }, 20s));
	EXPECT_EQ(plugin->threadResult(), 0) << "a listed name is refused";
}

TEST_F(CollectionFilesTest, DuplicatingTheLoadedCollectionMovesItToTheCopyWithNewSourceIds)
{
	startWithAB();
	OBSBasic *main = window();
	{
		// A change only the save before the copy can keep in the old file.
		OBSSourceAutoRelease red = obs_get_source_by_name("Red");
		obs_source_set_name(red, "Red kept");
	}
	main->SaveProjectImmediately();
	// The fixture writes its files without uuids. They first reach A.json with the save above, so
	// reading earlier would give empty strings.
	const std::map<std::string, std::string> oldIds = cfTestUuids(cfTestReadJson(pathOf("A")));
	// Empty old ids would make the comparison with the new ones meaningless.
	ASSERT_FALSE(oldIds.at("Red kept").empty());
	enablePasteActions();

	NameAnswers answers({QString("A copy")});
	main->on_actionDupSceneCollection_triggered("A", pathOf("A"));

	ASSERT_EQ(answers.titles.size(), 1u);
	EXPECT_EQ(answers.titles[0], "Duplicate Scene Collection");
	EXPECT_EQ(answers.proposals[0], "A") << "the dialog proposes the source's name";
	EXPECT_EQ(configured("SceneCollection"), "A copy");
	EXPECT_EQ(configured("SceneCollectionFile"), "A_copy");

	const nlohmann::json old = cfTestReadJson(pathOf("A"));
	const nlohmann::json copy = cfTestReadJson(pathOf("A_copy"));
	ASSERT_TRUE(copy.is_object());
	EXPECT_EQ(old.value("name", ""), "A");
	EXPECT_EQ(copy.value("name", ""), "A copy");
	// The copy gets the new ids; writing them into A.json as well would change the collection that
	// was left.
	EXPECT_EQ(cfTestUuids(old), oldIds) << "the old file holds what was saved before the copy";
	const std::map<std::string, std::string> newIds = cfTestUuids(copy);
	// Equal sizes, together with finding every old name in the loop, mean that the copy has
	// neither lost nor gained a source.
	ASSERT_EQ(newIds.size(), oldIds.size());
	for (const auto &[name, uuid] : oldIds) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(newIds.count(name)) << "the copy holds the same sources";
		EXPECT_FALSE(newIds.at(name).empty());
		EXPECT_NE(newIds.at(name), uuid);
	}
	EXPECT_TRUE(cfTestSourceExists("Red kept"));
	EXPECT_EQ(markedCurrent(), "A copy");
	EXPECT_EQ(popupCurrent(), "A copy");
	EXPECT_EQ(main->SceneCollectionTitleButton()->text(), "A copy");
	// Counted in the scene list's own data and not in libobs, so it covers the order that was
	// loaded.
	EXPECT_EQ(VTOSceneDataManager::instance()->getSceneCount(), 1) << "the scene order came along";
	EXPECT_FALSE(anyPasteEnabled());
	EXPECT_EQ(plugin->collectionEvents(), k_cf_added_events);
}

// The mixer's order is kept by uuid: a copy that renews the uuids keeps the
// order the user dragged, under the new ones, live and in the copy's file.
TEST_F(CollectionFilesTest, DuplicatingTheLoadedCollectionKeepsItsMixerOrder)
{
	// The uuids are fixed here because the mixer order has to refer to the sources before the
	// program has loaded them.
	const char *scene = "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e30";
	const char *zed = "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e31";
	const char *amber = "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e32";
	const QJsonObject item1{{"name", "Zed"}, {"id", 1}, {"visible", true}};
	const QJsonObject item2{{"name", "Amber"}, {"id", 2}, {"visible", true}};
	const QJsonArray sources{
		QJsonObject{{"id", "scene"},
			    {"name", "Stage"},
			    {"uuid", scene},
			    {"settings", QJsonObject{{"id_counter", 2}, {"items", QJsonArray{item1, item2}}}}},
		QJsonObject{{"id", "color_source"}, {"name", "Zed"}, {"uuid", zed}},
		QJsonObject{{"id", "color_source"}, {"name", "Amber"}, {"uuid", amber}}};
	// Not the order by name: the user's.
	const QJsonArray order{QJsonObject{{"source_uuid", zed}, {"source_name", "Zed"}},
			       QJsonObject{{"source_uuid", amber}, {"source_name", "Amber"}}};
	// mixer_order holds one entry per scene, keyed by the scene's uuid, and its items name sources
	// by uuid. Both levels must be translated when the copy renews the ids.
	const QJsonObject root{{"name", "A"},
			       {"current_scene", "Stage"},
			       {"scene_order", QJsonArray{QJsonObject{{"name", "Stage"}}}},
			       {"sources", sources},
			       {"mixer_order", QJsonArray{QJsonObject{{"scene_uuid", scene}, {"order", order}}}}};
	startWith({{"A", QJsonDocument(root).toJson()}}, "A");
	OBSBasic *main = window();
	// Makes sure the order was loaded under the old uuid; otherwise its absence after the copy
	// would prove nothing.
	ASSERT_TRUE(main->MixerOrder().hasOrder(scene));

	NameAnswers answers({QString("A copy")});
	main->on_actionDupSceneCollection_triggered("A", pathOf("A"));
	ASSERT_EQ(configured("SceneCollectionFile"), "A_copy");

	const nlohmann::json copy = cfTestReadJson(pathOf("A_copy"));
	const std::map<std::string, std::string> ids = cfTestUuids(copy);
	// With the uuid unchanged, the order would survive without any translation and the rest of the
	// test would be empty.
	ASSERT_NE(ids.at("Stage"), scene);
	// Zed stays before Amber. An order rebuilt by name would put Amber first and fail here.
	const std::vector<MixerOrderItem> expected{{"Zed", ids.at("Zed")}, {"Amber", ids.at("Amber")}};
	EXPECT_EQ(main->MixerOrder().order(ids.at("Stage")), expected);
	// The order has to move to the new uuid; an entry left under the old one would belong to no
	// scene of the copy.
	EXPECT_FALSE(main->MixerOrder().hasOrder(scene));
	ASSERT_TRUE(copy.contains("mixer_order"));
	bool found = false;
	// Entries of other scenes are passed over, but none may carry the old uuid. `found` is needed
	// because a loop over an empty array would pass without checking anything.
	for (const auto &entry : copy["mixer_order"]) {
		EXPECT_NE(entry.value("scene_uuid", ""), scene);
		if (entry.value("scene_uuid", "") != ids.at("Stage"))
			continue;
		found = true;
		// `copy` is const, and indexing a const JSON array past its end is undefined, so the size
		// is asserted first.
		ASSERT_EQ(entry["order"].size(), 2u);
		EXPECT_EQ(entry["order"][0].value("source_uuid", ""), ids.at("Zed"));
		EXPECT_EQ(entry["order"][1].value("source_uuid", ""), ids.at("Amber"));
	}
	EXPECT_TRUE(found) << copy["mixer_order"].dump();
}

TEST_F(CollectionFilesTest, DuplicatingAnotherCollectionCopiesItsFileAndKeepsTheLoadedOne)
{
	startWithAB();
	OBSBasic *main = window();
	// Puts the loaded collection's ids into A.json, so that the change can be read from the file
	// afterwards.
	main->SaveProjectImmediately();
	const std::map<std::string, std::string> loadedIds = cfTestUuids(cfTestReadJson(pathOf("A")));
	ASSERT_FALSE(loadedIds.at("Red").empty());
	enablePasteActions();

	NameAnswers answers({QString("B two")});
	main->on_actionDupSceneCollection_triggered("B", pathOf("B"));

	// B was never loaded, so its file is still as the fixture wrote it, without uuids. The copy
	// must be equal once the name is replaced; parsed documents are compared, so layout and key
	// order do not matter.
	nlohmann::json expected = cfTestReadJson(pathOf("B"));
	expected["name"] = "B two";
	const nlohmann::json copy = cfTestReadJson(pathOf("B_two"));
	EXPECT_EQ(copy, expected) << "the file is the source's, under the new name";
	EXPECT_EQ(configured("SceneCollection"), "A");
	EXPECT_EQ(configured("SceneCollectionFile"), "A");
	EXPECT_TRUE(cfTestSourceExists("Red"));
	EXPECT_FALSE(cfTestSourceExists("Blue"));
	// Duplicating B renews the ids of the loaded A as well. Whoever keeps a uuid across this call
	// has to look it up again.
	EXPECT_NE(cfTestUuids(cfTestReadJson(pathOf("A"))).at("Red"), loadedIds.at("Red"))
		<< "the loaded collection's sources got new ids too, and it was saved again";
	EXPECT_TRUE(listedNames().contains("B two"));
	EXPECT_TRUE(popupNames().contains("B two"));
	EXPECT_EQ(markedCurrent(), "A");
	EXPECT_EQ(main->SceneCollectionTitleButton()->text(), "A");
	EXPECT_FALSE(anyPasteEnabled());
	// The full sequence is sent although A stays current, so a listener cannot conclude from it
	// that the current collection is another one.
	EXPECT_EQ(plugin->collectionEvents(), k_cf_added_events);
}

TEST_F(CollectionFilesTest, ACopyThatCannotBeMadeListsNothingAndTellsTheUser)
{
	startWithAB();
	OBSBasic *main = window();
	// Not there at all, and there but not a collection file libobs can read.
	QFile broken(pathOf("Broken"));
	ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
	broken.write("{ not json");
	// Closing flushes the text to disk before the copy reads it.
	broken.close();

	// Neither name is listed; AddSceneCollection() is called directly with them, so the failure
	// comes from the file and not from a lookup in the list.
	const struct {
		const char *name;
		const char *copyName;
		const char *copyFile;
	} cases[] = {{"Gone", "Gone copy", "Gone_copy"}, {"Broken", "Broken copy", "Broken_copy"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const QStringList before = listedNames();
		const size_t warned = warnings();
		plugin->listen();

		// Renewed in every round, so each copy gets exactly one answer.
		NameAnswers answers({QString(c.copyName)});
		// The name dialog comes before the copy attempt, so an answer is needed even for a source
		// that does not exist.
		EXPECT_FALSE(main->AddSceneCollection(false, main, c.name, c.name, c.name));

		EXPECT_EQ(listedNames(), before);
		// Only the sizes are compared, so the popup may show the names in an order of its own.
		EXPECT_EQ(popupNames().size(), before.size());
		EXPECT_FALSE(QFile::exists(pathOf(c.copyFile)));
		EXPECT_EQ(configured("SceneCollection"), "A");
		EXPECT_EQ(markedCurrent(), "A");
		ASSERT_EQ(warnings(), warned + 1);
		EXPECT_TRUE(alerts.back().message.contains(c.name)) << alerts.back().message.toStdString();
		EXPECT_TRUE(logContains(std::string("CopyCollection: Failed to copy file ") + c.name + ".json to " +
					c.copyFile + ".json"));
		// CHANGING has already gone out when the copy fails. CHANGED must still follow, or a
		// listener would go on waiting for the end of the change.
		const std::vector<int> closed = {OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
						 OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED};
		EXPECT_EQ(plugin->collectionEvents(), closed) << "no list change, and the change announced ends";
	}
	EXPECT_TRUE(cfTestSourceExists("Red"));
}

TEST_F(CollectionFilesTest, ANewCollectionDrawsThePreviewOncePerFrame)
{
	// A null profile keeps the default video settings instead of the small, slow canvas, as this
	// test counts drawn frames.
	startWithAB(nullptr);
	OBSBasic *main = window();
	auto *preview = main->findChild<OBSQTDisplay *>(QStringLiteral("preview"));
	ASSERT_NE(preview, nullptr);
	// The display is created some time after the window, so wait for it and for a first drawn
	// frame before measuring.
	ASSERT_TRUE(vto::test::waitUntil([&] { return preview->GetDisplay() && main->PreviewFramesDrawn() > 0; }, 15s));
	obs_display_t *display = preview->GetDisplay();

	ASSERT_TRUE(plugin->add("Drawn"));
	// The counter below is attached to this display. If the add had replaced it, the two counts
	// would no longer describe the same frames.
	ASSERT_EQ(preview->GetDisplay(), display);

	// Called once per frame of the display, next to the preview's own.
	std::atomic<uint64_t> frames = 0;
	// Atomic because libobs calls draw callbacks on its graphics thread while this thread reads
	// the count.
	auto count = [](void *param, uint32_t, uint32_t) { ++*static_cast<std::atomic<uint64_t> *>(param); };
	obs_display_add_draw_callback(display, count, &frames);
	const uint64_t previewBefore = main->PreviewFramesDrawn();
	const uint64_t framesBefore = frames;
	// Thirty frames make a second draw obvious: the preview would count about 60 against 30, far
	// outside the tolerance of 2.
	ASSERT_TRUE(vto::test::waitUntil([&] { return frames >= framesBefore + 30; }, 10s));
	const uint64_t framesAfter = frames;
	const uint64_t previewAfter = main->PreviewFramesDrawn();
	// Has to happen before `frames` goes out of scope. Callback and parameter are the same pair as
	// when adding, which is how libobs finds the entry.
	obs_display_remove_draw_callback(display, count, &frames);
	// Reads of the two counters may fall into different frames.
	EXPECT_NEAR(double(previewAfter - previewBefore), double(framesAfter - framesBefore), 2.0);
}

TEST_F(CollectionFilesTest, TheNameDialogAsksAgainUntilANameIsUsable)
{
	startWithAB();
	OBSBasic *main = window();
	const size_t warned = warnings();

	std::string name;
	std::string file;
	{
		// Spaces alone are no valid name, "B" is listed already, and the third is cleaned to "My
		// Scene" with the key My_Scene. Three dialogs therefore leave two warnings.
		NameAnswers answers({QString("   "), QString("B"), QString("  My   Scene  ")});
		EXPECT_TRUE(main->askSceneCollectionName(main, name, file, OBSBasic::SceneCollectionNameKind::Add,
							 "proposal"));
		EXPECT_EQ(name, "My Scene");
		EXPECT_EQ(file, "My_Scene");
		ASSERT_EQ(answers.titles.size(), 3u);
		for (size_t i = 0; i < answers.titles.size(); ++i) {
			EXPECT_EQ(answers.titles[i], "Add Scene Collection");
			// Every round proposes the same text again and not the answer just refused.
			EXPECT_EQ(answers.proposals[i], "proposal");
			EXPECT_EQ(answers.maxLengths[i], 100);
		}
		// Asserted so that the index size() - 2 below cannot wrap around.
		ASSERT_EQ(warnings(), warned + 2);
		EXPECT_EQ(alerts[alerts.size() - 2].message, "Please enter a valid name.");
		EXPECT_EQ(alerts.back().message, "The name is already in use.");
	}

	// A file of that name is taken: the next free one.
	QFile taken(pathOf("My_Scene"));
	// Opening for writing creates an empty file, which is enough to take the name.
	ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
	taken.close();
	{
		NameAnswers again({QString("My Scene")});
		// The first call only asked and created nothing, so the name "My Scene" is still free.
		// Only its file is taken, and the key becomes My_Scene2.
		EXPECT_TRUE(
			main->askSceneCollectionName(main, name, file, OBSBasic::SceneCollectionNameKind::Rename, ""));
		EXPECT_EQ(file, "My_Scene2");
		ASSERT_EQ(again.titles.size(), 1u);
		EXPECT_EQ(again.titles[0], "Rename Scene Collection");
	}

	// Cancelled: no add, nothing saved.
	const int saves = main->CollectionWriteCount();
	plugin->listen();
	// nullopt makes the timer reject the dialog.
	NameAnswers cancel({std::nullopt});
	// The menu's entry, as the user picks it.
	main->findChild<QAction *>("actionNewSceneCollection")->trigger();
	EXPECT_EQ(cancel.titles.size(), 1u);
	EXPECT_EQ(main->CollectionWriteCount(), saves);
	EXPECT_TRUE(plugin->collectionEvents().empty());
	EXPECT_EQ(configured("SceneCollection"), "A");
}

TEST_F(CollectionFilesTest, ADuplicateWithoutNameOrPathAsksNothing)
{
	startWithAB();
	OBSBasic *main = window();
	const QStringList before = listedNames();
	// Should a dialog open by mistake, it is answered and leaves a title behind, and the test
	// fails instead of hanging.
	NameAnswers answers({QString("Never")});
	main->on_actionDupSceneCollection_triggered("A", "");
	main->on_actionDupSceneCollection_triggered("", pathOf("A"));
	// Gives anything queued by the two calls a chance to run before the checks.
	QCoreApplication::processEvents();
	EXPECT_TRUE(answers.titles.empty());
	EXPECT_EQ(listedNames(), before);
	EXPECT_TRUE(plugin->collectionEvents().empty());
}

TEST_F(CollectionFilesTest, APluginSelectsACollectionByItsName)
{
	startWithAB();
	plugin->setCurrent("B");
	// The plug-in's call returns no result, so the test waits for the setting to show the switch.
	ASSERT_TRUE(vto::test::waitUntil([&] { return configured("SceneCollection") == "B"; }, 10s));
	EXPECT_TRUE(cfTestSourceExists("Blue"));
	EXPECT_FALSE(cfTestSourceExists("Red"));
	EXPECT_EQ(markedCurrent(), "B");

	// Names are compared as they are; an unknown one changes nothing.
	plugin->listen();
	// "b" differs from the listed "B" only in case, so a comparison that ignored case would find
	// it.
	for (const char *name : {"b", "Nothing", ""})
		plugin->setCurrent(name);
	// A second round also delivers what the first one may have posted.
	QCoreApplication::processEvents();
	QCoreApplication::processEvents();
	EXPECT_EQ(configured("SceneCollection"), "B");
	EXPECT_TRUE(plugin->collectionEvents().empty());
}

// A collection of two colour scenes, "Edit <name>" current; `program` names
// its program scene, or none when null.
QByteArray two_scene_collection(const char *name, const char *program)
{
	// For "C" this makes the scenes "Edit C" and "Live C", each showing its own source, "Edit C
	// fill" and "Live C fill". The names tell which scene ended up where.
	QJsonArray sources;
	for (const char *part : {"Edit", "Live"}) {
		const QString scene = QString("%1 %2").arg(part, name);
		const QString fill = scene + " fill";
		sources.append(QJsonObject{
			{"id", "scene"},
			{"versioned_id", "scene"},
			{"name", scene},
			{"settings", QJsonObject{{"id_counter", 1},
						 {"items", QJsonArray{QJsonObject{
								   {"name", fill}, {"id", 1}, {"visible", true}}}}}}});
		sources.append(
			QJsonObject{{"id", "color_source"}, {"versioned_id", "color_source_v3"}, {"name", fill}});
	}
	QJsonObject root{{"name", name},
			 {"current_scene", QString("Edit %1").arg(name)},
			 {"scene_order", QJsonArray{QJsonObject{{"name", QString("Edit %1").arg(name)}},
						    QJsonObject{{"name", QString("Live %1").arg(name)}}}},
			 {"sources", sources}};
	// Without a program scene the key is left out entirely, so the load has to choose one by
	// itself.
	if (program)
		root.insert("current_program_scene", program);
	return QJsonDocument(root).toJson();
}

TEST_F(CollectionFilesTest, InStudioModeASwitchedCollectionGoesLiveWithItsProgramSceneElseItsCurrentOne)
{
	startWith({{"A", cfTestCollection("A", "Red")},
		   {"C", two_scene_collection("C", "Live C")},
		   {"D", two_scene_collection("D", nullptr)}},
		  "A");
	// Turned on before any switch, so editing and program scene can differ from the first case on.
	window()->SetPreviewProgramMode(true);
	ASSERT_TRUE(window()->IsPreviewProgramMode());

	// C names its program scene and goes live with "Live C"; D names none and goes live with its
	// current scene, "Edit D".
	const struct {
		const char *collection;
		const char *live;
	} cases[] = {{"C", "Live C"}, {"D", "Edit D"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.collection);
		window()->on_actionChangeSceneCollection_triggered(c.collection, pathOf(c.collection), false);
		ASSERT_EQ(configured("SceneCollection"), c.collection);
		// The edited scene is "Edit" in both cases; only what is live depends on the file.
		OBSSceneAutoRelease edited = window()->GetCurrentScene();
		ASSERT_TRUE(edited);
		EXPECT_STREQ(obs_source_get_name(obs_scene_get_source(edited)),
			     (std::string("Edit ") + c.collection).c_str());
		OBSSource program = window()->GetProgramSource();
		ASSERT_TRUE(program) << "nothing is live";
		EXPECT_STREQ(obs_source_get_name(program), c.live);
		// What the outputs get, a copy of the scene when the program duplicates it.
		OBSSourceAutoRelease transition = obs_get_output_source(0);
		ASSERT_TRUE(transition);
		// Channel 0 holds a transition and not the scene, so the scene on air is one step further
		// down.
		OBSSourceAutoRelease shown = obs_transition_get_active_source(transition);
		ASSERT_TRUE(shown);
		// Names are compared because a duplicated scene is a different source object, and
		// comparing pointers would fail.
		EXPECT_STREQ(obs_source_get_name(shown), c.live);
	}
}

TEST_F(CollectionFilesTest, AnImportedFileIsListedUnderAFreeNameAndBecomesCurrent)
{
	startWithAB();
	OBSBasic *main = window();
	const QString outside = vto::test::makeTempDir("outside");
	const QString chosenPath = outside + "/shared.json";
	{
		QFile file(chosenPath);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// The content says "A" although the file is shared.json. The name inside counts, it is
		// taken, and the import becomes "A (2)" in A_2.json.
		file.write(cfTestCollection("A", "Green"));
	}
	QString asked;
	QString chosen = chosenPath;
	// The lambda refers to `chosen` and `asked` themselves, so changing `chosen` later changes the
	// next answer, and each question adds to `asked`.
	OBSBasic::SetSceneCollectionFileAsk(
		[&](QWidget *, const QString &title, const QString &, const QString &filter, bool save) {
			asked += title + "|" + filter + (save ? "|save" : "|open");
			return chosen;
		});

	main->findChild<QAction *>("actionImportSceneCollection")->trigger();

	EXPECT_EQ(asked, "Import|JSON Files (*.json *.psc *.bpres *.xml *.xconfig )|open");
	EXPECT_TRUE(listedNames().contains("A (2)"));
	EXPECT_TRUE(popupNames().contains("A (2)"));
	const nlohmann::json imported = cfTestReadJson(pathOf("A_2"));
	EXPECT_EQ(imported.value("name", ""), "A (2)");
	EXPECT_NE(imported.dump().find("Green"), std::string::npos);
	EXPECT_EQ(configured("SceneCollection"), "A (2)") << "an import from the dialog switches to it";
	EXPECT_TRUE(cfTestSourceExists("Green"));
	// LIST_CHANGED comes last here, as the switch is complete before the list is announced.
	// k_cf_added_events has these two the other way round.
	const std::vector<int> switched = {OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
					   OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED,
					   OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED};
	EXPECT_EQ(plugin->collectionEvents(), switched);

	// A file that holds no collection, and one that is gone: told, nothing listed.
	const struct {
		// Empty content means that no file is written at all, which is the second case.
		QByteArray content;
		const char *message;
	} failures[] = {{"[1, 2, 3]", "The file could not be imported as a scene collection."},
			{{}, "The file to import was not found."}};
	for (const auto &failure : failures) {
		SCOPED_TRACE(failure.message);
		chosen = outside + "/other.json";
		// Both rounds use the same path, so the first round's file has to go before the second can
		// find it missing.
		QFile::remove(chosen);
		if (!failure.content.isEmpty()) {
			// The file closes at the end of this block, so its content is on disk before the
			// import opens it.
			QFile file(chosen);
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(failure.content);
		}
		const QStringList before = listedNames();
		const size_t warned = warnings();
		main->on_actionImportSceneCollection_triggered();
		EXPECT_EQ(listedNames(), before);
		ASSERT_EQ(warnings(), warned + 1);
		EXPECT_EQ(alerts.back().message, failure.message);
	}

	// Nothing chosen: nothing happens.
	chosen.clear();
	const QStringList before = listedNames();
	// An empty path is what a cancelled file dialog returns.
	main->on_actionImportSceneCollection_triggered();
	EXPECT_EQ(listedNames(), before);
}

TEST_F(CollectionFilesTest, AnExportWritesTheSavedCollectionWithSourcesByNameAndListsACopy)
{
	startWithAB();
	OBSBasic *main = window();
	// Held to the end of the test, so the scene still exists when the export collects the sources.
	OBSSceneAutoRelease scene = obs_scene_create("c");
	{
		OBSSourceAutoRelease a = obs_source_create("color_source", "A", nullptr, nullptr);
		OBSSourceAutoRelease b = obs_source_create("color_source", "b", nullptr, nullptr);
		// The scene takes references of its own, so the sources outlive the two that end with this
		// block.
		obs_scene_add(scene, a);
		obs_scene_add(scene, b);
	}
	const QString target = vto::test::makeTempDir("exported") + "/out.psc";
	QString start;
	QString filter;
	OBSBasic::SetSceneCollectionFileAsk(
		[&](QWidget *, const QString &, const QString &from, const QString &kinds, bool save) {
			start = from;
			filter = kinds;
			// If the export asked in open mode it would get no path, and the target file would be
			// missing below.
			return save ? target : QString();
		});

	main->findChild<QAction *>("actionExportSceneCollection")->trigger();

	EXPECT_TRUE(start.endsWith("/A")) << start.toStdString();
	EXPECT_EQ(filter, "VELTO Scene Collection (*.psc);;JSON Files (*.json)");
	const nlohmann::json exported = cfTestReadJson(target);
	ASSERT_TRUE(exported.is_object());
	// "Red" and "Scene A" came with the collection, the rest since its last
	// save; audio devices the machine has may come along anywhere.
	const std::set<std::string> ours = {"A", "b", "c", "Red", "Scene A"};
	std::vector<std::string> names;
	QStringList all;
	for (const auto &source : exported["sources"]) {
		const std::string name = source.value("name", "");
		// `all` keeps every name for the check of the order; `names` keeps only the test's own,
		// whose presence can be stated exactly.
		all.append(QString::fromStdString(name));
		if (ours.count(name))
			names.push_back(name);
	}
	// The order ignores case: a plain comparison would put the capitals first, as "A", "Red",
	// "Scene A", "b", "c".
	const std::vector<std::string> expected = {"A", "b", "c", "Red", "Scene A"};
	EXPECT_EQ(names, expected);
	QStringList sorted = all;
	std::sort(sorted.begin(), sorted.end(),
		  [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
	// Covers the whole export, including sources this machine may have added.
	EXPECT_EQ(all, sorted);
	EXPECT_TRUE(listedNames().contains("A (2)")) << "the export comes back as a further collection";
	EXPECT_FALSE(listedNames().contains("A (3)")) << "one export for one click";
	// The further collection is only listed; exporting does not switch to it.
	EXPECT_EQ(configured("SceneCollection"), "A");
	EXPECT_EQ(markedCurrent(), "A");
}

TEST(CollectionFileNames, TheFileNameIsTheLastPartWithoutItsLastExtension)
{
	// The text after the last slash is taken and then cut at its last dot:
	// /home/some.user/v1.2/scenes/Live.json gives Live.json, then Live, and the dots in the
	// folders do not count. A backslash is no separator, a name without a dot stays whole, and a
	// path ending in a slash gives an empty name.
	const struct {
		const char *path;
		const char *name;
	} cases[] = {
		{"/home/user/.config/VeltoCast/basic/scenes/Live.json", "Live"},
		{"/home/some.user/v1.2/scenes/Live.json", "Live"},
		{"Live.json", "Live"},
		{"Live.backup.json", "Live.backup"},
		{"C:\\scenes\\Live.json", "C:\\scenes\\Live"},
		{"/scenes/Live", "Live"},
		{"/scenes/", ""},
		{"", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(OBSBasic::ExtractFileName(c.path), c.name);
	}
}

} // namespace
} // namespace startup_test
