// Multitrack video through the advanced mode, for real: the configuration
// from a local service, the first track streamed to nginx under the
// configuration's key, the dump file, the incompatible-settings question
// and the audio layout check.

#include "advanced-output-fixture.hpp"

#include "locale.hpp"
#include "multitrack-video-output.hpp"

#include <harness/ffprobe.h>
#include <harness/http-server.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <QFileInfo>

#include <optional>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Two local servers stand in for the outside: config answers the configuration request and nginx
// takes the published stream. The tests that stream start nginx, set the answer, reset the
// advanced output, make the service, run setUp and only then call StartStreaming.
class MultitrackStreamTest : public AdvancedOutputTest {
protected:
	void SetUp() override
	{
		AdvancedOutputTest::SetUp();
		// A fatal assertion in the base SetUp only returns from that function, so it has to be
		// checked for here before going on.
		if (HasFatalFailure())
			return;
		// nginx is left to each test, because one of them has to set the publish notify URL before
		// starting it.
		ASSERT_GT(config.start(), 0);
		set("Stream1", "EnableMultitrackVideo", 1);
		set("Stream1", "MultitrackVideoMaximumAggregateBitrateAuto", 1);
		set("Stream1", "MultitrackVideoMaximumVideoTracksAuto", 1);
	}

	void answerWith(int channels)
	{
		// The port is written into the body at this call. Only %1 and %2 are replaced by arg, so
		// {stream_key} reaches the client as a literal placeholder.
		const QString url = QString("rtmp://127.0.0.1:%1/live/{stream_key}").arg(nginx.port());
		const QByteArray body = QString(R"({"meta":{"service":"IVS","schema_version":"2024-06-04",
			"config_id":"cfg-7"},"status":{"result":"success"},
			"ingest_endpoints":[{"protocol":"RTMP","url_template":"%1","authentication":"ingest_key_9"}],
			"encoder_configurations":[
			 {"type":"obs_x264","width":160,"height":90,"framerate":{"numerator":30,"denominator":1},
			  "settings":{"rate_control":"CBR","bitrate":300,"preset":"ultrafast","keyint_sec":1}},
			 {"type":"obs_x264","width":320,"height":180,"framerate":{"numerator":30,"denominator":1},
			  "settings":{"rate_control":"CBR","bitrate":600,"preset":"ultrafast","keyint_sec":1}}],
			"audio_configurations":{"live":[{"codec":"aac","track_id":1,"channels":%2,
			  "settings":{"bitrate":128}}]}})")
						.arg(url)
						.arg(channels)
						.toUtf8();
		// The body is captured by value, since the route is answered long after this function has
		// returned.
		config.route("/config", [body](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", body);
		});
	}

	// The key given here differs from the endpoint's ingest_key_9, so the name nginx reports shows
	// which of the two was used.
	OBSServiceAutoRelease twitch()
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "service", "Twitch");
		obs_data_set_string(settings, "server", "auto");
		obs_data_set_string(settings, "key", "user_key");
		obs_data_set_string(settings, "multitrack_video_configuration_url",
				    (config.baseUrl() + "/config").toUtf8().constData());
		OBSServiceAutoRelease service = obs_service_create("rtmp_common", "twitch", settings, nullptr);
		window->SetService(service);
		return service;
	}

	// The set-up's answer, once the prepare on the worker has ended.
	std::optional<bool> setUp(obs_service_t *service)
	{
		// An empty value means no answer came in time. Tests compare with a filled optional, so a
		// time-out fails even where false is expected.
		std::optional<bool> ready;
		window->OutputHandler()->SetupStreaming(service, [&](bool ok) { ready = ok; }, nullptr, {});
		vto::test::waitUntil([&] { return ready.has_value(); }, 30s);
		return ready;
	}

	vto::test::LocalHttpServer config;
	vto::test::RtmpServer nginx;
};

