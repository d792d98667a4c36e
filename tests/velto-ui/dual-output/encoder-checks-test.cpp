// The stream's codecs against the selected service: the table, the
// controller's checks on a real profile and channel store, and the audio
// question's answer.

#include "dual-output-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "main/VTOEncoderChecks.h"

#include <libwidgetkit/ChannelDefines.h>

#include <QFile>

#include <optional>

namespace dual_output_test {
namespace {

// Checks which codecs a streaming service takes, first through free functions alone and then
// through the main window with a real profile and channel store. The table tests turn a platform,
// a data type and a service string into a key, then ask whether that key accepts a codec. The
// fixture tests put the same facts into service.json, the store and the profile, since the
// window's checks take no channel or service as an argument. The store is reached through a shared
// instance, so the fixture empties it after each test. The last test follows a refused codec up to
// the point where a stream would start.
TEST(EncoderChecks, TheServiceKeyAndItsCodecs)
{
	struct Case {
		const char *what;
		const char *platform;
		int dataType;
		const char *service;
		const char *codec;
		const char *key;
		bool accepted;
	};
	// The service string does not count equally everywhere. For YouTube with data type 1,
	// "whatever" ends in the key "YouTube - RTMPS" and hevc passes, while "YouTube - HLS" keeps
	// its own key and refuses av1. Data type 3 gives "Custom RTMP" from an empty string. DEFALUT
	// is compared letter for letter, so its spelling here has to match what the function returns.
	const Case cases[] = {
		{"YouTube over HLS, av1", "YouTube", 1, "YouTube - HLS", "av1", "YouTube - HLS", false},
		{"YouTube over RTMPS, av1", "YouTube", 1, "YouTube - RTMPS", "av1", "YouTube - RTMPS", true},
		{"YouTube, any other service string", "YouTube", 1, "whatever", "hevc", "YouTube - RTMPS", true},
		{"Twitch over WHIP, hevc", "Twitch", 1, "WHIP", "hevc", "WHIP", false},
		{"Twitch over RTMP", "Twitch", 1, "Twitch", "h264", "Twitch", true},
		{"custom RTMP, hevc", "Custom", 3, "", "hevc", "Custom RTMP", true},
		{"data type 2 takes the service string", "Twitch", 2, "Twitch", "hevc", "Twitch", false},
		{"Facebook", "Facebook", 1, "", "h264", "Facebook Live", true},
		{"another platform", "Somewhere", 1, "", "hevc", "DEFALUT", false},
		{"shopping live, hevc", "Torvu Shopping LIVE", 1, "", "hevc", "Torvu Shopping LIVE", true},
		{"a codec id compares exactly", "Custom", 3, "", "HEVC", "Custom RTMP", false},
		{"an unknown service string", "", 0, "Nowhere", "h264", "Nowhere", false},
	};
	// A record without a data type counts as custom RTMP.
	EXPECT_EQ(codec_record_data_type({{"channel_name", "Custom"}}), 3);
	EXPECT_EQ(codec_record_data_type({{channel_data::g_data_type, 1}}), 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const QString key = codec_service_key(c.platform, c.dataType, c.service);
		// The key is checked apart from the verdict because different keys can refuse the same
		// codec: hevc fails for both "WHIP" and "Twitch", so a wrong key could still give the
		// expected flag.
		EXPECT_EQ(key, c.key);
		EXPECT_EQ(service_accepts_codec(key, c.codec), c.accepted);
	}
}

TEST(EncoderChecks, TheAudioEncoderRuleIsCaseSensitive)
{
	struct Case {
		const char *encoder;
		bool whip;
		bool suits;
	};
	// An encoder suits one transport only: ffmpeg_aac without WHIP, ffmpeg_opus with it. Plain
	// "AAC" fails even without WHIP, which is why the profile test below expects a question for
	// it.
	const Case cases[] = {
		{"ffmpeg_aac", false, true}, {"AAC", false, false},         {"ffmpeg_aac", true, false},
		{"ffmpeg_opus", true, true}, {"ffmpeg_opus", false, false}, {"", false, false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(audio_encoder_suits(c.encoder, c.whip), c.suits) << c.encoder << " whip " << c.whip;
	// The empty service name leaves no quotes behind.
	EXPECT_EQ(audio_codec_question("For \"%1\" the codec \"%2\" becomes \"%3\".", true),
		  "For the codec \"AAC\" becomes \"Opus\".");
	// The flag picks the codec that is needed, not the one in use: true asks to go from AAC to
	// Opus, false from Opus to AAC.
	EXPECT_EQ(audio_codec_question("For \"%1\" the codec \"%2\" becomes \"%3\".", false),
		  "For the codec \"Opus\" becomes \"AAC\".");
}

class EncoderChecksTest : public DualOutputTest {
protected:
	void TearDown() override
	{
		// Channels left behind would count as selected in the next test, where a second channel is
		// enough to turn hevc from accepted to refused.
		VTOChannelDataAPI::instance()->clearAll();
		DualOutputTest::TearDown();
	}
	// Adds one channel and returns once the store can read it back. Without a data type the key is
	// left out of the record altogether, the case that counts as custom RTMP. A failed ASSERT
	// leaves only this helper, so the calling test still runs on.
	void selectChannel(const QString &uuid, const QString &platform, std::optional<int> dataType)
	{
		QVariantMap record{{channel_data::g_channelUUID, uuid},
				   {"channel_name", platform},
				   {channel_data::g_channelUserStatus, 1}};
		if (dataType)
			record.insert(channel_data::g_data_type, *dataType);
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		store->addChannelInfo(record, false);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !store->getChannelInfo(uuid).isEmpty(); }, 5s));
	}
	// Replaces the whole service file, as WriteOnly truncates it. The name is pasted into the JSON
	// unescaped, so it must hold no quote or backslash. The file is closed, and so flushed, when
	// the function returns.
	void saveService(const char *service)
	{
		QFile file(folder + "/service.json");
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(QByteArray("{\"type\":\"rtmp_common\",\"settings\":{\"service\":\"") + service + "\"}}");
	}
	config_t *profile() { return window->ProfileConfig(); }
};

TEST_F(EncoderChecksTest, TheConfiguredEncodersCodecAgainstTheSelectedChannels)
{
	QString codec;
	// x264 streams h264, which every service takes.
	saveService("Twitch");
	selectChannel("{twitch}", "Twitch", 1);
	// The codec comes back through the reference argument; the return value only says whether the
	// selected channel takes it.
	EXPECT_TRUE(window->CheckCurrentEncoder(codec));
	EXPECT_EQ(codec, "h264");
	EXPECT_FALSE(window->CheckSupportEncoder("hevc"));
	EXPECT_FALSE(window->CheckSupportEncoder(""));

	// A custom RTMP channel.
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->removeChannelInfo("{twitch}", false, false);
	// The Twitch channel has to be gone before the custom one arrives. With both in the store the
	// two-channel rule would apply and hevc would be refused below.
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->getChannelInfo("{twitch}").isEmpty(); }, 5s));
	selectChannel("{custom}", "Custom", 3);
	EXPECT_TRUE(window->CheckSupportEncoder("hevc"));

	// Two channels: only h264.
	selectChannel("{youtube}", "YouTube", 1);
	// Either channel alone would take hevc, as the table shows for "Custom RTMP" and "YouTube -
	// RTMPS", so this refusal comes from there being two.
	EXPECT_FALSE(window->CheckSupportEncoder("hevc"));
	EXPECT_TRUE(window->CheckSupportEncoder("h264"));

	// No output mode: nothing to check against.
	config_remove_value(profile(), "Output", "Mode");
	EXPECT_FALSE(window->CheckCurrentEncoder(codec));
	EXPECT_FALSE(window->CheckAndModifyAAC());
}

