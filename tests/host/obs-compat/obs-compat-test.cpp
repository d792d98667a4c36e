// The libobs 30 calls on libobs 29, with a started engine on the shared X
// server.

#include <obs-compat/obs-compat.h>

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs-nix-platform.h>
#include <obs.hpp>

#include <QGuiApplication>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Accepts only lower case version 4 UUIDs: the third group starts with 4 and the fourth with 8, 9,
// a or b. Null gives false, so callers may pass a lookup's result directly. The pattern is
// compiled once, on first use.
bool is_uuid_text(const char *text)
{
	static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
	return text && std::regex_match(text, form);
}

// Gives every test an engine of its own. TearDown runs after the test body has returned, so
// references held in the body's local variables are released before the engine shuts down.
class ObsCompatTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server"; }

	void TearDown() override { vto::test::shutdownEngine(); }

	// Makes a module's source, filter or service types available; it has to run before anything of
	// those types is created. A failed ASSERT here returns from this helper only, so the calling
	// test goes on and fails at its next step.
	static void loadModule(const char *name)
	{
		obs_module_t *module = nullptr;
		const std::string path = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
		const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
		ASSERT_EQ(obs_open_module(&module, path.c_str(), data.c_str()), MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(module));
	}
};

TEST_F(ObsCompatTest, AUuidIsMadeOnceAndStaysWithItsSource)
{
	OBSSceneAutoRelease first = obs_scene_create("first");
	OBSSceneAutoRelease second = obs_scene_create_private("second");
	// This pointer is borrowed from the scene and adds no reference; it is valid only while the
	// scene is held.
	obs_source_t *a = obs_scene_get_source(first);
	obs_source_t *b = obs_scene_get_source(second);

	const char *uuid = obs_source_get_uuid(a);
	ASSERT_TRUE(is_uuid_text(uuid)) << (uuid ? uuid : "(null)");
	// A copy of the characters, to compare with later answers independently of the pointer.
	const std::string kept = uuid;
	// Compares addresses, not characters: asking again must hand out the very same string, so a
	// caller may keep the pointer while the source lives.
	EXPECT_EQ(obs_source_get_uuid(a), uuid) << "the same text on every ask";
	EXPECT_TRUE(is_uuid_text(obs_source_get_uuid(b)));
	EXPECT_STRNE(obs_source_get_uuid(b), kept.c_str());
	EXPECT_EQ(obs_source_get_uuid(nullptr), nullptr);

	// Private sources are found too, and each lookup is a reference of its own.
	for (obs_source_t *source : {a, b}) {
		OBSSourceAutoRelease found = obs_get_source_by_uuid(obs_source_get_uuid(source));
		EXPECT_EQ(found.Get(), source);
	}
	EXPECT_STREQ(obs_source_get_uuid(a), kept.c_str());
}

TEST_F(ObsCompatTest, LookupOfUnknownOrEmptyUuidsFindsNothing)
{
	OBSSceneAutoRelease scene = obs_scene_create("scene");
	// Gives the scene a UUID first, so that there is an entry which the lookups below must not
	// return.
	obs_source_get_uuid(obs_scene_get_source(scene));

	// A well formed UUID that nobody has, an empty text and null must all end in a null result.
	for (const char *uuid : {"00000000-0000-4000-8000-000000000000", "", static_cast<const char *>(nullptr)})
		EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(uuid)).Get(), nullptr);
}