TEST_F(MultitrackStreamTest, StreamsTheFirstTrackUnderTheConfigurationsKeyAndDumpsIt)
{
	QList<QByteArray> publishes;
	config.route("/publish", [&](const QHttpServerRequest &request) {
		publishes.push_back(request.body());
		return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
	});
	// nginx posts each publish to this route as form data, and the handler's OK lets the stream go
	// on.
	nginx.setPublishNotifyUrl(config.baseUrl() + "/publish");
	ASSERT_TRUE(nginx.start()) << nginx.errorLog().toStdString();
	answerWith(2);
	set("Stream1", "MultitrackVideoStreamDumpEnabled", 1);

	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->multitrackVideo);
	OBSServiceAutoRelease service = twitch();
	ASSERT_EQ(setUp(service), std::optional<bool>(true));
	EXPECT_TRUE(handler->multitrackVideoActive);
	ASSERT_TRUE(window->OutputHandler()->StartStreaming(service, nullptr));
	ASSERT_TRUE(waitFor("StreamingStart", 15s));
	{
		// The block drops this reference before the stop; held any longer, it would keep the
		// output findable by name in the wait below.
		OBSOutputAutoRelease stream = handler->StreamingOutput();
		EXPECT_STREQ(obs_output_get_name(stream), "rtmp multitrack video");
		// Two seconds of frames cover more than one keyframe interval, which the configuration
		// sets to one second.
		ASSERT_TRUE(waitForOutputFrames(stream, 2 * framesPerSecond()));
	}
	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	// Both sets go, on this thread, once their outputs have ended.
	EXPECT_TRUE(vto::test::waitUntil(
		[] {
			OBSOutputAutoRelease stream = obs_get_output_by_name("rtmp multitrack video");
			OBSOutputAutoRelease dump = obs_get_output_by_name("flv multitrack video");
			return !stream && !dump;
		},
		10s));
	EXPECT_FALSE(OBSOutputAutoRelease(handler->multitrackVideo->StreamOutput()));

	ASSERT_EQ(config.requests().size() >= 1, true);
	EXPECT_EQ(config.requests().front().url.path(), "/config");
	ASSERT_FALSE(publishes.isEmpty());
	// The stream is published as ingest_key_9?clientConfigId=cfg-7. nginx splits it at the
	// question mark, so the name and the argument arrive as separate fields.
	EXPECT_TRUE(publishes.front().contains("name=ingest_key_9")) << publishes.front().toStdString();
	EXPECT_TRUE(publishes.front().contains("clientConfigId=cfg-7")) << publishes.front().toStdString();

	// The recording goes by the stream name without its arguments.
	const QString streamed = nginx.recordingPath("ingest_key_9");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(streamed); }, 5s));
	auto probe = vto::test::ffprobe(streamed);
	ASSERT_TRUE(probe && probe->firstOf("video"));
	// 160x90 is the first encoder configuration; the second track would show up as 320x180.
	EXPECT_EQ(probe->firstOf("video")->width, 160);
	EXPECT_EQ(probe->firstOf("video")->height, 90);

	const QString dumped = QString::fromStdString(handler->lastRecordingPath);
	EXPECT_TRUE(dumped.endsWith(".flv")) << dumped.toStdString();
	auto dump = vto::test::ffprobe(dumped);
	ASSERT_TRUE(dump && dump->firstOf("video")) << dumped.toStdString();
	EXPECT_EQ(dump->firstOf("video")->width, 160);
	ASSERT_NE(dump->firstOf("audio"), nullptr);
}

TEST_F(MultitrackStreamTest, StreamDelayAsksAboutTheIncompatibleSettings)
{
	ASSERT_TRUE(nginx.start()) << nginx.errorLog().toStdString();
	answerWith(2);
	set("Output", "DelayEnable", 1);
	set("Output", "DelaySec", 2);
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	OBSServiceAutoRelease service = twitch();

	// The handler captures this by reference, so a later assignment changes the answer without
	// installing a new handler.
	int reply = QDialogButtonBox::Cancel;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return reply;
	});
	ASSERT_EQ(setUp(service), std::optional<bool>(true));
	// Set-up has succeeded even with incompatible settings; it is the start that fails when the
	// question is answered with Cancel.
	EXPECT_FALSE(window->OutputHandler()->StartStreaming(service, nullptr));
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "question");
	EXPECT_EQ(alerts[0].defaultButton, int(QDialogButtonBox::Cancel));
	EXPECT_FALSE(handler->multitrackVideoActive);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !handler->multitrackVideo->StreamOutput(); }, 5s))
		<< "Cancel releases what was prepared";
	// Cancel must leave the user's own setting as it was.
	EXPECT_TRUE(config_get_bool(profile, "Output", "DelayEnable"));

	// "Turn them off and keep them off": the three keys are written false.
	alerts.clear();
	reply = QDialogButtonBox::YesToAll;
	set("Output", "DynamicBitrate", 1);
	// Cancel released the prepared outputs, so a second start needs a new set-up first.
	ASSERT_EQ(setUp(service), std::optional<bool>(true));
	ASSERT_TRUE(window->OutputHandler()->StartStreaming(service, nullptr));
	ASSERT_EQ(alerts.size(), 1u);
	for (const char *key : {"DelayEnable", "NewSocketLoopEnable", "DynamicBitrate"}) {
		SCOPED_TRACE(key);
		// A key that was never written could also read false from its default. This check tells a
		// stored false from that, which matters for NewSocketLoopEnable, as this test does not set
		// it.
		EXPECT_TRUE(config_has_user_value(profile, "Output", key));
		EXPECT_FALSE(config_get_bool(profile, "Output", key));
	}
	ASSERT_TRUE(waitFor("StreamingStart", 15s));
	OBSOutputAutoRelease stream = handler->StreamingOutput();
	// DelaySec is still 2 here, so zero shows that the delay was switched off for this very start
	// and not just in the profile.
	EXPECT_EQ(obs_output_get_active_delay(stream), 0u) << "no delay on this start";
	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
}

