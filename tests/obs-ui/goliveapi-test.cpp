// The multitrack configuration exchange: the records' JSON form, where the
// request goes, what it posts to a local service and every answer's outcome.

#include "goliveapi-network.hpp"

#include "locale.hpp"

#include <harness/engine.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>

#include <future>
#include <mutex>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Checks the JSON exchange that configures multitrack video, from the records alone up to a full
// download from a local HTTP server. The first tests convert text to records and back and pick the
// URL from the arguments, without an engine. The others start an engine and an alert handler that
// records each alert and returns a preset answer. There the download runs on a worker while the
// test thread keeps the server going, and its outcome comes back as an optional error: none for
// success, otherwise a kind and a message that decide what the user sees.
TEST(GoLiveRecords, ReadsTheServicesAnswerByTheTablesDefaults)
{
	// An empty object is valid: lists come out empty and optional parts unset, with nothing
	// thrown.
	const GoLiveConfig empty = json::object().get<GoLiveConfig>();
	EXPECT_TRUE(empty.meta.config_id.empty());
	EXPECT_FALSE(empty.status.has_value());
	EXPECT_TRUE(empty.ingest_endpoints.empty());
	EXPECT_TRUE(empty.encoder_configurations.empty());
	EXPECT_TRUE(empty.audio_configurations.live.empty());
	EXPECT_FALSE(empty.audio_configurations.vod.has_value());

	struct StatusCase {
		const char *status;
		bool present;
		GoLiveStatusResult result;
	};
	// Case matters in a result, so "SUCCESS" is Unknown. A null or absent result still leaves a
	// status, while a null status counts as none.
	for (const StatusCase &c : {StatusCase{R"({"result":"SUCCESS"})", true, GoLiveStatusResult::Unknown},
				    StatusCase{R"({"result":"success"})", true, GoLiveStatusResult::Success},
				    StatusCase{R"({"result":"error"})", true, GoLiveStatusResult::Error},
				    StatusCase{R"({"result":null})", true, GoLiveStatusResult::Unknown},
				    StatusCase{R"({})", true, GoLiveStatusResult::Unknown},
				    StatusCase{"null", false, GoLiveStatusResult::Unknown}}) {
		SCOPED_TRACE(c.status);
		const auto config = json::parse(std::string(R"({"status":)") + c.status + "}").get<GoLiveConfig>();
		ASSERT_EQ(config.status.has_value(), c.present);
		if (c.present) {
			EXPECT_EQ(config.status->result, c.result);
		}
	}

	struct EncoderCase {
		const char *text;
		std::optional<obs_scale_type> scale;
		uint32_t width;
	};
	// An unknown scale name becomes OBS_SCALE_DISABLE, whereas null leaves the field unset.
	// Numbers convert as in C++: 1280.9 is cut to 1280 and true becomes 1. An absent width gives
	// 0.
	for (const EncoderCase &c : {EncoderCase{R"({"gpu_scale_type":"OBS_SCALE_BICUBIC"})", OBS_SCALE_BICUBIC, 0},
				     EncoderCase{R"({"gpu_scale_type":"bicubic"})", OBS_SCALE_DISABLE, 0},
				     EncoderCase{R"({"gpu_scale_type":null,"width":1280.9})", std::nullopt, 1280},
				     EncoderCase{R"({"width":true})", std::nullopt, 1}}) {
		SCOPED_TRACE(c.text);
		const auto encoder = json::parse(c.text).get<GoLiveVideoEncoderConfig>();
		EXPECT_EQ(encoder.gpu_scale_type, c.scale);
		EXPECT_EQ(encoder.width, c.width);
		EXPECT_EQ(encoder.height, 0u);
		EXPECT_FALSE(encoder.framerate.has_value());
		EXPECT_TRUE(encoder.settings.is_null());
	}

	// Conversion errors: nothing partly read is handed on.
	for (const char *bad : {R"({"encoder_configurations":[{"width":null}]})",
				R"({"audio_configurations":{"live":[{"codec":"aac","track_id":1,"channels":2}]}})",
				R"({"meta":{"service":"IVS"}})", R"({"ingest_endpoints":{}})", R"([])",
				R"({"encoder_configurations":[{"framerate":{"numerator":30}}]})"}) {
		// Absent and null differ: a width left out reads as 0, but a null one throws. So do
		// required members left out, such as settings, and a list where an object belongs, or the
		// reverse.
		SCOPED_TRACE(bad);
		EXPECT_THROW(json::parse(bad).get<GoLiveConfig>(), json::exception);
	}
	// The loop has shown that this text throws; here the message must also name the member left
	// out.
	try {
		json::parse(R"({"audio_configurations":{"live":[{"codec":"aac","track_id":1,"channels":2}]}})")
			.get<GoLiveConfig>();
	} catch (const json::exception &e) {
		EXPECT_NE(std::string(e.what()).find("settings"), std::string::npos) << e.what();
	}
}

