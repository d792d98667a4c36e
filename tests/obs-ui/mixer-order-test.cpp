// The mixer order kept per scene, on real scenes and sources: placing by
// name, global devices, the file's "mixer_order", renames, drops, and the
// main window's calls into it.

#include "mixer-fixture.hpp"

#include "audio-mixer/VTOMixerOrderHelper.h"
#include "obs-app.hpp"
#include "volume-control.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>
#include <obs-compat/obs-compat.h>

#include <QFile>

#include <algorithm>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace mixer_test {
namespace {

// Loads one scene as a collection file gives it, carrying the uuid.
OBSSourceAutoRelease loadSceneFromFile(const char *name, const std::string &uuid)
{
	// The uuid sits in the private settings under "vto_uuid", so the new scene takes it over only
	// while it is being loaded. The result is looked up by name and is null if the load made no
	// such scene, so callers check it and give each scene its own name.
	OBSDataAutoRelease sceneData = obs_data_create();
	obs_data_set_string(sceneData, "id", "scene");
	obs_data_set_string(sceneData, "name", name);
	OBSDataAutoRelease priv = obs_data_create();
	obs_data_set_string(priv, "vto_uuid", uuid.c_str());
	obs_data_set_obj(sceneData, "private_settings", priv);
	OBSDataArrayAutoRelease array = obs_data_array_create();
	obs_data_array_push_back(array, sceneData);
	obs_load_sources(array, nullptr, nullptr);
	return obs_get_source_by_name(name);
}

// The helper's log lines while it exists.
class HelperLog {
public:
	// The log keeps a raw pointer to this object until the destructor resets the handler, so an
	// instance has to stay where it was built.
	HelperLog() { vto_set_log_handler(&HelperLog::handle, this); }
	~HelperLog() { vto_reset_log_handler(); }
	// Returns a copy made under the lock, so a caller can compare it while handle() goes on
	// appending.
	std::vector<std::string> lines()
	{
		std::lock_guard lock(mutex);
		return messages;
	}

private:
	static bool handle(bool, vto_log_level_t level, const char *module, const vto_datetime_t &, unsigned,
			   const char *, int, const char *message, void *param)
	{
		auto *self = static_cast<HelperLog *>(param);
		// The null check has to come before the std::string is built, since building one from a
		// null pointer is undefined. Lines of other levels or modules are not recorded.
		if (level == VTO_LOG_INFO && module && std::string(module) == "VTOMixerOrderHelper") {
			std::lock_guard lock(self->mutex);
			self->messages.emplace_back(message);
		}
		return true;
	}
	std::mutex mutex;
	std::vector<std::string> messages;
};

// Drops the uuids, so expectations built on this see names and their order; an entry with the
// right name and a wrong uuid would pass.
std::vector<std::string> names(const std::vector<MixerOrderItem> &items)
{
	std::vector<std::string> out;
	for (const MixerOrderItem &item : items)
		out.push_back(item.name);
	return out;
}

using Names = std::vector<std::string>;

class MixerOrderTest : public MixerFixture {
protected:
	// Relies on the default createWindow(), which makes a MixerWindow; with a main window of
	// another kind `window` is null.
	VTOMixerOrderHelper &order() { return window->MixerOrder(); }
	// A null scene is passed on as an empty scene uuid, which registers the source as a global
	// device instead of placing it in one list.
	void insert(obs_scene_t *scene, obs_source_t *source)
	{
		order().insertSource(scene ? uuidOf(scene) : std::string(), uuidOf(source),
				     obs_source_get_name(source));
	}
	// A collection document with one scene's "order" array.
	static OBSDataAutoRelease fileWith(const std::string &sceneUuid, const std::vector<MixerOrderItem> &entries)
	{
		OBSDataAutoRelease collection = obs_data_create();
		OBSDataArrayAutoRelease scenes = obs_data_array_create();
		OBSDataAutoRelease scene = obs_data_create();
		// Without a uuid the key is left out altogether, not written as an empty string.
		if (!sceneUuid.empty())
			obs_data_set_string(scene, "scene_uuid", sceneUuid.c_str());
		OBSDataArrayAutoRelease list = obs_data_array_create();
		for (const MixerOrderItem &entry : entries) {
			OBSDataAutoRelease item = obs_data_create();
			obs_data_set_string(item, "source_name", entry.name.c_str());
			obs_data_set_string(item, "source_uuid", entry.uuid.c_str());
			obs_data_array_push_back(list, item);
		}
		obs_data_set_array(scene, "order", list);
		obs_data_array_push_back(scenes, scene);
		obs_data_set_array(collection, "mixer_order", scenes);
		return collection;
	}
};

TEST_F(MixerOrderTest, GlobalDeviceIsPlacedByNameInEveryListAndStartsEveryNewOne)
{
	OBSScene one = makeScene("One"), two = makeScene("Two"), three = makeScene("Three");
	// The returned reference ends with this statement, but `held` keeps the source alive; a
	// destroyed source would drop out of the list.
	insert(one, makeSilent("Alpha"));
	insert(one, makeSilent("Zulu"));
	insert(two, makeSilent("Mic"));
	insert(three, makeSilent("bravo"));

	OBSSource desktop = makeSilent("Desktop Audio");
	insert(nullptr, desktop);
	insert(nullptr, makeSilent("aux"));
	EXPECT_TRUE(order().isKnown(uuidOf(desktop)));

	// Made after both devices were registered, so its list can come only from the devices the
	// helper remembers, not from an insert.
	OBSScene four = makeScene("Four");
	// Placing ignores case as the locale does: "aux" goes between "Alpha" and "Desktop Audio" in
	// One, while by code point its small "a" would put it behind "Zulu".
	const struct {
		obs_scene_t *scene;
		Names expected;
	} table[] = {
		{one, {"Alpha", "aux", "Desktop Audio", "Zulu"}},
		{two, {"aux", "Desktop Audio", "Mic"}},
		{three, {"aux", "bravo", "Desktop Audio"}},
		// A new scene starts with the devices in locale-aware order.
		{four, {"aux", "Desktop Audio"}},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(obs_source_get_name(obs_scene_get_source(row.scene)));
		EXPECT_EQ(names(order().order(uuidOf(row.scene))), row.expected);
	}

	// A device registered again goes nowhere twice.
	insert(nullptr, desktop);
	EXPECT_EQ(names(order().order(uuidOf(one))), (Names{"Alpha", "aux", "Desktop Audio", "Zulu"}));
}

TEST_F(MixerOrderTest, SourceMetInOneSceneIsKnownAndSortsBehindTheOtherScenesList)
{
	OBSScene a = makeScene("A"), b = makeScene("B");
	OBSSource roaming = makeSilent("Aardvark"), local = makeSilent("Zebra");
	insert(a, roaming);
	insert(b, local);
	// Had this insert counted, "Aardvark" would stand before "Zebra" in B's list; meeting it in A
	// first is what keeps it out.
	insert(b, roaming);
	EXPECT_TRUE(order().isKnown(uuidOf(roaming)));
	EXPECT_EQ(names(order().order(uuidOf(b))), Names{"Zebra"}) << "a known source is never placed again";

	auto first = std::make_unique<VolControl>(roaming);
	auto second = std::make_unique<VolControl>(local);
	// Each scene lists one of the two sources, and the strip of the unlisted one goes behind. For
	// B that turns the starting order round; for A it must leave it alone.
	const struct {
		obs_scene_t *scene;
		std::vector<VolControl *> expected;
	} table[] = {{b, {second.get(), first.get()}}, {a, {first.get(), second.get()}}};
	for (const auto &row : table) {
		std::vector<VolControl *> strips{first.get(), second.get()};
		order().sortVolControls(uuidOf(row.scene), strips);
		EXPECT_EQ(strips, row.expected);
	}
	// No list and no scene: left as they are.
	std::vector<VolControl *> strips{second.get(), first.get()};
	// The strips start with Zebra before Aardvark, so falling back to a sort by name would show.
	order().sortVolControls("", strips);
	order().sortVolControls("no-such-scene", strips);
	EXPECT_EQ(strips, (std::vector<VolControl *>{second.get(), first.get()}));
}

TEST_F(MixerOrderTest, FileOrdersAreReadAsTheyStandWithRepeatsLoggedAndDropped)
{
	OBSScene scene = makeScene("Stage");
	const std::string stage = uuidOf(scene);
	const struct {
		const char *what;
		std::vector<MixerOrderItem> file;
		Names expected;
		std::vector<std::string> logged;
	} table[] = {
		{"repeat keeps the first",
		 {{"Mic", "u-1"}, {"Music", "u-2"}, {"Mic again", "u-1"}},
		 {"Mic", "Music"},
		 {"Trying to push a repeated source: 'Mic again', uuid: 'u-1' into list."}},
		{"entries without a name or uuid are skipped",
		 {{"", "u-3"}, {"Cam", ""}, {"Desk", "u-4"}},
		 {"Desk"},
		 {}},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.what);
		// Made anew for each row and before load(), so the lines compared below belong to this row
		// alone. The second row expects none: incomplete entries are skipped without an info line.
		HelperLog log;
		OBSDataAutoRelease file = fileWith(stage, row.file);
		// Replaces what the row before had loaded: the second row expects "Desk" alone, without
		// "Mic" or "Music".
		order().load(file);
		EXPECT_EQ(names(order().order(stage)), row.expected);
		EXPECT_EQ(log.lines(), row.logged);
		for (const MixerOrderItem &entry : row.file)
			if (!entry.name.empty() && !entry.uuid.empty()) {
				EXPECT_TRUE(order().isKnown(entry.uuid)) << entry.uuid;
			}

		OBSDataAutoRelease saved = obs_data_create();
		order().save(saved);
		OBSDataArrayAutoRelease scenes = obs_data_get_array(saved, "mixer_order");
		// Has to stop the case on a mismatch, because item 0 is read next.
		ASSERT_EQ(obs_data_array_count(scenes), 1u);
		OBSDataAutoRelease written = obs_data_array_item(scenes, 0);
		EXPECT_STREQ(obs_data_get_string(written, "scene_uuid"), stage.c_str());
		OBSDataArrayAutoRelease list = obs_data_get_array(written, "order");
		// Counted against the cleaned list, not the file: the first row reads three entries and
		// writes two.
		EXPECT_EQ(obs_data_array_count(list), row.expected.size()) << "saved once";
	}
}

