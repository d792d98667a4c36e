// The collection commands in a started main window: rename and remove, and
// an import whose failure and record depend on where the file came from.

#include "collection-files/collection-files-fixture.hpp"
#include "locale.hpp"

namespace startup_test {
namespace {

// A rename announces the list first and sends no CHANGING event, unlike k_cf_added_events in the
// fixture. The tests compare the whole vector, so an event too many or out of order fails as well.
const std::vector<int> k_cc_renamed_events = {OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED,
					      OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED};

class CollectionCommandsTest : public CollectionFilesTest {
protected:
	// Answers every alert with `button`, recording it as the fixture does.
	void answerAlerts(QDialogButtonBox::StandardButton button)
	{
		// The handler goes on filling the fixture's `alerts`, so warnings() and alerts.back() work
		// the same whichever button is answered.
		vto::alerts::setHandler([this, button](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(button);
		});
	}
	const VTOSceneCollectionData *record(const QString &name) const
	{
		// The result points at this one static copy, which outlives the list looped over below.
		// The next successful call overwrites it, so read what you need before asking for another
		// name.
		static VTOSceneCollectionData found;
		for (const VTOSceneCollectionData &r : window()->SceneCollectionView()->GetSceneCollectionList())
			if (r.name == name) {
				found = r;
				return &found;
			}
		return nullptr;
	}
};

TEST_F(CollectionCommandsTest, RenamingTheCurrentCollectionMovesItsFileNameAndSettings)
{
	startWithAB();
	OBSBasic *main = window();
	main->SaveProjectImmediately();
	// Written after the save, so this is the backup lying beside A.json when the rename starts.
	ASSERT_TRUE(vto::test::writeFile(pathOf("A") + ".bak", "{}"));
	// Warnings are counted from here, because the start may already have left some in `alerts`.
	const size_t warned = warnings();

	{
		// Its own name is taken too; the second answer is used.
		NameAnswers answers({QString("A"), QString("  Evening   Show ")});
		// The call returns only when both dialogs are done; the timer in `answers` fires inside
		// their modal loops. "  Evening   Show " is trimmed and its inner spaces shrink to one,
		// giving the name "Evening Show" and the file key Evening_Show.
		main->on_actionRenameSceneCollection_triggered("A", pathOf("A"));
		ASSERT_EQ(answers.titles.size(), 2u);
		EXPECT_EQ(answers.titles[0], "Rename Scene Collection");
		EXPECT_EQ(answers.proposals[0], "A");
	}
	// Has to be an ASSERT: back() on an empty vector is undefined.
	ASSERT_EQ(warnings(), warned + 1);
	EXPECT_EQ(alerts.back().message, "The name is already in use.");

	EXPECT_FALSE(QFile::exists(pathOf("A")));
	EXPECT_FALSE(QFile::exists(pathOf("A") + ".bak"));
	const nlohmann::json moved = cfTestReadJson(pathOf("Evening_Show"));
	// A missing or unreadable file parses to a discarded value, and value() would throw on that.
	ASSERT_TRUE(moved.is_object());
	EXPECT_EQ(moved.value("name", ""), "Evening Show");
	EXPECT_NE(moved.dump().find("Red"), std::string::npos) << "the content came along";
	EXPECT_EQ(configured("SceneCollection"), "Evening Show");
	EXPECT_EQ(configured("SceneCollectionFile"), "Evening_Show");
	EXPECT_EQ(main->GetSceneCollectionPathByName("Evening Show"), pathOf("Evening_Show"));
	EXPECT_FALSE(listedNames().contains("A"));
	EXPECT_TRUE(popupNames().contains("Evening Show"));
	EXPECT_EQ(main->SceneCollectionTitleButton()->text(), "Evening Show");
	EXPECT_EQ(plugin->collectionEvents(), k_cc_renamed_events);

	// The next save goes to the new file, not back to the old one.
	main->SaveProjectImmediately();
	EXPECT_FALSE(QFile::exists(pathOf("A")));

	// Another collection: the settings keep the current one; the events come all the same.
	plugin->listen();
	// The first NameAnswers ended with its block. Two alive together would both poll for the
	// active dialog and compete to answer it.
	NameAnswers other({QString("Morning")});
	main->on_actionRenameSceneCollection_triggered("B", pathOf("B"));
	EXPECT_TRUE(QFile::exists(pathOf("Morning")));
	EXPECT_EQ(configured("SceneCollection"), "Evening Show");
	EXPECT_EQ(plugin->collectionEvents(), k_cc_renamed_events);
}

TEST_F(CollectionCommandsTest, ARenameWhoseFileCannotMoveChangesNothing)
{
	startWithAB();
	OBSBasic *main = window();
	// Gone behind the program's back: the move fails.
	ASSERT_TRUE(QFile::remove(pathOf("A")));
	const size_t warned = warnings();

	NameAnswers answers({QString("Renamed")});
	// The new name is free and passes the dialog, so the failure comes from the move alone.
	main->on_actionRenameSceneCollection_triggered("A", pathOf("A"));

	// Settings, path lookup, both lists and the title button each hold the name, so each is
	// checked for a half-done rename.
	EXPECT_EQ(configured("SceneCollection"), "A");
	EXPECT_EQ(configured("SceneCollectionFile"), "A");
	EXPECT_EQ(main->GetSceneCollectionPathByName("A"), pathOf("A"));
	EXPECT_FALSE(listedNames().contains("Renamed"));
	EXPECT_FALSE(popupNames().contains("Renamed"));
	EXPECT_EQ(main->SceneCollectionTitleButton()->text(), "A");
	EXPECT_FALSE(QFile::exists(pathOf("Renamed")));
	ASSERT_EQ(warnings(), warned + 1) << "the user is told";
	EXPECT_EQ(alerts.back().message, "The scene collection could not be renamed: its file could not be moved.");
	EXPECT_TRUE(logContains("RenameCollection: Failed to rename file A.json to Renamed.json"));
	// A rename that fails stays silent, whereas a failed copy still sends CHANGING and CHANGED.
	EXPECT_TRUE(plugin->collectionEvents().empty());
}

TEST_F(CollectionCommandsTest, RenamingADamagedCollectionTakesItsBackupAlong)
{
	startWithAB();
	OBSBasic *main = window();
	const QByteArray good = cfTestCollection("B", "Blue");
	// Half of the text leaves the JSON object unclosed, so it cannot parse.
	const QByteArray damaged = good.left(good.size() / 2);
	ASSERT_TRUE(vto::test::writeFile(pathOf("B") + ".bak", good));
	ASSERT_TRUE(vto::test::writeFile(pathOf("B"), damaged));

	{
		NameAnswers answers({QString("Morning")});
		main->on_actionRenameSceneCollection_triggered("B", pathOf("B"));
	}
	EXPECT_FALSE(QFile::exists(pathOf("B")));
	EXPECT_FALSE(QFile::exists(pathOf("B") + ".bak"));
	// Compared byte by byte: a file that cannot be parsed is moved as it is, while a readable one
	// gets the new name written into it.
	EXPECT_EQ(vto::test::readFile(pathOf("Morning")), damaged) << "the damage is for its load to report";
	EXPECT_EQ(vto::test::readFile(pathOf("Morning") + ".bak"), good) << "the last good copy came along";

	// Its load falls back to the copy.
	answerAlerts(QDialogButtonBox::Ok);
	// The temporary from toUtf8() lives until the end of this statement, which is long enough for
	// the pointer passed here.
	main->Load(pathOf("Morning").toUtf8().constData(), false);
	// "Blue" is only in B's files, and the main one is damaged, so finding it proves that the
	// backup was read.
	EXPECT_TRUE(cfTestSourceExists("Blue"));
}

TEST_F(CollectionCommandsTest, TheRemovalQuestionPutsTheNameFirstOnlyInKorean)
{
	startWithAB();
	OBSBasic *main = window();
	// Looked up once for all three cases: the loop changes only the locale tag, and the wording is
	// expected to stay the same.
	const QString text = lookup_text("ConfirmRemove.Text.title");
	const struct {
		const char *locale;
		QString message;
	} cases[] = {{"ko-KR", "'B'\n" + text}, {"en-US", text + "\n'B'"}, {"ko", text + "\n'B'"}};
	// Cancelling keeps B in place, so the next round can ask about it again.
	answerAlerts(QDialogButtonBox::Cancel);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.locale);
		alerts.clear();
		app->SetLocaleTagForTesting(c.locale);
		main->on_actionRemoveSceneCollection_triggered("B", pathOf("B"));
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, "question");
		EXPECT_EQ(alerts[0].title, "Confirm");
		EXPECT_EQ(alerts[0].message, c.message);
		EXPECT_TRUE(QFile::exists(pathOf("B"))) << "cancelled";
	}
	EXPECT_TRUE(listedNames().contains("B"));
	EXPECT_TRUE(plugin->collectionEvents().empty());
}

