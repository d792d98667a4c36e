// The support snapshot: what it says of scenes, items, filters, the mixer and
// the global audio devices, the records it writes, and that the scene being
// edited comes from the caller.

#include "relay-fixture.hpp"

#include "journal-records.hpp"

#include "main/VTOInfoCollector.h"

#include <harness/test-env.h>

#include <obs-host-api/obs-host-api.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace relay_test {
namespace {

// Stands for an audio-only input: with only the audio flag set, the snapshot gives its sources a
// mixer member, which the video type does not get.
obs_source_info info_test_audio_info()
{
	// Zeroed first, so the callbacks not set below are null and libobs takes them as not
	// implemented.
	obs_source_info info = {};
	info.id = "info_test_audio";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_AUDIO;
	info.get_name = [](void *) { return "audio"; };
	// libobs takes a null result as a failed create, so a non-null marker is returned. No callback
	// here reads through it, and destroy has nothing to free.
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	return info;
}

obs_source_info info_test_video_info()
{
	obs_source_info info = {};
	info.id = "info_test_video";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "video"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	return info;
}

// The filter type is what lets obs_source_filter_add() attach these sources to a scene's source;
// they are never scene items themselves.
obs_source_info info_test_filter_info()
{
	obs_source_info info = {};
	info.id = "info_test_filter";
	info.type = OBS_SOURCE_TYPE_FILTER;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "filter"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	return info;
}

// The keys of the snapshot hold addresses, so the expected keys must be printed with the same %p
// form to match character by character.
QString info_test_address(const void *pointer)
{
	return QString::asprintf("%p", pointer);
}

// Registers three source types, keeps alive what a test makes and rebuilds the keys that the
// snapshot is expected to use. Tests get raw pointers from makeSource() and makeScene(), and these
// stay valid until TearDown().
class InfoCollectorTest : public RelayTest {
protected:
	void SetUp() override
	{
		// The journal is started ahead of the base set-up, so it is already there for whatever
		// that writes. A failed assert leaves SetUp() at once, before any type is registered.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		RelayTest::SetUp();
		static const obs_source_info audio = info_test_audio_info();
		static const obs_source_info video = info_test_video_info();
		static const obs_source_info filter = info_test_filter_info();
		// The initializer of a function static runs once per process, so the types are registered
		// by the first test only; libobs refuses a second registration of the same id.
		static const bool registered = [] {
			obs_register_source(&audio);
			obs_register_source(&video);
			obs_register_source(&filter);
			return true;
		}();
		(void)registered;
	}
	void TearDown() override
	{
		// Dropping our references is not enough while a scene item still holds a source: removal
		// also signals the other holders to let go. All of it happens before the base tears down
		// what RelayTest set up.
		for (const OBSSource &source : made)
			obs_source_remove(source);
		made.clear();
		scenes.clear();
		RelayTest::TearDown();
	}

	// The creation reference ends with this function, and the one in made keeps the source alive.
	// The result is therefore borrowed: callers must not release it. The settings remain the
	// caller's to release.
	obs_source_t *makeSource(const char *id, const char *name, obs_data_t *settings = nullptr)
	{
		OBSSourceAutoRelease source = obs_source_create(id, name, settings, nullptr);
		made.push_back(OBSSource(source.Get()));
		return source.Get();
	}
	// Held twice: as a scene, so that the returned pointer stays valid, and as its source, so that
	// TearDown() removes it along with the others.
	obs_scene_t *makeScene(const char *name)
	{
		OBSSceneAutoRelease scene = obs_scene_create(name);
		scenes.push_back(OBSScene(scene.Get()));
		made.push_back(OBSSource(obs_scene_get_source(scene)));
		return scene.Get();
	}

	// Runs the collector on the calling thread and parses the text it hands back. Text that is not
	// a JSON object gives an empty object, so a broken snapshot fails the expectations on its
	// members. The dump also lands in the journal, which the record test relies on. With no marks
	// given, no scene is named as live or edited.
	QJsonObject snapshot(const VTOInfoScenes &marks = {})
	{
		QString text;
		VTOInfoCollector::dump("Test Moment", marks, &text);
		return QJsonDocument::fromJson(text.toUtf8()).object();
	}
	// The count is that of the members under the scene, without "info". A scene with two distinct
	// sources and a filter list ends in "[3]", an empty one in "[0]".
	static QString sceneKey(obs_scene_t *scene, int count)
	{
		obs_source_t *source = obs_scene_get_source(scene);
		return QString::fromUtf8(obs_source_get_name(source)) + " ( scene : " + info_test_address(source) +
		       " )[" + QString::number(count) + "]";
	}
	// The blanks are part of the key: none after the opening bracket, one before the closing one,
	// as in "info first (info_test_video : 0x55d0 )".
	static QString itemKey(obs_source_t *source)
	{
		return QString::fromUtf8(obs_source_get_name(source)) + " (" + obs_source_get_id(source) + " : " +
		       info_test_address(source) + " )";
	}
	// The member's name carries a count in brackets, so it is found by its prefix. Without such a
	// member the result is empty, and lookups in it yield undefined values instead of failing.
	static QJsonObject scenesOf(const QJsonObject &root)
	{
		for (auto it = root.begin(); it != root.end(); ++it)
			if (it.key().startsWith("scenes["))
				return it.value().toObject();
		return {};
	}