TEST_F(ObsCompatTest, TheUuidSurvivesSavingAndLoading)
{
	std::string uuid;
	OBSDataAutoRelease saved;
	{
		OBSSceneAutoRelease scene = obs_scene_create("saved scene");
		uuid = obs_source_get_uuid(obs_scene_get_source(scene));
		saved = obs_save_source(obs_scene_get_source(scene));
		// Besides dropping the reference at the end of the block, the source is marked removed, so
		// nothing keeps it alive once the block is left.
		obs_source_remove(obs_scene_get_source(scene));
	}
	// libobs destroys sources on a thread of its own. Without this wait the old scene might still
	// own the UUID, and the lookup and the load below would depend on timing.
	obs_wait_for_destroy_queue();
	ASSERT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(uuid.c_str())).Get(), nullptr) << "released";

	OBSSourceAutoRelease loaded = obs_load_source(saved);
	ASSERT_NE(loaded.Get(), nullptr);
	// The left side is a C string and the right a std::string, so this compares the text.
	EXPECT_EQ(obs_source_get_uuid(loaded), uuid);
	EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(uuid.c_str())).Get(), loaded.Get());
}

// After a reset the old UUID must lead nowhere and the new one to the same source. A source that
// had not been asked before the reset must still get a UUID when asked later.
TEST_F(ObsCompatTest, ResettingGivesEverySourceANewUuid)
{
	OBSSceneAutoRelease asked = obs_scene_create("asked before");
	OBSSceneAutoRelease never = obs_scene_create("never asked");
	const std::string before = obs_source_get_uuid(obs_scene_get_source(asked));

	obs_reset_source_uuids();

	const std::string after = obs_source_get_uuid(obs_scene_get_source(asked));
	EXPECT_TRUE(is_uuid_text(after.c_str()));
	EXPECT_NE(after, before);
	EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(before.c_str())).Get(), nullptr);
	EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(after.c_str())).Get(), obs_scene_get_source(asked));
	EXPECT_TRUE(is_uuid_text(obs_source_get_uuid(obs_scene_get_source(never))));
}

// libobs copies private settings, where the UUID lives, into every copy it
// makes: each copy still answers a UUID of its own, whoever asks first, and
// the original keeps its own.
TEST_F(ObsCompatTest, EveryDuplicateGetsAUuidOfItsOwn)
{
	loadModule("image-source");
	// Runs the whole scenario twice, because whoever asks first could claim the UUID that original
	// and copies all carry in their settings. The result must not depend on that order.
	for (const bool originalAskedFirst : {true, false}) {
		SCOPED_TRACE(originalAskedFirst ? "original asked first" : "copies asked first");
		// Loaded with a UUID, as from a collection file. One of its own each
		// round: the last round's sources may not be destroyed yet.
		const std::string loadedUuid = originalAskedFirst ? "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e05"
								  : "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e07";
		OBSDataAutoRelease data = obs_data_create_from_json(
			(R"({"id": "color_source", "name": "Colour", "private_settings": {"vto_uuid": ")" + loadedUuid +
			 R"("}})")
				.c_str());
		OBSSourceAutoRelease original = obs_load_source(data);
		ASSERT_TRUE(original);
		OBSSceneAutoRelease scene = obs_scene_create("Stage");
		obs_scene_add(scene, original);
		// Asked here only in the first round. In the second the scene has no UUID yet when it is
		// copied, and the empty text is not compared.
		const std::string sceneUuid =
			originalAskedFirst ? obs_source_get_uuid(obs_scene_get_source(scene)) : "";

		// Four ways to copy: a public and a private duplicate of the source, a scene copy that
		// refers to the same items, and one that copies the items too.
		OBSSourceAutoRelease copy = obs_source_duplicate(original, "Colour 2", false);
		OBSSourceAutoRelease privateCopy = obs_source_duplicate(original, "Colour 3", true);
		OBSSceneAutoRelease sceneCopy = obs_scene_duplicate(scene, "Stage copy", OBS_SCENE_DUP_PRIVATE_REFS);
		OBSSceneAutoRelease sceneDeepCopy = obs_scene_duplicate(scene, "Stage deep", OBS_SCENE_DUP_COPY);
		std::vector<obs_source_t *> copies = {copy, privateCopy, obs_scene_get_source(sceneCopy),
						      obs_scene_get_source(sceneDeepCopy)};
		// In the second round the copies ask while the original has not yet been asked, so each
		// must notice that the UUID in its settings belongs to another source.
		if (!originalAskedFirst) {
			for (obs_source_t *source : copies)
				ASSERT_TRUE(is_uuid_text(obs_source_get_uuid(source)));
		}

		EXPECT_EQ(obs_source_get_uuid(original), loadedUuid);
		const std::string stageUuid = obs_source_get_uuid(obs_scene_get_source(scene));
		if (originalAskedFirst) {
			EXPECT_EQ(stageUuid, sceneUuid);
		}
		// Starts with the two originals and grows by each copy, so every new UUID is compared with
		// all those before it.
		std::vector<std::string> seen = {obs_source_get_uuid(original), stageUuid};
		for (obs_source_t *source : copies) {
			const std::string uuid = obs_source_get_uuid(source);
			EXPECT_TRUE(is_uuid_text(uuid.c_str())) << obs_source_get_name(source);
			EXPECT_EQ(std::count(seen.begin(), seen.end(), uuid), 0) << obs_source_get_name(source);
			seen.push_back(uuid);
			// The lookup must lead to the copy itself, not to the original whose settings it was
			// made from.
			EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(uuid.c_str())).Get(), source);
		}
		EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(loadedUuid.c_str())).Get(), original.Get());
		EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(stageUuid.c_str())).Get(),
			  obs_scene_get_source(scene));

		for (obs_source_t *source :
		     {obs_scene_get_source(sceneDeepCopy), obs_scene_get_source(scene), copy.Get(), original.Get()})
			obs_source_remove(source);
	}
}

