/*
 * Prepares a profile in advanced mode, with its encoder settings as JSON files, and gives the
 * tests short ways to rebuild the handlers, start a stream and read an output's audio mixers. The
 * test's own encoders are registered before the modules load. SetUp then writes settings that a
 * test may still change, and they take effect at the next resetAdvanced. Alerts are collected in a
 * list instead of being shown, from SetUp until TearDown.
 */
#include "advanced-output-fixture.hpp"

#include <harness/test-env.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// libobs calls this when an output initializes the encoder, not when the encoder object is made.
// Creating the object therefore succeeds and the start of the output fails.
void *no_encoder(obs_data_t *, obs_encoder_t *)
{
	return nullptr;
}

void no_destroy(void *) {}

// Never reached, as no instance exists, but libobs refuses to register an encoder without create,
// destroy and encode callbacks.
bool no_encode(void *, encoder_frame *, encoder_packet *, bool *)
{
	return false;
}

void register_video_encoder(const char *id, void (*defaults)(obs_data_t *))
{
	// libobs copies this struct but keeps the id pointer, so the id must outlive the engine; both
	// callers pass constants.
	obs_encoder_info info = {};
	info.id = id;
	info.type = OBS_ENCODER_VIDEO;
	info.codec = "h264";
	info.get_name = [](void *) { return "test encoder"; };
	info.create = no_encoder;
	info.destroy = no_destroy;
	info.encode = no_encode;
	info.get_defaults = defaults;
	obs_register_encoder(&info);
}

} // namespace

void AdvancedOutputTest::registerTypesBeforeModules()
{
	// libobs keeps the first encoder registered under an id and rejects later ones, so registering
	// ahead of the modules makes this one count.
	register_video_encoder("jim_nvenc", [](obs_data_t *settings) {
		obs_data_set_default_bool(settings, "lookahead", true);
		obs_data_set_default_int(settings, "bitrate", 2500);
	});
	register_video_encoder(kFailingEncoder, [](obs_data_t *) {});
}

void AdvancedOutputTest::SetUp()
{
	OutputsEngineTest::SetUp();
	// A failed ASSERT in the base class returns from that method only, so without this check the
	// set-up would go on with no engine.
	if (HasFatalFailure())
		return;
	set("Output", "Mode", "Advanced");
	set("AdvOut", "Encoder", "obs_x264");
	set("AdvOut", "AudioEncoder", "ffmpeg_aac");
	set("AdvOut", "RecEncoder", "obs_x264");
	set("AdvOut", "RecAudioEncoder", "ffmpeg_aac");
	set("AdvOut", "RecType", "Standard");
	set("AdvOut", "RecFilePath", recordFolder.toUtf8().constData());
	set("AdvOut", "RecFormat2", "mkv");
	set("AdvOut", "RecTracks", 1);
	set("AdvOut", "FLVTrack", 1);
	set("AdvOut", "TrackIndex", 1);
	set("AdvOut", "TrackIndexV", 1);
	set("AdvOut", "VodTrackIndex", 2);
	set("AdvOut", "ApplyServiceSettings", 1);
	for (int n = 1; n <= 6; n++)
		set("AdvOut", ("Track" + std::to_string(n) + "Bitrate").c_str(), 128);
	writeJson("streamEncoder.json",
		  {{"rate_control", "CBR"}, {"bitrate", 400}, {"preset", "ultrafast"}, {"keyint_sec", 1}});
	writeJson("recordEncoder.json", {{"rate_control", "CRF"}, {"crf", 30}, {"preset", "ultrafast"}});
	// The handler captures this fixture, so TearDown has to remove it. It answers each alert as if
	// the user had pressed OK.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
}

void AdvancedOutputTest::TearDown()
{
	vto::alerts::clearHandler();
	OutputsEngineTest::TearDown();
}

void AdvancedOutputTest::writeJson(const char *file, const QJsonObject &object)
{
	QFile out(folder + "/" + file);
	ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
	out.write(QJsonDocument(object).toJson());
}

AdvancedOutput *AdvancedOutputTest::resetAdvanced()
{
	window->ResetOutputs();
	BasicOutputHandler *handler = window->OutputHandler() ? window->OutputHandler()->horizontalHandler() : nullptr;
	auto *advanced = dynamic_cast<AdvancedOutput *>(handler);
	EXPECT_NE(advanced, nullptr) << "an \"Advanced\" profile builds the advanced mode";
	// Null when the cast fails. EXPECT does not stop the test, so callers assert the result before
	// using it.
	return advanced;
}

AdvancedOutput *AdvancedOutputTest::vertical()
{
	return dynamic_cast<AdvancedOutput *>(window->OutputHandler()->verticalHandler());
}

bool AdvancedOutputTest::startStream(obs_service_t *service)
{
	window->SetService(service);
	int answers = 0;
	bool ready = false;
	window->OutputHandler()->SetupStreaming(service, [&](bool ok) { ready = ok, answers++; }, nullptr, {});
	// Exactly one answer is expected: a second one arriving before the check makes the count 2,
	// and the wait then times out.
	if (!vto::test::waitUntil([&] { return answers == 1; }, 5s) || !ready)
		return false;
	return window->OutputHandler()->StartStreaming(service, nullptr);
}

std::vector<size_t> AdvancedOutputTest::audioMixers(obs_output_t *output, const OBSEncoder (&tracks)[6])
{
	std::vector<size_t> mixers;
	// A one-track output answers every index with its only encoder.
	const bool multi = (obs_output_get_flags(output) & OBS_OUTPUT_MULTI_TRACK) != 0;
	for (size_t i = 0; i < (multi ? MAX_AUDIO_MIXES : 1); i++)
		if (obs_encoder_t *encoder = obs_output_get_audio_encoder(output, i)) {
			// Each track encoder was made on the mixer of its own index.
			const auto *found =
				std::find_if(std::begin(tracks), std::end(tracks),
					     [encoder](const OBSEncoder &track) { return track == encoder; });
			// The position in the track array is the mixer number, 0 to 5, so 99 cannot be
			// mistaken for one.
			mixers.push_back(found == std::end(tracks) ? 99 : size_t(found - std::begin(tracks)));
		}
	return mixers;
}

} // namespace outputs_test
