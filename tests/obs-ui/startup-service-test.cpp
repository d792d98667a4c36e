// service.json: read, written owner-only through a temporary file, and the
// destination cleared for a platform.

#include "startup-fixture.hpp"

#include <harness/test-env.h>

#include <obs.hpp>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace startup_test {
namespace {

// Long and distinctive, so a substring search of the log can only hit it if the key itself was
// written there.
constexpr const char *k_key = "live_4711_secretstreamkey";

// Gives only the permission bits: the 0777 mask drops the file type, so a regular file with mode
// 0100600 yields 0600. A file that can't be read by stat yields 0, which also fails a comparison
// with 0600.
unsigned mode_of(const std::string &path)
{
	struct stat st {};
	return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Each test starts with a running window and the path of its profile's service.json; the tests
// then replace that file and call the window's load functions themselves.
class StartupServiceTest : public StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		startWindow(k_small_video);
		path = profileDir() + "/service.json";
	}
	void writeService(const QByteArray &json)
	{
		ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(path), json));
	}
	// The settings reference is released on return, so the text is copied into a std::string
	// first. A setting that is absent reads as "", the same as one that is empty.
	std::string setting(const char *name)
	{
		OBSDataAutoRelease settings = obs_service_get_settings(window()->GetService());
		return obs_data_get_string(settings, name);
	}

	std::string path;
};

TEST_F(StartupServiceTest, AServiceFileIsReadAndWrittenBackOwnerOnlyWithoutItsHotkeys)
{
	// Written the way older versions did: readable by others.
	writeService(QByteArray("{\"type\":\"rtmp_custom\",\"settings\":{\"server\":\"rtmp://127.0.0.1/live\","
				"\"key\":\"") +
		     k_key + "\"},\"hotkeys\":{}}");
	::chmod(path.c_str(), 0644);

	ASSERT_TRUE(window()->InitService());
	EXPECT_STREQ(obs_service_get_type(window()->GetService()), "rtmp_custom");
	EXPECT_STREQ(obs_service_get_key(window()->GetService()), k_key);

	window()->SaveService();
	EXPECT_EQ(mode_of(path), 0600u);
	// The backup holds what was the 0644 file, so its mode must be tightened too, not carried
	// over.
	EXPECT_EQ(mode_of(path + ".bak"), 0600u) << "the previous file is kept, owner-only";
	EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".tmp")));

	const QJsonObject saved = QJsonDocument::fromJson(vto::test::readFile(QString::fromStdString(path))).object();
	// QJsonObject::keys() is sorted, so the expected list must be alphabetical. The exact match
	// also proves that "hotkeys" was dropped.
	EXPECT_EQ(saved.keys(), (QStringList{"settings", "type"}));
	EXPECT_EQ(saved["type"].toString(), "rtmp_custom");
	EXPECT_EQ(saved["settings"].toObject()["key"].toString(), k_key) << "the file format is kept";
	EXPECT_FALSE(logContains(k_key)) << "the stream key reached the log";

	// And back again.
	ASSERT_TRUE(window()->LoadService());
	EXPECT_STREQ(obs_service_get_key(window()->GetService()), k_key);
	OBSDataAutoRelease data = window()->LoadServiceData();
	ASSERT_NE(data, nullptr);
	EXPECT_STREQ(obs_data_get_string(data, "type"), "rtmp_custom");
}

TEST_F(StartupServiceTest, AKeyInsideTheServerAddressNeverReachesTheLog)
{
	struct Case {
		const char *server;
		const char *key;   // the part of the address that is the stream key
		const char *saved; // the address as the save line shows it
	};
	// What is masked depends on the protocol: RTMP loses only the last path segment and keeps
	// "live", WHIP loses its whole path, and SRT loses only the streamid value while latency
	// stays.
	const Case cases[] = {
		{"rtmp://127.0.0.1:1935/live/rtmpkey5530", "rtmpkey5530", "rtmp://127.0.0.1:1935/live/****"},
		{"https://127.0.0.1:8443/whip/whipkey7781", "whipkey7781", "https://127.0.0.1:8443/****"},
		{"srt://127.0.0.1:9000?streamid=srtkey9310&latency=200", "srtkey9310",
		 "srt://127.0.0.1:9000?streamid=****&latency=200"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.server);
		// The "key" setting is empty, so masking can't work from it and has to find the key within
		// the address.
		writeService(QByteArray("{\"type\":\"rtmp_custom\",\"settings\":{\"server\":\"") + c.server +
			     "\",\"key\":\"\"}}");
		ASSERT_TRUE(window()->InitService());
		window()->SaveService();
		// The engine names the address without its scheme, in its own words.
		const std::string address = std::string(c.server).substr(std::string(c.server).find("://") + 3);
		blog(LOG_INFO, "%s is offline. Try a different server", address.c_str());

		EXPECT_FALSE(logContains(c.key)) << "the key reached the log";
		const std::string line = std::string("save service,the service is ,the server is ") + c.saved;
		const Record saved = findRecord(loggedRecords(), line);
		EXPECT_FALSE(saved.is_null()) << "the save line names the server, its key masked";
	}
}