// A file that carries one UUID twice: the source loaded first keeps it.
TEST_F(ObsCompatTest, ARepeatedUuidOfALoadGoesToTheFirstSourceOnly)
{
	OBSDataAutoRelease file = obs_data_create_from_json(R"({"sources": [
		{"id": "scene", "name": "First", "private_settings": {"vto_uuid": "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e06"}},
		{"id": "scene", "name": "Second", "private_settings": {"vto_uuid": "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e06"}}]})");
	OBSDataArrayAutoRelease array = obs_data_get_array(file, "sources");
	// As a collection loads: every source first, then their loads.
	OBSDataAutoRelease firstData = obs_data_array_item(array, 0);
	OBSDataAutoRelease secondData = obs_data_array_item(array, 1);
	// The order of these two loads decides who keeps the UUID; the order of asking, reversed
	// below, must not.
	OBSSourceAutoRelease first = obs_load_source(firstData);
	OBSSourceAutoRelease second = obs_load_source(secondData);
	ASSERT_TRUE(first && second);
	// Asked in the other order than loaded.
	const std::string secondUuid = obs_source_get_uuid(second);
	EXPECT_STREQ(obs_source_get_uuid(first), "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e06");
	EXPECT_NE(secondUuid, "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e06");
	EXPECT_TRUE(is_uuid_text(secondUuid.c_str()));
	// The new UUID must also replace the repeated one in the settings. Otherwise a save would
	// write the same UUID twice again and the next load would have to settle it anew.
	OBSDataAutoRelease settings = obs_source_get_private_settings(second);
	EXPECT_EQ(obs_data_get_string(settings, "vto_uuid"), secondUuid) << "what a save writes";
	obs_source_remove(first);
	obs_source_remove(second);
}