TEST_F(MixerOrderTest, EmptyOrderOrNoSceneUuidGivesNoListAndTheSceneLaterStartsWithTheDevices)
{
	OBSSource desktop = makeSilent("Desktop Audio");
	insert(nullptr, desktop);
	const std::string later = "2b1c8d6e-0000-4000-8000-000000000001";
	OBSDataAutoRelease file = fileWith(later, {});
	order().load(file);
	EXPECT_FALSE(order().hasOrder(later));
	OBSDataAutoRelease unnamed = fileWith("", {{"Mic", "u-1"}});
	order().load(unnamed);
	EXPECT_TRUE(order().sceneUuids().empty());
	EXPECT_FALSE(order().isKnown("u-1"));
	// A collection with no "mixer_order" key at all, as opposed to one whose entries are unusable.
	OBSDataAutoRelease none = obs_data_create();
	order().load(none);
	EXPECT_TRUE(order().sceneUuids().empty());

	// A scene read from a collection file, carrying that uuid.
	order().load(file);
	// The file's entry for this scene has an empty order, so the list has to come from the device
	// registered at the top, which the loads in between must not forget.
	OBSSourceAutoRelease loaded = loadSceneFromFile("Later", later);
	ASSERT_TRUE(loaded);
	ASSERT_EQ(uuidOf(loaded), later);
	held.emplace_back(loaded.Get());
	EXPECT_EQ(names(order().order(later)), Names{"Desktop Audio"});
	// Nothing is left under the uuid the scene had before its settings came.
	EXPECT_EQ(order().sceneUuids(), std::vector<std::string>{later});
}