TEST(GoLiveRecords, WritesEveryMemberWithNullForWhatIsAbsent)
{
	const json post = GoLivePostData{};
	for (const char *pointer : {"/capabilities/gaming_features", "/capabilities/gpu", "/capabilities/cpu/name",
				    "/capabilities/cpu/speed", "/preferences/maximum_aggregate_bitrate",
				    "/preferences/maximum_video_tracks", "/preferences/composition_gpu_index"}) {
		SCOPED_TRACE(pointer);
		// contains comes first because at throws for an absent path, and the point is that the
		// member exists and is null.
		ASSERT_TRUE(post.contains(json::json_pointer(pointer)));
		EXPECT_TRUE(post.at(json::json_pointer(pointer)).is_null());
	}
	EXPECT_EQ(post.at("service"), "IVS");
	EXPECT_EQ(post.at("schema_version"), "2024-06-04");
	EXPECT_EQ(post.at("client").at("name"), "ruz-orirav");

	// What is read is written back the same, settings included.
	const json answer = json::parse(R"({"meta":{"service":"IVS","schema_version":"1","config_id":"c1"},
		"status":null,"ingest_endpoints":[{"protocol":"RTMP","url_template":"rtmp://h/{stream_key}",
		"authentication":null}],"encoder_configurations":[{"type":"obs_x264","width":640,"height":360,
		"framerate":{"numerator":30,"denominator":1},"gpu_scale_type":"OBS_SCALE_LANCZOS",
		"settings":{"bitrate":900,"preset":"ultrafast"}}],"audio_configurations":{"live":[{"codec":"aac",
		"track_id":1,"channels":2,"settings":{"bitrate":160}}],"vod":null}})");
	// Unset optionals are written as null, so the text spells out its nulls to compare equal; the
	// order of members does not matter to the comparison.
	EXPECT_EQ(json(answer.get<GoLiveConfig>()), answer);
}

// A flag with nothing after it yields no URL, and the spelling is case-sensitive. With two flags
// the value of the first is taken.
TEST(GoLiveConfigUrl, TheFirstFlagWithAValueWins)
{
	struct Case {
		QStringList arguments;
		std::optional<QString> url;
	};
	const Case cases[] = {
		{{"VeltoCast"}, std::nullopt},
		{{"VeltoCast", "--config-url"}, std::nullopt},
		{{"VeltoCast", "--portable", "--config-url"}, std::nullopt},
		{{"VeltoCast", "--config-url", "http://a/", "--config-url", "http://b/"}, QString("http://a/")},
		{{"VeltoCast", "--Config-Url", "http://a/"}, std::nullopt},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.arguments.join(' ').toStdString());
		EXPECT_EQ(config_url_override(c.arguments), c.url);
	}
}