// A save asks every source for its UUID. Sources that never had one must
// not each walk the engine's whole list: with a few thousand of them that
// took longer than the close may spend on saving.
TEST_F(ObsCompatTest, ManySourcesWithoutAUuidGetTheirsQuickly)
{
	loadModule("image-source");
	constexpr int count = 3000;
	std::vector<OBSSourceAutoRelease> sources;
	// Reserved in advance, as is the list of results below, so that no growing vector has to move
	// its elements.
	sources.reserve(count);
	for (int i = 0; i < count; ++i)
		sources.emplace_back(
			obs_source_create("color_source", ("Colour " + std::to_string(i)).c_str(), nullptr, nullptr));
	// One that carries a UUID, as from a file: it still keeps its own.
	OBSDataAutoRelease data = obs_data_create_from_json(
		R"({"id": "color_source", "name": "Loaded", "private_settings": {"vto_uuid": "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e08"}})");
	// One loaded source with a UUID in its settings among thousands without: the quick path for
	// the many must still respect the one that is already taken.
	OBSSourceAutoRelease loaded = obs_load_source(data);
	ASSERT_TRUE(loaded);

	// Only the first asks are timed; creating the sources is outside the measured span.
	const auto started = std::chrono::steady_clock::now();
	std::vector<std::string> seen;
	seen.reserve(count);
	for (const OBSSourceAutoRelease &source : sources) {
		const char *uuid = obs_source_get_uuid(source);
		ASSERT_TRUE(is_uuid_text(uuid));
		seen.emplace_back(uuid);
	}
	const auto spent = std::chrono::steady_clock::now() - started;
	EXPECT_STREQ(obs_source_get_uuid(loaded), "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e08");
	// The whole list walked once per source took about 3 s here, on a quiet machine.
	EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count(), 1000);

	// Sorting brings equal texts next to each other, so one pass over neighbours finds any repeat
	// among the 3000.
	std::sort(seen.begin(), seen.end());
	EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "two sources with one UUID";
	// One source from the middle stands for the rest: its UUID must be found by lookup as well as
	// made.
	EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(obs_source_get_uuid(sources[count / 2]))).Get(),
		  sources[count / 2].Get());
}

// ---- asked as the source is destroyed ----

// The source being destroyed, and the weak references taken of it on
// libobs' destroy thread: libobs may have freed its weak reference there
// already, so taking one touches freed memory.
std::atomic<obs_source_t *> g_dying{nullptr};
// Atomic, as is the pointer above: the test's thread sets and reads them while libobs' destroy
// thread reads and counts.
std::atomic<int> g_weakOfDying{0};

} // namespace

// Takes the place of the libobs function of the same name for calls bound at run time, and counts
// those that matter to the test. It stands outside the unnamed namespace because a name in there
// has internal linkage and could not stand in for the library's symbol.
extern "C" obs_weak_source_t *obs_source_get_weak_source(obs_source_t *source)
{
	// RTLD_NEXT finds the next definition after this one in the search order, which is the
	// library's. It is looked up once, on the first call.
	static const auto real = reinterpret_cast<obs_weak_source_t *(*)(obs_source_t *)>(
		dlsym(RTLD_NEXT, "obs_source_get_weak_source"));
	// Counts only the watched source and only on the destroy thread; weak references taken earlier
	// on other threads are allowed.
	if (source && source == g_dying.load() && obs_in_task_thread(OBS_TASK_DESTROY))
		++g_weakOfDying;
	// Every call is passed on, so the engine behaves as it would without the counter.
	return real(source);
}