TEST_F(MixerOrderTest, ALoadListsItsScenesUnderTheirFileUuidsAndASceneMadeDuringItAtItsEnd)
{
	OBSSource desktop = makeSilent("Desktop Audio");
	insert(nullptr, desktop);
	const std::string fromFile = "7d0e5a31-0000-4000-8000-000000000002";
	OBSDataAutoRelease none = obs_data_create();
	order().load(none);

	// Until the flag is cleared, a scene that was merely created gets no list, because a loaded
	// scene also exists for a moment under a uuid that its settings then replace.
	order().setLoadingSources(true);
	OBSSourceAutoRelease loaded = loadSceneFromFile("From File", fromFile);
	ASSERT_TRUE(loaded);
	held.emplace_back(loaded.Get());
	// Made while the load runs, and never loaded; another made and gone.
	OBSScene made = makeScene("Made Meanwhile");
	{
		// Removed and released before the load ends, so ending the load must not give it a list;
		// the final comparison allows just two uuids.
		OBSSceneAutoRelease gone = obs_scene_create("Gone Meanwhile");
		obs_source_remove(obs_scene_get_source(gone));
	}
	EXPECT_EQ(names(order().order(fromFile)), Names{"Desktop Audio"});
	EXPECT_EQ(order().sceneUuids(), std::vector<std::string>{fromFile}) << "none under a passing uuid";

	order().setLoadingSources(false);
	const std::string madeUuid = uuidOf(made);
	EXPECT_EQ(names(order().order(madeUuid)), Names{"Desktop Audio"});
	std::vector<std::string> expected{fromFile, madeUuid};
	// sceneUuids() is compared in ascending order, and where the made scene's uuid falls is not
	// known beforehand.
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(order().sceneUuids(), expected);

	// Out of a load, a new scene has its list at once.
	OBSScene later = makeScene("Made After");
	EXPECT_EQ(names(order().order(uuidOf(later))), Names{"Desktop Audio"});
}