// CheckAndModifyAudio returns false at once and leaves the question to a queued call. Draining the
// queue asks it, and a Yes writes the simple and the advanced encoder and saves the profile. For
// ffmpeg_aac over WHIP that means "opus" in one section and "ffmpeg_opus" in the other.
TEST_F(EncoderChecksTest, YesSwitchesBothOutputModesToTheNeededCodecAndSaves)
{
	struct Case {
		const char *what;
		const char *encoder;
		bool whip;
		int answerButton;
		const char *simple, *advanced;
	};
	const Case cases[] = {
		{"AAC over WHIP, yes", "ffmpeg_aac", true, QDialogButtonBox::Yes, "opus", "ffmpeg_opus"},
		{"upper-case AAC, yes", "AAC", false, QDialogButtonBox::Yes, "aac", "ffmpeg_aac"},
		{"upper-case AAC, no", "AAC", false, QDialogButtonBox::No, "AAC", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		config_set_string(profile(), "SimpleOutput", "StreamAudioEncoder", c.encoder);
		config_remove_value(profile(), "AdvOut", "AudioEncoder");
		// Saved before the check so that the file starts from this row's values. Otherwise the
		// "no" row would still find the "aac" that the row before it saved.
		config_save(profile());
		alerts.clear();
		answer = c.answerButton;
		EXPECT_FALSE(window->CheckAndModifyAudio(c.whip));
		EXPECT_TRUE(alerts.isEmpty()) << "asked later, not now";
		frame_test::drainQueuedCalls();
		ASSERT_EQ(alerts.size(), 1);
		EXPECT_EQ(alerts[0].kind, "question");
		EXPECT_TRUE(alerts[0].message.contains(c.whip ? "Opus\"?" : "AAC\"?"))
			<< alerts[0].message.toStdString();
		// Two quotes side by side would be the trace of an empty service name put into the
		// question.
		EXPECT_FALSE(alerts[0].message.contains("\"\"")) << alerts[0].message.toStdString();
		// Opened afresh from disk, because the profile in memory would show the new values even if
		// nothing had been saved.
		ConfigFile saved;
		ASSERT_EQ(saved.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING),
			  CONFIG_SUCCESS);
		EXPECT_STREQ(config_get_string(saved, "SimpleOutput", "StreamAudioEncoder"), c.simple);
		const char *advanced = config_get_string(saved, "AdvOut", "AudioEncoder");
		if (c.advanced) {
			EXPECT_STREQ(advanced, c.advanced);
		} else {
			// This newly opened file has no defaults registered, so null means that the key is
			// absent: a No wrote nothing there.
			EXPECT_EQ(advanced, nullptr);
		}
	}
	// A suitable encoder asks nothing.
	config_set_string(profile(), "SimpleOutput", "StreamAudioEncoder", "ffmpeg_aac");
	alerts.clear();
	EXPECT_TRUE(window->CheckAndModifyAudio(false));
	// The question is asked through the queue, so an empty list means something only after
	// draining.
	frame_test::drainQueuedCalls();
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(EncoderChecksTest, TheServiceNameAndWhetherRecordingSharesTheStreamEncoder)
{
	struct Name {
		const char *given, *stored;
	};
	for (const Name &n : {Name{"YouTube", "YouTube - RTMPS"}, Name{"Twitch - WHIP", "WHIP"},
			      Name{"Twitch - RTMPS", "Twitch"}, Name{"Custom", "Custom"}}) {
		window->setServiceName(n.given);
		EXPECT_EQ(window->getServiceName(), n.stored);
	}

	struct Rec {
		const char *mode, *quality, *recType, *recEncoder;
		bool toFile;
		bool shared;
	};
	// The two modes decide by different keys. Simple looks at the quality, where "Stream" shares
	// the encoder and "stream" does not; the advanced rows look at the recording type and encoder,
	// and there the mode may be written in lower case. A null leaves the key as an earlier row set
	// it, so "Small" is still stored during the advanced rows.
	const Rec cases[] = {
		{"Simple", "Stream", nullptr, nullptr, false, true},
		{"Simple", "stream", nullptr, nullptr, false, false},
		{"Simple", "Small", nullptr, nullptr, false, false},
		{"advanced", nullptr, "Standard", "none", false, true},
		{"Advanced", nullptr, "Standard", "obs_x264", false, false},
		{"Advanced", nullptr, "ffmpeg", "none", true, true},
		{"Advanced", nullptr, "FFmpeg", "none", false, false},
	};
	for (const Rec &r : cases) {
		SCOPED_TRACE(std::string(r.mode) + " " + (r.quality ? r.quality : "") + (r.recType ? r.recType : ""));
		config_set_string(profile(), "Output", "Mode", r.mode);
		if (r.quality)
			config_set_string(profile(), "SimpleOutput", "RecQuality", r.quality);
		if (r.recType)
			config_set_string(profile(), "AdvOut", "RecType", r.recType);
		if (r.recEncoder)
			config_set_string(profile(), "AdvOut", "RecEncoder", r.recEncoder);
		config_set_bool(profile(), "AdvOut", "FFOutputToFile", r.toFile);
		EXPECT_EQ(window->checkRecEncoder(), r.shared);
	}
}

TEST_F(EncoderChecksTest, GoingLiveWithHevcOnTwitchIsRefusedBeforeAnyOutputStarts)
{
	saveService("Twitch");
	selectChannel("{twitch}", "Twitch", 1);
	// Only the encoder's codec is read: a registered hevc encoder that never encodes.
	static obs_encoder_info hevc = [] {
		obs_encoder_info info = {};
		info.id = "encoder_checks_hevc";
		info.type = OBS_ENCODER_VIDEO;
		info.codec = "hevc";
		info.get_name = [](void *) { return "hevc for the checks"; };
		// No instance can come of this, and none is needed: the codec is looked up by the
		// encoder's id alone.
		info.create = [](obs_data_t *, obs_encoder_t *) -> void * { return nullptr; };
		info.destroy = [](void *) {};
		info.encode = [](void *, encoder_frame *, encoder_packet *, bool *) { return false; };
		return info;
	}();
	obs_register_encoder(&hevc);
	// If the registration had failed, the codec would be null and the stream might be refused for
	// another reason than hevc on Twitch.
	ASSERT_STREQ(obs_get_encoder_codec("encoder_checks_hevc"), "hevc");
	config_set_string(profile(), "Output", "Mode", "Advanced");
	config_set_string(profile(), "AdvOut", "Encoder", "encoder_checks_hevc");
	alerts.clear();
	EXPECT_FALSE(startStreamingCheck());
	EXPECT_FALSE(obs_video_active()) << "an output started";
	ASSERT_FALSE(alerts.isEmpty());
	EXPECT_EQ(alerts.last().kind, "warning");
	EXPECT_TRUE(alerts.last().message.contains("hevc")) << alerts.last().message.toStdString();
}

} // namespace
} // namespace dual_output_test