namespace {

// What the source carries when its last reference goes.
enum class Carried { Nothing, LoadedUuid, AskedUuid };

// One way for a source to arrive at its end, with the name used for the test case.
struct DyingCase {
	const char *name;
	Carried carried;
};

// GoogleTest finds this by argument type, which is why it is in the same namespace as the struct,
// and prints the name instead of the raw bytes.
void PrintTo(const DyingCase &c, std::ostream *os)
{
	*os << c.name;
}

class UuidAsDestroyedTest : public ObsCompatTest, public testing::WithParamInterface<DyingCase> {};

// As the mixer's order does when an audio source goes.
TEST_P(UuidAsDestroyedTest, TheUuidIsAnsweredWithoutTakingAWeakReference)
{
	const Carried carried = GetParam().carried;
	const std::string loadedUuid = "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e0b";
	// Written on the destroy thread and read by the test. done is set last and is atomic, so a
	// reader that sees it true also sees the finished uuid.
	struct Seen {
		std::atomic<bool> done{false};
		std::string uuid;
	} seen;
	// The global handler reports every source that is destroyed, so the callback lets all but the
	// watched one pass. At that moment it asks for the UUID, which is the step under test.
	OBSSignal relay(
		obs_get_signal_handler(), "source_destroy",
		[](void *param, calldata_t *params) {
			auto *s = static_cast<Seen *>(param);
			auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
			if (source != g_dying.load())
				return;
			const char *uuid = obs_source_get_uuid(source);
			// A null answer is stored as an empty text, which fails both checks at the end of the
			// test.
			s->uuid = uuid ? uuid : "";
			s->done = true;
		},
		&seen);

	std::string expected;
	{
		// The block holds the only reference taken here. Leaving it starts the destruction.
		OBSSourceAutoRelease source;
		if (carried == Carried::LoadedUuid) {
			OBSDataAutoRelease data = obs_data_create_from_json(
				(R"({"id": "scene", "name": "Loaded", "private_settings": {"vto_uuid": ")" +
				 loadedUuid + R"("}})")
					.c_str());
			source = obs_load_source(data);
			expected = loadedUuid;
		} else {
			// A scene and its source share one reference count, so the reference from
			// obs_scene_create passes to this holder and is released once.
			source = obs_scene_get_source(obs_scene_create("Made"));
			if (carried == Carried::AskedUuid)
				expected = obs_source_get_uuid(source);
		}
		ASSERT_TRUE(source);
		// The counter is cleared before the source is named as the one to watch, and that happens
		// while the reference is still held, so the callback cannot miss it.
		g_weakOfDying = 0;
		g_dying = source.Get();
	}
	// Destruction happens on another thread, so the test waits up to five seconds for the callback
	// to finish.
	EXPECT_TRUE(vto::test::waitUntil([&] { return seen.done.load(); }, std::chrono::seconds(5)));
	// Disconnected before the results are read and the watched pointer is cleared, so no later
	// signal can write to them.
	relay.Disconnect();
	g_dying = nullptr;
	EXPECT_EQ(g_weakOfDying.load(), 0);
	// A source that carried nothing has no known answer: it must get a well formed UUID even while
	// it is being destroyed. The other two must answer the one they had.
	if (expected.empty())
		EXPECT_TRUE(is_uuid_text(seen.uuid.c_str())) << seen.uuid;
	else
		EXPECT_EQ(seen.uuid, expected);
}

// The last argument turns each case's name into the test's name, which GoogleTest requires to be
// unique and made of plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, UuidAsDestroyedTest,
			 testing::Values(DyingCase{"NeverAsked", Carried::Nothing},
					 DyingCase{"LoadedWithAUuid", Carried::LoadedUuid},
					 DyingCase{"AskedBefore", Carried::AskedUuid}),
			 [](const testing::TestParamInfo<DyingCase> &info) { return std::string(info.param.name); });

// ---- a second engine in the same process ----

// What the first engine has when it shuts down.
struct EngineEnd {
	const char *name;
	// A source is still alive: libobs destroys it without releasing it.
	bool sourceLeft;
	// It asks its UUID as it goes, as a signal relay may.
	bool askedAsItGoes;
};

void PrintTo(const EngineEnd &end, std::ostream *os)
{
	*os << end.name;
}

// Does not build on ObsCompatTest, because each test here starts and stops the engine twice by
// itself.
class UuidAcrossEnginesTest : public testing::TestWithParam<EngineEnd> {};