// An engine without modules: only the encoders a case registers exist.
class GoLiveExchangeTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A QWidget needs the application object, so this comes before parent is made.
		vto::test::app();
		ASSERT_TRUE(vto::test::startEngineOnX11());
		// Set only after a successful start: gtest runs TearDown even when SetUp has failed, and
		// shutdownEngine is then skipped.
		started = true;
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			// Reads the member at the time of the question, so a test can change the reply between
			// downloads.
			return answer;
		});
		parent = std::make_unique<QWidget>();
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		parent.reset();
		if (started)
			vto::test::shutdownEngine();
	}

	// Registers an encoder that exists to be listed: create returns null, so it could not encode.
	// libobs refuses a type without the basic callbacks, and asks audio ones for get_frame_size as
	// well. It copies the struct but keeps the id and codec pointers, so pass string literals.
	static void registerEncoder(const char *id, const char *codec, obs_encoder_type type)
	{
		obs_encoder_info info = {};
		info.id = id;
		info.type = type;
		info.codec = codec;
		info.get_name = [](void *) { return "test"; };
		info.create = [](obs_data_t *, obs_encoder_t *) -> void * { return nullptr; };
		info.destroy = [](void *) {};
		info.encode = [](void *, encoder_frame *, encoder_packet *, bool *) { return false; };
		info.get_frame_size = [](void *) -> size_t { return 1024; };
		obs_register_encoder(&info);
	}

	// Runs the download on a worker, as the stream start does, while this
	// thread serves the fixture and answers the questions.
	std::optional<MultitrackVideoError> download(const QString &url, GoLiveConfig *config = nullptr)
	{
		// The 3 is sent as maximum_video_tracks, the unset value before it as a null
		// maximum_aggregate_bitrate.
		GoLivePostData post = build_go_live_post_data("live_test_key", std::nullopt, 3u, false);
		// The lambda refers to post, url and config, which stay alive because get() below waits
		// for the worker before this function returns.
		auto task = std::async(std::launch::async, [&]() -> std::optional<MultitrackVideoError> {
			try {
				GoLiveConfig got = download_go_live_config(parent.get(), url, post, "Multitrack Test");
				// config is filled on success alone; on an error the caller's object stays as it
				// was.
				if (config)
					*config = got;
				return std::nullopt;
			} catch (const MultitrackVideoError &error) {
				return error;
			}
		});
		// A bare get() would block this thread, and the server and the questions are served from
		// it; so the wait polls until the worker is done.
		EXPECT_TRUE(vto::test::waitUntil([&] { return task.wait_for(0s) == std::future_status::ready; }, 15s));
		return task.get();
	}

	bool started = false;
	int answer = QDialogButtonBox::No;
	std::vector<vto::alerts::AlertRequest> alerts;
	std::unique_ptr<QWidget> parent;
	vto::test::LocalHttpServer server;
};

