// Stream keys in what the outputs log: JSON rendered for the log, and the
// profile sections logged at each start.

#include "goliveapi-censoredjson.hpp"
#include "window-basic-main-outputs.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <QFile>

#include <mutex>
#include <string>
#include <vector>

namespace {

TEST(CensoredJsonText, ReplacesEveryStringAuthenticationAndKeepsTheRest)
{
	// The three cases are a string at the top, a string inside an array, and a null, which is not
	// a string and so stays.
	const auto value = nlohmann::json::parse(
		R"({"b":{"authentication":null},"authentication":"top-key","a":[{"authentication":"inner-key","n":1}]})");
	const nlohmann::json copy = value;
	// nlohmann::json sorts object keys, so the expected text runs a, authentication, b although
	// the input starts with b.
	EXPECT_EQ(
		censored_json_text(value).toStdString(),
		R"({"a":[{"authentication":"CENSORED","n":1}],"authentication":"CENSORED","b":{"authentication":null}})");
	EXPECT_EQ(value, copy) << "the caller's value is not changed";

	const auto small = nlohmann::json::parse(R"({"authentication":"k","name":"Ünïcode"})");
	EXPECT_EQ(censored_json_text(small, true).toStdString(),
		  "{\n    \"authentication\": \"CENSORED\",\n    \"name\": \"Ünïcode\"\n}");
	// The bytes FF FE are not valid UTF-8, so writing them out throws, and the exception reaches
	// the caller.
	EXPECT_THROW(censored_json_text(nlohmann::json("\xff\xfe")), nlohmann::json::exception);
}

// Collects log messages for as long as it lives. The handler is given this object's address, so
// the object must not be moved or copied while installed.
struct JournalLines {
	JournalLines() { vto_set_log_handler(&JournalLines::take, this); }
	~JournalLines() { vto_reset_log_handler(); }
	static bool take(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
			 const char *message, void *param)
	{
		auto *self = static_cast<JournalLines *>(param);
		// Messages can come from other threads than the one that reads them, so both sides take
		// the lock.
		std::lock_guard lock(self->mutex);
		// Building a std::string from a null pointer is undefined, so a null message is kept as an
		// empty line.
		self->lines.emplace_back(message ? message : "");
		return true;
	}
	std::string all()
	{
		std::lock_guard lock(mutex);
		std::string text;
		// The newline after each message lets a test match the end of a value: "RecTracks=5\n"
		// does not match RecTracks=50.
		for (const std::string &line : lines)
			text += line + "\n";
		return text;
	}
	std::mutex mutex;
	std::vector<std::string> lines;
};

TEST(ProfileSectionLog, KeepsStreamKeysOfTheConfigurationOverrideOut)
{
	const QString path = vto::test::makeTempDir("profile") + "/basic.ini";
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("[General]\nName=test\n"
		   "[Stream1]\nIgnoreRecommended=false\n"
		   "MultitrackVideoConfigOverride={\"ingest_endpoints\":[{\"protocol\":\"RTMP\","
		   "\"url_template\":\"rtmp://127.0.0.1/live/{stream_key}\",\"authentication\":\"live_7f3a_secret\"}],"
		   "\"encoder_configurations\":[{\"type\":\"obs_x264\",\"width\":1280}]}\n"
		   "[AdvOut]\nFFURL=rtmp://127.0.0.1/live\nRecTracks=5\n"
		   "[Other]\nMultitrackVideoConfigOverride={\"authentication\":\"kept_because_not_stream1\"}\n");
	file.close();

	JournalLines journal;
	// Clears what the logging keeps between calls, so the result does not depend on earlier tests.
	// It is repeated before the second call below.
	reset_profile_section_log_for_testing();
	log_profile_sections(path.toUtf8().constData(), "test");
	const std::string text = journal.all();
	EXPECT_EQ(text.find("live_7f3a_secret"), std::string::npos) << text;
	EXPECT_NE(text.find(R"("authentication":"CENSORED")"), std::string::npos) << text;
	// The rest of the override, commas and all, reaches the log as written.
	EXPECT_NE(text.find(R"("encoder_configurations":[{"type":"obs_x264","width":1280}])"), std::string::npos)
		<< text;
	EXPECT_NE(text.find("RecTracks=5\n"), std::string::npos) << text;
	EXPECT_EQ(text.find("Name=test"), std::string::npos) << "[General] is not logged";

	// An override that is not JSON may still hold a key: none of it is logged.
	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
	// The string and the object are never closed, so the value cannot be parsed and the key cannot
	// be singled out for replacement.
	file.write("[Stream1]\nMultitrackVideoConfigOverride={\"authentication\":\"half_written_key\n");
	file.close();
	reset_profile_section_log_for_testing();
	log_profile_sections(path.toUtf8().constData(), "test");
	// The journal still holds the lines of the first call. The strings looked for here are new, so
	// those lines cannot satisfy or break these checks.
	EXPECT_EQ(journal.all().find("half_written_key"), std::string::npos) << journal.all();
	EXPECT_NE(journal.all().find("MultitrackVideoConfigOverride=***"), std::string::npos);
}

} // namespace