// The UUID table may outlive an engine, but its entries must not. If the first engine's source
// still counted as the owner, the second engine's source would be given a new UUID instead of its
// saved one.
TEST_P(UuidAcrossEnginesTest, ASourceLoadedAgainInTheNextEngineKeepsItsSavedUuid)
{
	const EngineEnd &end = GetParam();
	const std::string uuid = "5f1e4a52-3b0c-4c1f-9d5e-0a1b2c3d4e0a";
	const std::string saved =
		R"({"id": "scene", "name": "Stage", "private_settings": {"vto_uuid": ")" + uuid + R"("}})";

	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	{
		OBSDataAutoRelease data = obs_data_create_from_json(saved.c_str());
		OBSSourceAutoRelease first = obs_load_source(data);
		ASSERT_STREQ(obs_source_get_uuid(first), uuid.c_str());
		// The callback needs no state, so it is connected with a null parameter and stays
		// connected until the engine goes.
		if (end.askedAsItGoes)
			signal_handler_connect(
				obs_get_signal_handler(), "source_destroy",
				[](void *, calldata_t *params) {
					obs_source_get_uuid(
						static_cast<obs_source_t *>(calldata_ptr(params, "source")));
				},
				nullptr);
		// The extra reference is kept on purpose and not released, so the source outlives the
		// block and is still there when the engine shuts down.
		if (end.sourceLeft)
			obs_source_get_ref(first);
	}
	vto::test::shutdownEngine();
	// Confirms that the first engine is really gone, so that the next start makes a new one.
	ASSERT_FALSE(obs_initialized());

	ASSERT_TRUE(vto::test::startEngineOnX11());
	OBSDataAutoRelease data = obs_data_create_from_json(saved.c_str());
	OBSSourceAutoRelease loaded = obs_load_source(data);
	// Fatal: a lookup would reach the first engine's source, freed by now.
	ASSERT_STREQ(obs_source_get_uuid(loaded), uuid.c_str()) << "taken by the first engine's source";
	EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(uuid.c_str())).Get(), loaded.Get());
	// A source without a saved UUID must also work in the second engine, both in getting one and
	// in being found by it.
	OBSSceneAutoRelease made = obs_scene_create("Made");
	const char *madeUuid = obs_source_get_uuid(obs_scene_get_source(made));
	EXPECT_TRUE(is_uuid_text(madeUuid));
	EXPECT_EQ(OBSSourceAutoRelease(obs_get_source_by_uuid(madeUuid)).Get(), obs_scene_get_source(made));
	// Released by hand, since these variables would otherwise let go only at the end of the test,
	// after the shutdown below.
	loaded = nullptr;
	made = nullptr;
	vto::test::shutdownEngine();
}

INSTANTIATE_TEST_SUITE_P(, UuidAcrossEnginesTest,
			 testing::Values(EngineEnd{"AllReleased", false, false}, EngineEnd{"SourceLeft", true, false},
					 EngineEnd{"SourceLeftAskingAsItGoes", true, true}),
			 [](const testing::TestParamInfo<EngineEnd> &info) { return std::string(info.param.name); });

TEST_F(ObsCompatTest, SceneItemInfoPassesThroughWithoutCropToBounds)
{
	OBSSceneAutoRelease outer = obs_scene_create("outer");
	OBSSceneAutoRelease inner = obs_scene_create("inner");
	obs_sceneitem_t *item = obs_scene_add(outer, obs_scene_get_source(inner));
	ASSERT_NE(item, nullptr);

	// Zeroed first, so fields that are not set below hold a defined value. The ones read back are
	// all non-zero, so a field that was not passed on would show.
	obs_transform_info info = {};
	info.pos = {12.0f, 34.0f};
	info.rot = 90.0f;
	info.scale = {0.5f, 2.0f};
	info.alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
	info.bounds_type = OBS_BOUNDS_SCALE_INNER;
	info.bounds_alignment = OBS_ALIGN_CENTER;
	info.bounds = {640.0f, 360.0f};
	obs_sceneitem_set_info2(item, &info);

	obs_transform_info read = {};
	obs_sceneitem_get_info2(item, &read);
	EXPECT_FLOAT_EQ(read.pos.x, 12.0f);
	EXPECT_FLOAT_EQ(read.pos.y, 34.0f);
	EXPECT_FLOAT_EQ(read.rot, 90.0f);
	EXPECT_FLOAT_EQ(read.scale.y, 2.0f);
	EXPECT_EQ(read.bounds_type, OBS_BOUNDS_SCALE_INNER);
	EXPECT_FLOAT_EQ(read.bounds.x, 640.0f);
}