TEST_F(MultitrackStreamTest, AudioLayoutTheStudioDoesNotRunEndsInCancel)
{
	ASSERT_TRUE(nginx.start()) << nginx.errorLog().toStdString();
	AdvancedOutput *handler = resetAdvanced();
	ASSERT_NE(handler, nullptr);
	OBSServiceAutoRelease service = twitch();

	// A stereo studio: mono is asked about, six channels are beyond it.
	struct Case {
		int channels;
		bool alerted;
		bool ready;
	};
	// The refused case runs first, so multitrackVideoActive has to turn true through the second
	// set-up and cannot be left over from the first.
	for (const Case &c : {Case{1, true, false}, Case{6, false, true}}) {
		SCOPED_TRACE(c.channels);
		alerts.clear();
		answerWith(c.channels);
		EXPECT_EQ(setUp(service), std::optional<bool>(c.ready));
		ASSERT_EQ(alerts.size(), c.alerted ? 1u : 0u);
		if (c.alerted) {
			EXPECT_EQ(alerts[0].kind, "critical");
			EXPECT_EQ(alerts[0].title, lookup_text("MultitrackVideo.IncompatibleSettings.Title"));
		}
		EXPECT_EQ(handler->multitrackVideoActive.load(), c.ready);
	}
}

// Only the settings of the created service are read, so neither nginx nor the configuration route
// is needed.
TEST_F(MultitrackStreamTest, ServiceTakesTheFirstRtmpIngestAndBuildsItsKey)
{
	struct Case {
		const char *name;
		const char *endpoints;
		// Without a value the server comes from the endpoint's url_template; with one, this URL
		// takes its place.
		std::optional<std::string> customUrl;
		// The user's key, which counts only when the chosen endpoint brings no authentication of
		// its own.
		const char *key;
		const char *configId;
		const char *server;
		const char *wantKey;
	};
	// In the first case the placeholder is cut from the server, and the template's t=2 goes ahead
	// of the key's own x=1, with clientConfigId last. In the second the empty configuration id
	// adds no argument, and the key "later" stays unused because its endpoint is not the first
	// match. In the third the custom URL replaces the server, yet the endpoint's "auth" still wins
	// over "user".
	const Case cases[] = {
		{"template without its key part",
		 R"([{"protocol":"RTMP","url_template":"rtmp://a/app/{stream_key}?t=2"}])", std::nullopt, "abc?x=1",
		 "C", "rtmp://a/app", "abc?t=2&x=1&clientConfigId=C"},
		{"rtmps counts; the first match wins",
		 R"([{"protocol":"rtmps","url_template":"rtmps://b/app"},
		     {"protocol":"RTMP","url_template":"rtmp://c/app","authentication":"later"}])",
		 std::nullopt, "k", "", "rtmps://b/app", "k"},
		{"custom URL with the endpoint's key",
		 R"([{"protocol":"RTMP","url_template":"rtmp://d/app/{stream_key}","authentication":"auth"}])",
		 std::string("rtmp://custom/live"), "user", "id", "rtmp://custom/live", "auth?clientConfigId=id"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Within this loop the name hides the fixture's HTTP server.
		GoLiveConfig config;
		config.meta.config_id = c.configId;
		config.ingest_endpoints = nlohmann::json::parse(c.endpoints).get<std::vector<GoLiveIngestEndpoint>>();
		OBSService service = create_multitrack_service(config, c.customUrl, c.key);
		ASSERT_TRUE(service);
		OBSDataAutoRelease settings = obs_service_get_settings(service);
		EXPECT_STREQ(obs_data_get_string(settings, "server"), c.server);
		EXPECT_STREQ(obs_data_get_string(settings, "key"), c.wantKey);
	}

	struct Failure {
		const char *endpoints;
		std::optional<std::string> customUrl;
	};
	// The first has an endpoint but no RTMP one. The second holds an empty string, which is a
	// custom URL that was given and not the same as std::nullopt.
	for (const Failure &f : {Failure{R"([{"protocol":"SRT","url_template":"srt://e"}])", std::nullopt},
				 Failure{"[]", std::string()}}) {
		GoLiveConfig config;
		config.ingest_endpoints = nlohmann::json::parse(f.endpoints).get<std::vector<GoLiveIngestEndpoint>>();
		// Caught by hand and not with EXPECT_THROW, because the kind of the error is checked as
		// well.
		try {
			create_multitrack_service(config, f.customUrl, "k");
			ADD_FAILURE() << "no service without an RTMP ingest or with an empty custom URL";
		} catch (const MultitrackVideoError &error) {
			EXPECT_EQ(error.kind, MultitrackVideoError::Kind::Warning);
		}
	}
}

} // namespace
} // namespace outputs_test