// Its own process: the encoder types it registers stay for the engine's life.
TEST_F(GoLiveExchangeTest, PostsTheMachineTheCodecsAndTheVideoSettings)
{
	// Codecs in the order the encoders were registered, each once.
	registerEncoder("test_h264_a", "h264", OBS_ENCODER_VIDEO);
	registerEncoder("test_aac", "aac", OBS_ENCODER_AUDIO);
	registerEncoder("test_hevc", "hevc", OBS_ENCODER_VIDEO);
	// Differs from the first in case only, so h264 must be listed once. hevc is reported as h265,
	// and the audio codec is left out.
	registerEncoder("test_h264_b", "H264", OBS_ENCODER_VIDEO);
	registerEncoder("test_av1", "av1", OBS_ENCODER_VIDEO);

	// Built before video is set up: the width is then 0 and the GPU index is absent, not 0.
	const GoLivePostData before = build_go_live_post_data("k", std::nullopt, std::nullopt, false);
	EXPECT_EQ(before.preferences.width, 0u) << "no video yet";
	EXPECT_FALSE(before.preferences.composition_gpu_index.has_value());

	ASSERT_TRUE(vto::test::resetVideo(320, 180));
	ASSERT_GT(server.start(), 0);
	server.route("/config", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", R"({"meta":{"service":"IVS","schema_version":"x",
			"config_id":"id-1"},"status":{"result":"success"},"encoder_configurations":[{"type":"obs_x264",
			"width":320,"height":180}],"ingest_endpoints":[{"protocol":"RTMP","url_template":"rtmp://x/{stream_key}",
			"authentication":"answer_key"}]})");
	});

	// The URL a Twitch service carries, there being no --config-url here.
	obs_module_t *services = nullptr;
	// The engine starts without modules, so the plug-in that provides rtmp_common is loaded by
	// hand, and initialised to register it.
	ASSERT_EQ(obs_open_module(&services, "/usr/lib/x86_64-linux-gnu/obs-plugins/rtmp-services.so",
				  "/usr/share/obs/obs-plugins/rtmp-services"),
		  MODULE_SUCCESS);
	ASSERT_TRUE(obs_init_module(services));
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "service", "Twitch");
	obs_data_set_string(settings, "multitrack_video_configuration_url",
			    (server.baseUrl() + "/config").toUtf8().constData());
	OBSServiceAutoRelease twitch = obs_service_create("rtmp_common", "twitch", settings, nullptr);
	const QString url = go_live_config_url(twitch);
	EXPECT_EQ(url, server.baseUrl() + "/config");

	// A static function fits the C callback; param carries the object. libobs logs from several
	// threads, hence the lock around text.
	struct EngineLog {
		static void take(int, const char *format, va_list args, void *param)
		{
			char text[8192];
			vsnprintf(text, sizeof(text), format, args);
			auto *self = static_cast<EngineLog *>(param);
			std::lock_guard lock(self->mutex);
			self->text += text;
			self->text += "\n";
		}
		std::mutex mutex;
		std::string text;
	} log;
	// The earlier handler is kept and put back straight after the download, because log is a local
	// that the engine must not write to later.
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
	base_get_log_handler(&previous, &previousParam);
	base_set_log_handler(&EngineLog::take, &log);
	GoLiveConfig config;
	EXPECT_FALSE(download(url, &config).has_value());
	base_set_log_handler(previous, previousParam);
	// Both documents are logged, neither stream key.
	EXPECT_NE(log.text.find("Go live POST data: "), std::string::npos);
	EXPECT_NE(log.text.find("Go live response data: "), std::string::npos);
	EXPECT_EQ(log.text.find("live_test_key"), std::string::npos) << log.text;
	EXPECT_EQ(log.text.find("answer_key"), std::string::npos) << log.text;
	EXPECT_EQ(config.meta.config_id, "id-1");
	ASSERT_EQ(config.ingest_endpoints.size(), 1u);
	// The key is hidden in the log alone; the returned record must still carry it.
	EXPECT_EQ(config.ingest_endpoints[0].authentication, "answer_key");

	ASSERT_EQ(server.requests().size(), 1);
	const auto request = server.requests().front();
	EXPECT_EQ(request.method, "POST");
	EXPECT_EQ(request.headers.value("content-type"), "application/json");
	const json body = json::parse(request.body.toStdString());
	EXPECT_EQ(body.at("service"), "IVS");
	EXPECT_EQ(body.at("authentication"), "live_test_key");
	EXPECT_EQ(body.at("client").at("supported_codecs"), json({"h264", "h265", "av1"}));
	EXPECT_EQ(body.at("client").at("version"), obs_get_version_string());
	const json &preferences = body.at("preferences");
	EXPECT_EQ(preferences.at("width"), 320);
	EXPECT_EQ(preferences.at("height"), 180);
	EXPECT_EQ(preferences.at("canvas_width"), 320);
	EXPECT_EQ(preferences.at("framerate"), json({{"numerator", 30}, {"denominator", 1}}));
	EXPECT_EQ(preferences.at("maximum_video_tracks"), 3);
	EXPECT_TRUE(preferences.at("maximum_aggregate_bitrate").is_null());
	EXPECT_EQ(preferences.at("composition_gpu_index"), 0);

	// The machine, read here on our own.
	QFile cpuinfo("/proc/cpuinfo");
	ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
	const QString cpu = QString::fromUtf8(cpuinfo.readAll());
	QFile meminfo("/proc/meminfo");
	ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
	// The kernel gives kB and the request bytes, so 16384000 kB should be sent as about
	// 16777216000; 4096 bytes of difference are allowed.
	const auto memTotal = QRegularExpression("^MemTotal:\\s*(\\d+) kB", QRegularExpression::MultilineOption)
				      .match(QString::fromUtf8(meminfo.readAll()))
				      .captured(1)
				      .toULongLong();
	const json &caps = body.at("capabilities");
	EXPECT_EQ(caps.at("cpu").at("logical_cores"),
		  cpu.count(QRegularExpression("^processor\\s*:", QRegularExpression::MultilineOption)));
	EXPECT_EQ(QString::fromStdString(caps.at("cpu").at("name").get<std::string>()),
		  QRegularExpression("^model name\\s*:\\s*(.+)$", QRegularExpression::MultilineOption)
			  .match(cpu)
			  .captured(1)
			  .trimmed());
	EXPECT_NEAR(caps.at("memory").at("total").get<double>(), double(memTotal * 1024), 4096.0);
	EXPECT_EQ(caps.at("system").at("name"), "Linux");
	EXPECT_TRUE(caps.at("gaming_features").is_null());
	// This machine's DRM class, as sysfs lists it.
	const QStringList cards = QDir("/sys/class/drm")
					  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
					  .filter(QRegularExpression("^card\\d+$"));
	// The anchored pattern takes card0 but not connectors such as card0-HDMI-A-1. Without the DRM
	// directory the list is null instead of empty.
	if (QDir("/sys/class/drm").exists())
		EXPECT_EQ(caps.at("gpu").size(), size_t(cards.size()));
	else
		EXPECT_TRUE(caps.at("gpu").is_null());
	EXPECT_TRUE(alerts.empty());
}