// Settings for one service and whether a connection may be tried with them.
struct ConnectCase {
	const char *name;
	const char *service_id;
	const char *server;
	const char *key;
	bool can_try;
};

void PrintTo(const ConnectCase &c, std::ostream *os)
{
	*os << c.name;
}

class ServiceConnectTest : public ObsCompatTest, public testing::WithParamInterface<ConnectCase> {};

TEST_P(ServiceConnectTest, ConnectInfoComesFromUrlAndKey)
{
	// The service type comes from this module, so it must be loaded before the service is created.
	loadModule("rtmp-services");
	const ConnectCase &c = GetParam();
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", c.server);
	obs_data_set_string(settings, "key", c.key);
	OBSServiceAutoRelease service = obs_service_create(c.service_id, "service", settings, nullptr);
	ASSERT_NE(service.Get(), nullptr);

	EXPECT_STREQ(obs_service_get_connect_info(service, OBS_SERVICE_CONNECT_INFO_SERVER_URL), c.server);
	// An empty key comes back as an empty text, not as null. For a kind of information that the
	// service does not have, the answer is null, as the next check shows.
	EXPECT_STREQ(obs_service_get_connect_info(service, OBS_SERVICE_CONNECT_INFO_STREAM_KEY), c.key);
	EXPECT_EQ(obs_service_get_connect_info(service, OBS_SERVICE_CONNECT_INFO_BEARER_TOKEN), nullptr);
	// The server address decides: an address without a key is enough, a key without an address is
	// not.
	EXPECT_EQ(obs_service_can_try_to_connect(service), c.can_try);
}

INSTANTIATE_TEST_SUITE_P(
	Services, ServiceConnectTest,
	testing::Values(ConnectCase{"custom", "rtmp_custom", "rtmp://127.0.0.1:1935/live", "stream-key", true},
			// A custom server may carry the key in its URL.
			ConnectCase{"custom_without_key", "rtmp_custom", "rtmp://127.0.0.1:1935/live/key", "", true},
			ConnectCase{"custom_without_server", "rtmp_custom", "", "stream-key", false}),
	[](const testing::TestParamInfo<ConnectCase> &info) { return std::string(info.param.name); });

TEST_F(ObsCompatTest, NoServiceHasNoConnectInfo)
{
	// Both calls take a null service and answer null and false.
	EXPECT_EQ(obs_service_get_connect_info(nullptr, OBS_SERVICE_CONNECT_INFO_SERVER_URL), nullptr);
	EXPECT_FALSE(obs_service_can_try_to_connect(nullptr));
}

// ---- filter order ----

std::string filter_order(obs_source_t *source)
{
	// Joins the filters' names in the order libobs lists them. With names of one letter the whole
	// order reads as one word, such as abcd.
	std::string names;
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *filter, void *param) {
			*static_cast<std::string *>(param) += obs_source_get_name(filter);
		},
		&names);
	return names;
}

// Adds a private scene with four crop filters to the engine of the base fixture. Every test starts
// from the order abcd.
class FilterIndexTest : public ObsCompatTest {
protected:
	void SetUp() override
	{
		ObsCompatTest::SetUp();
		// A failed ASSERT in the base SetUp returns from that function only. Without this check
		// the code below would run with no engine.
		if (HasFatalFailure())
			return;
		// A scene takes video filters only, and those need the renderer.
		ASSERT_TRUE(vto::test::resetVideo(64, 64));
		loadModule("obs-filters");
		scene = obs_scene_create_private("filtered");
		// Added a, b, c, d: libobs enumerates them in that order.
		for (const char *name : {"a", "b", "c", "d"}) {
			OBSSourceAutoRelease filter = obs_source_create_private("crop_filter", name, nullptr);
			ASSERT_NE(filter.Get(), nullptr);
			// The source takes a reference of its own, and the vector another, so the filter lives
			// on after this loop variable is released.
			obs_source_filter_add(source(), filter);
			filters.emplace_back(filter.Get());
		}
		ASSERT_EQ(filter_order(source()), "abcd");
	}
	void TearDown() override
	{
		// The fixture's members outlive TearDown, so the filters and the scene are released here,
		// before the base class shuts the engine down.
		filters.clear();
		scene = nullptr;
		ObsCompatTest::TearDown();
	}
	obs_source_t *source() const { return obs_scene_get_source(scene); }