struct LoadCase {
	const char *name;
	QByteArray json;
	const char *type;
	const char *server; // the "server" setting afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const LoadCase &c, std::ostream *os)
{
	*os << c.name;
}

class StartupServiceLoadTest : public StartupServiceTest, public testing::WithParamInterface<LoadCase> {};

// InitService must succeed for each of these files, even one that isn't JSON, and leave a usable
// service behind.
TEST_P(StartupServiceLoadTest, InitServiceFallsBackToTheDefaultService)
{
	writeService(GetParam().json);
	ASSERT_TRUE(window()->InitService());
	EXPECT_STREQ(obs_service_get_type(window()->GetService()), GetParam().type);
	EXPECT_EQ(setting("server"), GetParam().server);
}

INSTANTIATE_TEST_SUITE_P(
	Files, StartupServiceLoadTest,
	testing::Values(LoadCase{"without_type", "{\"settings\":{\"service\":\"Twitch\",\"server\":\"auto\"}}",
				 "rtmp_common", "auto"},
			LoadCase{"unknown_type",
				 "{\"type\":\"no_such_service\",\"settings\":{\"server\":\"rtmp://x\"}}", "rtmp_common",
				 ""},
			LoadCase{"unreadable", "{ not json", "rtmp_common", ""}),
	[](const testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

struct PlatformCase {
	const char *service;
	const char *platform;
	bool cleared;
};

void PrintTo(const PlatformCase &c, std::ostream *os)
{
	*os << "\"" << c.service << "\" for \"" << c.platform << "\"";
}

class StartupServicePlatformTest : public StartupServiceTest, public testing::WithParamInterface<PlatformCase> {};

// Service and server are both filled in beforehand, so an empty value afterwards can only come
// from the reset, and the two must be cleared or kept together.
TEST_P(StartupServicePlatformTest, ResetForPlatformClearsOnlyItsOwnDestination)
{
	writeService(QByteArray("{\"type\":\"rtmp_common\",\"settings\":{\"service\":\"") + GetParam().service +
		     "\",\"server\":\"rtmp://127.0.0.1/app\"}}");
	ASSERT_TRUE(window()->InitService());
	window()->ResetServiceForPlatform(QString::fromUtf8(GetParam().platform));

	EXPECT_EQ(setting("service").empty(), GetParam().cleared);
	EXPECT_EQ(setting("server").empty(), GetParam().cleared);
	// The test never calls SaveService, so an emptied service in the file shows that the reset
	// wrote it itself.
	const QJsonObject saved = QJsonDocument::fromJson(vto::test::readFile(QString::fromStdString(path))).object();
	EXPECT_EQ(saved["settings"].toObject()["service"].toString().isEmpty(), GetParam().cleared)
		<< "a reset is saved; no reset leaves the file";
}

// "YouTube - RTMPS" matches "youtube" despite its suffix, while WHIP is cleared for "Twitch" but
// not for "twitch", so the spelling of the platform matters there. An empty platform clears
// nothing.
INSTANTIATE_TEST_SUITE_P(Platforms, StartupServicePlatformTest,
			 testing::Values(PlatformCase{"Twitch", "twitch", true}, PlatformCase{"WHIP", "Twitch", true},
					 PlatformCase{"WHIP", "twitch", false},
					 PlatformCase{"YouTube - RTMPS", "youtube", true},
					 PlatformCase{"Facebook Live", "youtube", false},
					 PlatformCase{"Twitch", "", false}),
			 [](const testing::TestParamInfo<PlatformCase> &info) {
				 // GoogleTest accepts only letters, digits and underscores in these names and
				 // needs them unique. "YouTube - RTMPS" for "youtube" becomes
				 // "YouTube___RTMPS_for_youtube3", the index at the end keeping names distinct.
				 std::string name = std::string(info.param.service) + "_for_" + info.param.platform;
				 for (char &c : name)
					 if (!isalnum(static_cast<unsigned char>(c)))
						 c = '_';
				 return name + std::to_string(info.index);
			 });

} // namespace
} // namespace startup_test

namespace startup_test {
namespace {

struct ProtocolCase {
	const char *name;
	const char *server;
	const char *simple_audio; // SimpleOutput/StreamAudioEncoder afterwards
	const char *adv_audio;    // AdvOut/AudioEncoder afterwards
};

void PrintTo(const ProtocolCase &c, std::ostream *os)
{
	*os << c.name;
}

class StartupServiceProtocolTest : public StartupServiceTest, public testing::WithParamInterface<ProtocolCase> {};

// Both encoders start as AAC, so Opus afterwards can only be the work of LoadService, and the RTMP
// cases show that a service without that need leaves the choice alone.
TEST_P(StartupServiceProtocolTest, OpusFollowsAServiceThatNeedsIt)
{
	config_t *profile = window()->ProfileConfig();
	// The two output modes name encoders differently: simple mode stores "aac" or "opus", advanced
	// mode the encoder id, "ffmpeg_aac" or "ffmpeg_opus".
	config_set_string(profile, "SimpleOutput", "StreamAudioEncoder", "aac");
	config_set_string(profile, "AdvOut", "AudioEncoder", "ffmpeg_aac");
	writeService(QByteArray("{\"type\":\"rtmp_custom\",\"settings\":{\"server\":\"") + GetParam().server + "\"}}");

	ASSERT_TRUE(window()->LoadService());
	EXPECT_STREQ(config_get_string(profile, "SimpleOutput", "StreamAudioEncoder"), GetParam().simple_audio);
	EXPECT_STREQ(config_get_string(profile, "AdvOut", "AudioEncoder"), GetParam().adv_audio);
}

INSTANTIATE_TEST_SUITE_P(Protocols, StartupServiceProtocolTest,
			 testing::Values(ProtocolCase{"ftl", "ftl://127.0.0.1", "opus", "ffmpeg_opus"},
					 ProtocolCase{"rtmp", "rtmp://127.0.0.1/live", "aac", "ffmpeg_aac"},
					 ProtocolCase{"rtmps", "rtmps://127.0.0.1/live", "aac", "ffmpeg_aac"}),
			 [](const testing::TestParamInfo<ProtocolCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace startup_test