TEST_F(GoLiveExchangeTest, EveryFailureReachesTheUserAsItsKind)
{
	using Kind = MultitrackVideoError::Kind;
	ASSERT_GT(server.start(), 0);
	const QString oneTrack = R"("encoder_configurations":[{"type":"obs_x264"}])";
	struct Case {
		const char *name;
		int status;
		QString body;
		int answer;
		std::optional<Kind> kind; // none: the configuration is returned
		QString message;          // the key the message comes from
		int questions;
		QString asked; // text the question holds
	};
	// The HTTP status is judged before the body, so a 500 that says success is still a warning. An
	// error result is critical. A warning result asks the user only if there is an encoder
	// configuration to go on with; otherwise it fails without a question. Yes goes on, and No
	// gives Cancel.
	const Case cases[] = {
		{"http error with a json body",
		 500,
		 R"({"status":{"result":"success"}})",
		 0,
		 Kind::Warning,
		 "FailedToStartStream.ConfigRequestFailed",
		 0,
		 {}},
		{"empty body", 200, "", 0, Kind::Warning, "FailedToStartStream.FallbackToDefault", 0, {}},
		{"not an object", 200, "[1,2]", 0, Kind::Warning, "FailedToStartStream.FallbackToDefault", 0, {}},
		{"status error",
		 200,
		 R"({"status":{"result":"error","html_en_us":"<b>Banned</b>"}})",
		 0,
		 Kind::Critical,
		 "<b>Banned</b>",
		 0,
		 {}},
		{"error without html",
		 200,
		 R"({"status":{"result":"error"}})",
		 0,
		 Kind::Critical,
		 "FailedToStartStream.StatusMissingHTML",
		 0,
		 {}},
		{"warning without tracks",
		 200,
		 R"({"status":{"result":"warning"}})",
		 0,
		 Kind::Warning,
		 "FailedToStartStream.StatusMissingHTML",
		 0,
		 {}},
		{"warning declined", 200,
		 R"({"status":{"result":"warning","html_en_us":"Slow down"},)" + oneTrack + "}", QDialogButtonBox::No,
		 Kind::Cancel, "", 1, "Slow down"},
		{"warning accepted", 200,
		 R"({"status":{"result":"warning","html_en_us":"Slow down"},)" + oneTrack + "}", QDialogButtonBox::Yes,
		 std::nullopt, "", 1, "Slow down"},
		{"unknown status declined", 200, R"({"status":{"result":"SUCCESS"}})", QDialogButtonBox::No,
		 Kind::Cancel, "", 1, "FailedToStartStream.WarningUnknownStatus"},
		{"success", 200, R"({"status":{"result":"success"}})", 0, std::nullopt, "", 0, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Each case puts its own reply on the same path; the lambda refers to c, which lives in
		// cases until the test ends.
		server.route("/config", [&c](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", c.body.toUtf8(),
						   QHttpServerResponse::StatusCode(c.status));
		});
		alerts.clear();
		answer = c.answer;
		const auto error = download(server.baseUrl() + "/config");
		ASSERT_EQ(error.has_value(), c.kind.has_value());
		if (error) {
			EXPECT_EQ(error->kind, *c.kind);
			// A message with this prefix is a locale key to look up; another text, such as the
			// banned notice, is expected as it stands.
			const QString expected = c.message.startsWith("FailedToStartStream.")
							 ? lookup_text(c.message.toUtf8().constData())
							 : c.message;
			// Only the text before the first % is compared, since a placeholder there has been
			// filled in by now. An empty expectation means an empty message.
			if (!expected.isEmpty())
				EXPECT_TRUE(error->message.startsWith(expected.section('%', 0, 0)))
					<< error->message.toStdString();
			else
				EXPECT_TRUE(error->message.isEmpty());
		}
		ASSERT_EQ(int(alerts.size()), c.questions);
		if (c.questions) {
			EXPECT_EQ(alerts[0].kind, "question");
			EXPECT_TRUE(alerts[0].message.contains(c.asked)) << alerts[0].message.toStdString();
		}
	}

	// The unknown result is quoted as received.
	server.route("/config", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", R"({"status":{"result":"SUCCESS"}})");
	});
	alerts.clear();
	const QString unknownText = lookup_text("FailedToStartStream.WarningUnknownStatus");
	download(server.baseUrl() + "/config");
	ASSERT_EQ(alerts.size(), 1u);
	// The quote can appear only if the translated text has a place for it.
	if (unknownText.contains("%1")) {
		EXPECT_TRUE(alerts[0].message.contains("\"SUCCESS\"")) << alerts[0].message.toStdString();
	}

	// No URL: a critical error before any request is made.
	const int requests = server.requests().size();
	const auto missing = download("");
	ASSERT_TRUE(missing.has_value());
	EXPECT_EQ(missing->kind, Kind::Critical);
	EXPECT_EQ(server.requests().size(), requests);

	// Nobody listening: the request failed.
	const int port = server.port();
	// The port is read first, so the next request goes to one that has just stopped answering.
	server.stop();
	const auto refused = download(QString("http://127.0.0.1:%1/config").arg(port));
	ASSERT_TRUE(refused.has_value());
	EXPECT_EQ(refused->kind, Kind::Warning);
}