	OBSSceneAutoRelease scene;
	std::vector<OBSSource> filters;
};

// The index runs against the listing: of a, b, c, d the last, d, has 0 and the first, a, has 3. A
// filter of no or another source, and a null source or filter, give -1.
TEST_F(FilterIndexTest, TheIndexCountsFromTheFilterListedLast)
{
	EXPECT_EQ(obs_source_filter_get_index(source(), filters[0]), 3);
	EXPECT_EQ(obs_source_filter_get_index(source(), filters[1]), 2);
	EXPECT_EQ(obs_source_filter_get_index(source(), filters[3]), 0);
	OBSSourceAutoRelease stranger = obs_source_create_private("crop_filter", "stranger", nullptr);
	EXPECT_EQ(obs_source_filter_get_index(source(), stranger), -1);
	EXPECT_EQ(obs_source_filter_get_index(nullptr, filters[0]), -1);
	EXPECT_EQ(obs_source_filter_get_index(source(), nullptr), -1);
}

TEST_F(FilterIndexTest, SettingTheIndexMovesTheFilterThereAndNoFurther)
{
	// Each row names a filter by its place in abcd, the index it is sent to and the resulting
	// order. Row {2, 2}: c has index 1, moves one step to 2 and passes b, giving acbd.
	struct Case {
		int filter;
		size_t index;
		const char *order;
	} cases[] = {
		{0, 0, "bcda"},  // to the end of the list
		{3, 3, "dabc"},  // to the front
		{1, 2, "abcd"},  // already there: nothing moves
		{2, 2, "acbd"},  // one step towards the front
		{0, 99, "abcd"}, // past the list: the front
		{3, 1, "abdc"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.filter) + " -> " + std::to_string(c.index));
		// Each case starts from a, b, c, d.
		for (int i = 0; i < 4; ++i)
			obs_source_filter_set_order(source(), filters[i], OBS_ORDER_MOVE_BOTTOM);
		// Sending a, b, c and d to the bottom in turn has restored the order, whatever the last
		// case left.
		ASSERT_EQ(filter_order(source()), "abcd");
		int reorders = 0;
		// Connected only after the order has been restored, so those moves are not counted.
		OBSSignal signal(
			obs_source_get_signal_handler(source()), "reorder_filters",
			[](void *param, calldata_t *) { ++*static_cast<int *>(param); }, &reorders);
		const int before = obs_source_filter_get_index(source(), filters[c.filter]);
		obs_source_filter_set_index(source(), filters[c.filter], c.index);
		signal.Disconnect();
		EXPECT_EQ(filter_order(source()), c.order);
		const int after = obs_source_filter_get_index(source(), filters[c.filter]);
		// An index past the list is held at 3, the highest for four filters.
		EXPECT_EQ(after, std::min<int>(int(c.index), 3));
		// One signal for each step and none to spare: d going from 0 to 3 gives three, and a sent
		// to 99 is already at 3 and gives none.
		EXPECT_EQ(reorders, std::abs(after - before));
	}
	OBSSourceAutoRelease stranger = obs_source_create_private("crop_filter", "stranger", nullptr);
	obs_source_filter_set_index(source(), stranger, 0);
	// A filter that does not belong to the source moves nothing, so the order is still the one
	// left by the last case.
	EXPECT_EQ(filter_order(source()), "abdc");
}

} // namespace