	// Keeps the raw scene pointers given out by makeScene() valid for the length of a test.
	std::vector<OBSScene> scenes;
	// Held here: the engine keeps no reference of its own to these.
	std::vector<OBSSource> made;
};

TEST_F(InfoCollectorTest, SceneKeysCountTheItemsAndTheFilterList)
{
	obs_scene_t *withFilter = makeScene("info filtered");
	obs_scene_t *plain = makeScene("info plain");
	obs_source_t *first = makeSource("info_test_video", "info first");
	obs_source_t *second = makeSource("info_test_video", "info second");
	// Both scenes get the same two sources, so any difference between their counts comes from the
	// filter or from the repeated item.
	for (obs_scene_t *scene : {withFilter, plain}) {
		obs_scene_add(scene, first);
		obs_scene_add(scene, second);
	}
	// A source placed twice is one member: both items give the same key.
	obs_scene_add(plain, second);
	obs_source_t *filter = makeSource("info_test_filter", "info blur");
	obs_source_filter_add(obs_scene_get_source(withFilter), filter);

	// Only the second mark is set, and it names the edited scene; the first stays empty, so no
	// scene may be reported as live.
	const QJsonObject scenesObject = scenesOf(snapshot({{}, OBSGetWeakRef(obs_scene_get_source(plain))}));
	// Two items and the filter list make 3; "info" is not counted, though it is a member too. The
	// scene without a filter has three items but only two distinct keys, hence 2.
	ASSERT_TRUE(scenesObject.contains(sceneKey(withFilter, 3))) << QJsonDocument(scenesObject).toJson().constData();
	ASSERT_TRUE(scenesObject.contains(sceneKey(plain, 2))) << QJsonDocument(scenesObject).toJson().constData();

	const QJsonObject filtered = scenesObject[sceneKey(withFilter, 3)].toObject();
	// QJsonObject returns its keys sorted, so the order is fixed: "info" is a prefix of both item
	// keys and comes ahead of them.
	EXPECT_EQ(filtered.keys(), (QStringList{"filter[1]", "info", itemKey(first), itemKey(second)}));
	// Empty filter settings read as the default.
	const QJsonObject element = filtered["filter[1]"].toArray().at(0).toObject();
	// Written out because a filter's key has a blank after the opening bracket, which itemKey()
	// does not produce.
	const QString filterKey = "info blur ( info_test_filter : " + info_test_address(filter) + " )";
	EXPECT_EQ(element[filterKey].toObject(), (QJsonObject{{"props", "default value"}}));

	// A missing member is undefined, which does not equal false, so this also proves that the flag
	// is written for scenes that are not being edited.
	EXPECT_EQ(filtered["info"].toObject()["editScene"], false);
	const QJsonObject plainInfo = scenesObject[sceneKey(plain, 2)].toObject()["info"].toObject();
	EXPECT_EQ(plainInfo["editScene"], true);
	EXPECT_EQ(plainInfo["liveScene"], false);
}

TEST_F(InfoCollectorTest, TheMixerReportsMuteVolumeAndBalance)
{
	struct Case {
		const char *name;
		bool muted;
		float volume;
		const char *db;
		// Null where the percentage is not checked.
		const char *percent;
	};
	// The dB text is 20 * log10(volume): 0.5 gives -6.02, shown as "-6.0 dB", and 0.00001 gives
	// -100, which is below the -96 limit and shown as "-inf dB". Mute is reported on its own and
	// leaves the volume as it is.
	const Case cases[] = {
		{"muted at full volume", true, 1.0f, "0.0 dB", "100%"},
		{"half the amplitude", false, 0.5f, "-6.0 dB", nullptr},
		{"below -96 dB", false, 0.00001f, "-inf dB", nullptr},
	};
	obs_scene_t *scene = makeScene("info mixer");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		obs_source_t *audio = makeSource("info_test_audio", c.name);
		obs_source_set_muted(audio, c.muted);
		obs_source_set_volume(audio, c.volume);
		obs_source_set_monitoring_type(audio, OBS_MONITORING_TYPE_MONITOR_ONLY);
		obs_scene_add(scene, audio);

		// Each case adds one more source to the same scene, so the count in its key is the case's
		// index plus one. The subtraction needs c to be a reference into the array; a copy would
		// break it.
		const QJsonObject items = scenesOf(snapshot())[sceneKey(scene, int(&c - cases) + 1)].toObject();
		const QJsonObject mixer = items[itemKey(audio)].toObject()["mixer"].toObject();
		EXPECT_EQ(mixer["mute"], c.muted);
		EXPECT_EQ(mixer["volume"], c.db);
		if (c.percent) {
			EXPECT_EQ(mixer["volume_percent"], c.percent);
		}
		EXPECT_EQ(mixer["monitoring"], "monitor only");
		// Never set here: libobs starts a source at the centre, 0.5, and the snapshot gives it out
		// of 100.
		EXPECT_EQ(mixer["balance"], 50);
		EXPECT_FALSE(mixer.contains("RNNoise")) << "not a capture type";
	}
	// A video source has no mixer; its settings are its props.
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "file", "/home/someone/clip.png");
	obs_source_t *video = makeSource("info_test_video", "info pictured", settings);
	obs_scene_add(scene, video);
	// The three audio sources are still in the scene, so the video one makes the count 4.
	const QJsonObject item =
		scenesOf(snapshot())[sceneKey(scene, int(std::size(cases)) + 1)].toObject()[itemKey(video)].toObject();
	// Comparing the whole object also proves that there is no mixer member.
	EXPECT_EQ(item, (QJsonObject{{"props", QJsonObject{{"file", "/home/someone/clip.png"}}}}));
}