TEST_F(MixerOrderTest, RenameKeepsThePlaceAndLaterSourcesCompareWithTheNewName)
{
	OBSScene scene = makeScene("Stage");
	OBSSource alpha = makeSilent("Alpha");
	insert(scene, alpha);
	insert(scene, makeSilent("Bravo"));
	insert(scene, makeSilent("Charlie"));
	// The helper is not called here; it has to follow the rename by itself.
	obs_source_set_name(alpha, "Zed");
	EXPECT_EQ(names(order().order(uuidOf(scene))), (Names{"Zed", "Bravo", "Charlie"}));
	// A new source goes before the first entry that sorts behind it: "Delta" comes before "Zed" at
	// the front. Compared with the old name "Alpha", it would have ended up last.
	insert(scene, makeSilent("Delta"));
	EXPECT_EQ(names(order().order(uuidOf(scene))), (Names{"Delta", "Zed", "Bravo", "Charlie"}));
}

TEST_F(MixerOrderTest, DroppedOrdersReplaceMergeOrAreDropped)
{
	OBSScene scene = makeScene("Stage");
	OBSSource a = makeSilent("a"), b = makeSilent("b"), c = makeSilent("c");
	for (obs_source_t *source : {a.Get(), b.Get(), c.Get()})
		insert(scene, source);
	auto item = [](obs_source_t *source) { return MixerOrderItem{obs_source_get_name(source), uuidOf(source)}; };
	const struct {
		const char *what;
		std::vector<MixerOrderItem> dropped;
		Names expected;
	} table[] = {
		{"as many", {item(c), item(a), item(b)}, {"c", "a", "b"}},
		{"fewer: the rest behind in their order", {item(c)}, {"c", "a", "b"}},
		{"fewer, two", {item(b), item(a)}, {"b", "a", "c"}},
		{"more: dropped", {item(a), item(b), item(c), {"d", "u-d"}}, {"a", "b", "c"}},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.what);
		// Puts the list back to a, b, c for each row. Without it the second row would start from
		// the first row's c, a, b, which is also what it expects, and would pass even if the drop
		// did nothing.
		order().updateOrder(uuidOf(scene), {item(a), item(b), item(c)});
		order().updateOrder(uuidOf(scene), row.dropped);
		EXPECT_EQ(names(order().order(uuidOf(scene))), row.expected);
	}
	// An update for an unknown scene must not create a list for it.
	order().updateOrder("no-such-scene", {item(a)});
	EXPECT_FALSE(order().hasOrder("no-such-scene"));
}