TEST_F(CollectionCommandsTest, RemovingTheCurrentCollectionLoadsTheFirstLeftAndTheLastStays)
{
	startWithAB();
	OBSBasic *main = window();
	ASSERT_TRUE(vto::test::writeFile(pathOf("A") + ".bak", "{}"));
	{
		// A change the removal must not write anywhere.
		OBSSourceAutoRelease red = obs_get_source_by_name("Red");
		// The new name exists only in memory, so finding it in a file would betray a save. The
		// reference is dropped at the end of this block; held longer, it would keep the source
		// alive and the check for "Red unsaved" below would fail.
		obs_source_set_name(red, "Red unsaved");
	}
	const int saves = main->CollectionWriteCount();

	main->on_actionRemoveSceneCollection_triggered("A", pathOf("A"));

	EXPECT_FALSE(QFile::exists(pathOf("A")));
	EXPECT_FALSE(QFile::exists(pathOf("A") + ".bak"));
	EXPECT_EQ(main->CollectionWriteCount(), saves) << "the removed one is not saved";
	// The switch must not write A's state into the file of the collection that takes over either.
	EXPECT_EQ(cfTestReadJson(pathOf("B")).dump().find("Red unsaved"), std::string::npos);
	EXPECT_TRUE(cfTestSourceExists("Blue"));
	EXPECT_FALSE(cfTestSourceExists("Red unsaved"));
	EXPECT_EQ(configured("SceneCollection"), "B");
	EXPECT_EQ(listedNames(), QStringList{"B"});
	EXPECT_EQ(popupNames(), QStringList{"B"});
	EXPECT_EQ(markedCurrent(), "B");
	EXPECT_EQ(popupCurrent(), "B");
	EXPECT_EQ(main->SceneCollectionTitleButton()->text(), "B");
	// CHANGING goes out although A is never saved, because the switch to B is announced like any
	// other.
	const std::vector<int> removed = {OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
					  OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED,
					  OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED};
	EXPECT_EQ(plugin->collectionEvents(), removed);
	EXPECT_TRUE(logContains("Removed scene collection 'A' (A.json), switched to 'B' (B.json)"));

	// The last one is refused before anything is asked or announced.
	plugin->listen();
	alerts.clear();
	main->on_actionRemoveSceneCollection_triggered("B", pathOf("B"));
	// Exactly one alert, and of the kind "warning", shows that the removal question was not asked
	// first.
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_EQ(alerts[0].message, "The last scene collection cannot be removed.");
	EXPECT_TRUE(QFile::exists(pathOf("B")));
	EXPECT_EQ(listedNames(), QStringList{"B"});
	EXPECT_TRUE(plugin->collectionEvents().empty());
}