TEST_F(InfoCollectorTest, GlobalAudioDevicesHaveTheirOwnMemberOnlyWhenThereAreAny)
{
	makeScene("info devices");
	EXPECT_EQ(snapshot().keys().size(), 1) << "no global device, only the scenes";

	obs_source_t *device = makeSource("info_test_audio", "info desktop");
	// The flag is added to those already set. With it the source is listed as a global device,
	// although no scene holds it.
	obs_source_set_flags(device, obs_source_get_flags(device) | 8);
	const QJsonObject root = snapshot();
	ASSERT_TRUE(root.contains("audio devices[1]")) << QJsonDocument(root).toJson().constData();
	EXPECT_TRUE(root["audio devices[1]"].toObject()[itemKey(device)].toObject().contains("mixer"));
}

TEST_F(InfoCollectorTest, TheSnapshotIsOnePersonalRecordBetweenTwoSeparators)
{
	makeScene("info records");
	snapshot();
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	const int at = vto::test::indexOfMessageStartingWith(records, "[TRACE-MSG] Test Moment Msg: {");
	// The records on both sides of the dump are read below, so it must be neither the first nor
	// the last one; a wrong index would read outside the vector.
	ASSERT_GT(at, 0);
	ASSERT_LT(at + 1, int(records.size()));
	const std::string separator(48, '-');
	for (int index : {at - 1, at + 1}) {
		EXPECT_EQ(records[index]["message"], separator);
		EXPECT_EQ(records[index]["personal"], false);
	}
	// The dump can carry a user's file paths from source settings, so it is marked personal, while
	// the separators hold nothing but dashes.
	EXPECT_EQ(records[at]["personal"], true);
	EXPECT_EQ(records[at]["module"], "main/info-collector");
	EXPECT_EQ(records[at]["fields"]["TraceMsg"], "Test Moment");
}

TEST_F(InfoCollectorTest, TheWorkerIsHandedTheSceneBeingEdited)
{
	obs_scene_t *scene = makeScene("info edited");
	window->SetScene(scene);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
	QJsonObject root;
	// Polled until the dump shows up in the journal. Each call reads all records again, and a hit
	// leaves the parsed dump in root for the checks below.
	auto dumped = [&] {
		for (const vto::test::Record &record : vto::test::journalRecords()) {
			const std::string message = record.value("message", "");
			const std::string prefix = "[TRACE-MSG] Scene Collection Changed Msg: ";
			// rfind() with position 0 can only match at the start, so this is a starts-with test.
			if (message.rfind(prefix, 0) == 0) {
				root = QJsonDocument::fromJson(QByteArray::fromStdString(message.substr(prefix.size())))
					       .object();
				return true;
			}
		}
		return false;
	};
	ASSERT_TRUE(vto::test::waitUntil(dumped, 5s));
	// The dump's record can be there before the work is over, so its end is awaited before the
	// window lets go of the scene.
	EXPECT_TRUE(window->awaitDiagnostics(5s));
	window->SetScene(nullptr);
	// The scene has no items, hence the count 0, yet it still has its "info".
	const QJsonObject info = scenesOf(root)[sceneKey(scene, 0)].toObject()["info"].toObject();
	EXPECT_EQ(info["editScene"], true) << QJsonDocument(root).toJson().constData();
}

} // namespace
} // namespace relay_test