TEST_F(MixerOrderTest, DestroyedSourcesAndRemovedScenesLeaveTheLists)
{
	OBSScene scene = makeScene("Stage");
	OBSSource keep = makeSilent("Keep");
	insert(scene, keep);
	{
		// Not made with makeSilent(), whose reference in `held` would keep the source from being
		// destroyed.
		OBSSourceAutoRelease gone = obs_source_create("ffmpeg_source", "Gone", nullptr, nullptr);
		order().insertSource(uuidOf(scene), uuidOf(gone), "Gone");
		EXPECT_EQ(names(order().order(uuidOf(scene))), (Names{"Gone", "Keep"}));
		obs_source_remove(gone);
	}
	// Polled because the source may be destroyed some time after its last reference is released.
	EXPECT_TRUE(vto::test::waitUntil([&] { return order().order(uuidOf(scene)).size() == 1; }, 5s));
	EXPECT_EQ(names(order().order(uuidOf(scene))), Names{"Keep"});

	const std::string uuid = uuidOf(scene);
	obs_source_remove(obs_scene_get_source(scene));
	// Checked without waiting, and while `scene` still holds a reference: removing the scene is
	// enough, it need not be destroyed.
	EXPECT_FALSE(order().hasOrder(uuid));
	EXPECT_TRUE(order().isKnown(uuidOf(keep))) << "its sources stay known";
}

TEST_F(MixerOrderTest, NewGlobalDeviceOfTheAudioSettingsIsPlacedInEveryScene)
{
	OBSScene one = makeScene("One"), two = makeScene("Two");
	window->ResetAudioDevice(OBSApp::InputAudioSourceId().c_str(), "default", "Mic/Aux", 3);
	OBSSourceAutoRelease device = obs_get_output_source(3);
	ASSERT_TRUE(device);
	// The flag marks the source as a global device, which is why it appears in both scenes though
	// nothing here calls insertSource().
	EXPECT_TRUE(obs_source_get_flags(device) & VTOMixerOrderHelper::GlobalDeviceFlag);
	for (obs_scene_t *scene : {one.Get(), two.Get()})
		EXPECT_EQ(names(order().order(uuidOf(scene))), Names{"Mic/Aux"});
	OBSScene three = makeScene("Three");
	EXPECT_EQ(names(order().order(uuidOf(three))), Names{"Mic/Aux"});
	obs_set_output_source(3, nullptr);
}

TEST_F(MixerOrderTest, SaveClearLoadKeepsTheOrders)
{
	const QString dir = vto::test::makeTempDir("mixer-order");
	std::string stageUuid;
	{
		// The block drops these local references before the scene data is cleared.
		OBSScene stage = makeScene("Stage");
		stageUuid = uuidOf(stage);
		OBSSource z = makeSilent("Zed"), a = makeSilent("Abe");
		for (obs_source_t *s : {z.Get(), a.Get()}) {
			obs_scene_add(stage, s);
		}
		// Inserting places Abe before Zed by name, so finding Zed first after the load proves that
		// the order came from the file.
		insert(stage, z);
		insert(stage, a);
		// The user's drag put Zed first.
		order().updateOrder(stageUuid, {{"Zed", uuidOf(z)}, {"Abe", uuidOf(a)}});
		window->SetCurrentScene(obs_scene_get_source(stage), true);
	}
	const std::string first = (dir + "/first.json").toStdString();
	ASSERT_TRUE(window->Save(first.c_str()));
	// The fixture's own references have to go before the clear, or the old scene and sources would
	// live on beside the loaded ones.
	held.clear();
	scenes.clear();
	window->ClearSceneData();
	ASSERT_FALSE(window->IsClearingFailed());
	window->Load(first.c_str(), false);
	EXPECT_EQ(names(order().order(stageUuid)), (Names{"Zed", "Abe"}));

	const std::string second = (dir + "/second.json").toStdString();
	ASSERT_TRUE(window->Save(second.c_str()));
	OBSDataAutoRelease before = obs_data_create_from_json_file(first.c_str());
	OBSDataAutoRelease after = obs_data_create_from_json_file(second.c_str());
	OBSDataArrayAutoRelease a = obs_data_get_array(before, "mixer_order");
	OBSDataArrayAutoRelease b = obs_data_get_array(after, "mixer_order");
	// Equal counts let one index serve both arrays below.
	ASSERT_EQ(obs_data_array_count(a), obs_data_array_count(b));
	for (size_t i = 0; i < obs_data_array_count(a); ++i) {
		OBSDataAutoRelease x = obs_data_array_item(a, i), y = obs_data_array_item(b, i);
		// Comparing the whole JSON text also covers the uuids, which names() leaves out.
		EXPECT_STREQ(obs_data_get_json(x), obs_data_get_json(y));
	}
}

} // namespace
} // namespace mixer_test