TEST_F(CollectionCommandsTest, AnImportFailureIsShownAsItsOriginWants)
{
	startWithAB();
	OBSBasic *main = window();
	const QString outside = vto::test::makeTempDir("outside");
	const QString unknown = outside + "/unknown.json";
	// Valid JSON without a collection in it, so the import gets past the existence check and fails
	// with the other message.
	ASSERT_TRUE(vto::test::writeFile(unknown, R"({"something":"else"})"));
	const QString missing = outside + "/missing.psc";
	const QStringList listed = listedNames();
	using Origin = OBSBasic::SceneCollectionImportOrigin;
	// The origin picks one of three outcomes: an alert at once for the file dialog and a second
	// instance, a message kept for later for a launch, and silence for an export or a scene
	// template.
	const struct {
		Origin origin;
		QString path;
		const char *alert; // null: nothing shown at once
		const char *kept;  // null: nothing kept for later
	} cases[] = {
		{Origin::FromFileDialog, unknown, "The file could not be imported as a scene collection.", nullptr},
		{Origin::FromSecondInstance, missing, "The file to import was not found.", nullptr},
		{Origin::FromSecondInstance, unknown, "The file could not be imported as a scene collection.", nullptr},
		{Origin::FromLaunch, missing, nullptr, "The file to import was not found."},
		{Origin::FromExport, unknown, nullptr, nullptr},
		{Origin::FromSceneTemplate, missing, nullptr, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(int(c.origin));
		SCOPED_TRACE(c.path.toStdString());
		alerts.clear();
		plugin->listen();
		// An empty path means that nothing was imported. The last argument is false, which lets a
		// successful import become current.
		EXPECT_TRUE(main->importSceneCollectionFile(main, c.path, c.origin, false).isEmpty());
		if (c.alert) {
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].kind, "warning");
			EXPECT_EQ(alerts[0].message, c.alert);
		} else {
			EXPECT_TRUE(alerts.empty());
		}
		// Checked for every origin, so the two rows after the launch also show that a message
		// already taken does not come back.
		EXPECT_EQ(main->HasLaunchImportError(), c.kept != nullptr);
		if (c.kept) {
			EXPECT_EQ(main->TakeLaunchImportError(), c.kept);
			EXPECT_FALSE(main->HasLaunchImportError()) << "shown once";
		}
		EXPECT_EQ(listedNames(), listed);
		EXPECT_TRUE(plugin->collectionEvents().empty());
	}
}