// The return value tells whether to try again, which takes a warning and the answer Yes. A
// critical error is shown and gives false, and a cancel shows nothing, even with Yes set as the
// answer.
TEST_F(GoLiveExchangeTest, PresentingAnErrorShowsWhatItsKindShows)
{
	struct Case {
		MultitrackVideoError error;
		int answer;
		const char *shown; // null: nothing shown
		bool retry;
	};
	const Case cases[] = {
		{MultitrackVideoError::warning("w"), QDialogButtonBox::Yes, "question", true},
		{MultitrackVideoError::warning("w"), QDialogButtonBox::No, "question", false},
		{MultitrackVideoError::critical("c"), QDialogButtonBox::Ok, "critical", false},
		{MultitrackVideoError::cancel(), QDialogButtonBox::Yes, nullptr, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error.message.toStdString());
		alerts.clear();
		answer = c.answer;
		EXPECT_EQ(c.error.presentToUser(parent.get(), "Multitrack Test"), c.retry);
		ASSERT_EQ(alerts.size(), c.shown ? 1u : 0u);
		if (c.shown) {
			EXPECT_EQ(alerts[0].kind, c.shown);
			EXPECT_EQ(alerts[0].title, lookup_text("Output.StartStreamFailed"));
			// Compares just the start, so the question may add text after the error's own message.
			EXPECT_TRUE(alerts[0].message.startsWith(c.error.message));
		}
	}
}

} // namespace