TEST_F(CollectionCommandsTest, AnImportTakesTheNextFreeNameAndFileAndRemembersOutsidePaths)
{
	// The key is the file's name, while the name inside the JSON is the one listed: Live_2.json is
	// listed as "Live (2)".
	startWith({{"A", cfTestCollection("A", "Red")},
		   {"Live", cfTestCollection("Live", "Green")},
		   {"Live_2", cfTestCollection("Live (2)", "Green")}},
		  "A");
	OBSBasic *main = window();
	const QString outside = vto::test::makeTempDir("outside");
	const QString live = outside + "/show.psc";
	// The file is called show.psc but says "Live" inside, and the inner name is the one the import
	// starts from.
	ASSERT_TRUE(vto::test::writeFile(live, cfTestCollection("Live", "Yellow")));
	using Origin = OBSBasic::SceneCollectionImportOrigin;

	// From a second instance: switched to, and the outside path kept.
	const QString first = main->importSceneCollectionFile(main, live, Origin::FromSecondInstance, false);
	// "Live" and "Live (2)" are taken, so the count reaches "Live (3)", whose file key is Live_3.
	EXPECT_EQ(first, pathOf("Live_3"));
	ASSERT_NE(record("Live (3)"), nullptr);
	EXPECT_EQ(record("Live (3)")->path, pathOf("Live_3"));
	EXPECT_EQ(record("Live (3)")->userLocalPath, live);
	// The name inside the new file is rewritten too; the imported file still says "Live".
	EXPECT_EQ(cfTestReadJson(pathOf("Live_3")).value("name", ""), "Live (3)");
	EXPECT_EQ(configured("SceneCollection"), "Live (3)");
	EXPECT_TRUE(cfTestSourceExists("Yellow"));
	EXPECT_TRUE(popupNames().contains("Live (3)"));

	// The name's file is taken: digits follow without a separator. From the
	// file dialog no outside path is kept; without a switch the current stays.
	ASSERT_TRUE(vto::test::writeFile(pathOf("Live_4"), "{}"));
	const QString second = main->importSceneCollectionFile(main, live, Origin::FromFileDialog, true);
	// The name moves on to "Live (4)" with the key Live_4. That file exists, so 2 is appended to
	// the key: Live_4 and 2 make Live_42. The listed name is not affected by this.
	EXPECT_EQ(second, pathOf("Live_42"));
	ASSERT_NE(record("Live (4)"), nullptr);
	EXPECT_TRUE(record("Live (4)")->userLocalPath.isEmpty());
	EXPECT_EQ(configured("SceneCollection"), "Live (3)");
	EXPECT_EQ(cfTestReadJson(pathOf("Live_4")), nlohmann::json::object()) << "the taken file is left alone";
}

} // namespace
} // namespace startup_test
