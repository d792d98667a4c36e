// The Output page's container and codec knowledge over Debian's FFmpeg 5.1:
// the recording table and its FFmpeg fallback, the muxer and encoder lists
// of the custom output, the combo-box operations and the recording formats.
// Expectations come from the container table as the page documents it and
// from the ffmpeg program's own listings.

#include "output-formats.hpp"
#include "settings-dialog-fixture.hpp"

#include <harness/engine.h>

#include <gtest/gtest.h>

#include <obs.h>

#include <QComboBox>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <dlfcn.h>

namespace outputformats_test {

// The names that `ffmpeg <listing>` prints in its second column for lines
// whose flags contain `flag`, split at commas ("sdl,sdl2").
std::set<std::string> ffmpegListing(const char *listing, char flag)
{
	QProcess ffmpeg;
	ffmpeg.start("ffmpeg", {"-hide_banner", listing});
	// A program that is missing or takes longer than 20 seconds gives an empty set. Callers have
	// to check for that before they compare, or two empty lists would agree.
	if (!ffmpeg.waitForFinished(20000))
		return {};
	std::set<std::string> names;
	bool inTable = false;
	for (const QString &line : QString::fromUtf8(ffmpeg.readAllStandardOutput()).split('\n')) {
		// The legend above this line explains the flags in the same two-column form: from ".E =
		// Muxing supported" the name "=" would be taken. Names count only after the "--".
		if (line.trimmed() == "--") {
			inTable = true;
			continue;
		}
		if (!inTable || line.size() < 4)
			continue;
		// A line such as "  E sdl,sdl2  SDL2 output device" becomes "E", "sdl,sdl2" and the
		// description. The flag is looked for in the first field and the names are split from the
		// second.
		const QStringList fields = line.simplified().split(' ');
		if (fields.size() < 2 || !fields[0].contains(QChar(flag)))
			continue;
		for (const QString &name : fields[1].split(','))
			names.insert(name.toStdString());
	}
	return names;
}

// Returns a pointer into the caller's vector, or null when no name matches exactly. The vector has
// to outlive the pointer, which is why the tests keep the list in a variable of their own.
const FFmpegFormat *formatNamed(const std::vector<FFmpegFormat> &formats, const char *name)
{
	for (const FFmpegFormat &format : formats) {
		if (std::strcmp(format.name, name) == 0)
			return &format;
	}
	return nullptr;
}

// An entry without a codec gives a default FFmpegCodec with a null name, which becomes an empty
// string here. That keeps the result the same length as the list, and strings can be counted by
// their content.
std::vector<std::string> codecNames(QComboBox &combo)
{
	std::vector<std::string> names;
	for (int i = 0; i < combo.count(); i++) {
		const FFmpegCodec codec = combo.itemData(i).value<FFmpegCodec>();
		names.push_back(codec.name ? codec.name : "");
	}
	return names;
}

// The cases go by the ids of the recording formats, not by FFmpeg's names. Letter case matters,
// and a null on either side is refused.
TEST(OutputFormats, ContainerTableAcceptsItsCodecsOnly)
{
	struct Case {
		const char *container;
		const char *codec;
		bool accepted;
	};
	const Case cases[] = {
		{"mkv", "h264", true},
		{"mkv", "vp9", true},
		{"mkv", "prores", true},
		{"flv", "h264", true},
		{"flv", "aac", true},
		{"flv", "hevc", false},
		{"flv", "opus", false},
		{"mpegts", "opus", true},
		{"mp4", "opus", true},
		{"fragmented_mp4", "opus", true},
		{"hybrid_mp4", "opus", true},
		{"mov", "opus", false},
		{"fragmented_mov", "opus", false},
		{"hls", "opus", false},
		{"hls", "hevc", true},
		{"mov", "prores", true},
		{"fragmented_mov", "prores", true},
		{"mp4", "prores", false},
		{"mpegts", "prores", false},
		{"mp4", "pcm_f32le", true},
		{"mov", "flac", false},
		{"mp4", "av1", true},
		{"mov", "av1", false},
		// The table never lists codecs outside its own set.
		{"mp4", "mp3", false},
		{"webm", "h264", false},
		{"MKV", "h264", false},
		{nullptr, "h264", false},
		{"flv", nullptr, false},
	};
	for (const Case &c : cases) {
		// The pair is printed on failure, since the line number is the same for each case. A null
		// is replaced by a word because streaming a null character pointer is undefined.
		EXPECT_EQ(ContainerSupportsCodec(c.container, c.codec), c.accepted)
			<< (c.container ? c.container : "(null)") << " / " << (c.codec ? c.codec : "(null)");
	}
}

TEST(OutputFormats, BuiltinCodecsAreTheTablesEleven)
{
	for (const char *codec :
	     {"h264", "hevc", "av1", "prores", "aac", "opus", "alac", "flac", "pcm_s16le", "pcm_s24le", "pcm_f32le"})
		EXPECT_TRUE(IsBuiltinCodec(codec)) << codec;
	// vp9 is in this list although the table test accepts it in mkv: a container may take a codec
	// that is not one of the built-in ones.
	for (const char *codec : {"mp3", "vp9", "H264", "", "pcm_s32le"})
		EXPECT_FALSE(IsBuiltinCodec(codec)) << codec;
	EXPECT_FALSE(IsBuiltinCodec(nullptr));
}

// The codec comes first and the format second here, the reverse of ContainerSupportsCodec and
// RecordingCodecCompatible. All the arguments are character pointers, so the compiler does not
// notice a swap.
TEST(OutputFormats, FFmpegJudgesOnlyWhatItKnowsByShortName)
{
	EXPECT_TRUE(FFCodecAndFormatCompatible("mp3", "mp4"));
	EXPECT_TRUE(FFCodecAndFormatCompatible("h264", "flv"));
	EXPECT_TRUE(FFCodecAndFormatCompatible("aac", "adts"));
	EXPECT_FALSE(FFCodecAndFormatCompatible("mpeg2video", "flv"));
	EXPECT_FALSE(FFCodecAndFormatCompatible("no_such_codec", "mp4"));
	EXPECT_FALSE(FFCodecAndFormatCompatible("h264", "no_such_format"));
	// A file extension is not a short name.
	EXPECT_FALSE(FFCodecAndFormatCompatible("h264", "mkv"));
	// "mkv" fails above because FFmpeg's short name for that muxer is "matroska". Names that
	// cannot be looked up, nulls included, count as incompatible.
	EXPECT_FALSE(FFCodecAndFormatCompatible(nullptr, "mp4"));
	EXPECT_FALSE(FFCodecAndFormatCompatible("h264", nullptr));
}

TEST(OutputFormats, RecordingRuleAsksFFmpegOnlyForCodecsOutsideTheTable)
{
	struct Case {
		const char *container;
		const char *codec;
		bool compatible;
	};
	const Case cases[] = {
		// FFmpeg's adts muxer takes AAC, but a built-in codec is judged by
		// the table alone, which does not know the container.
		{"adts", "aac", false}, {"flv", "hevc", false},   {"mkv", "no_such_codec", true}, {"mp4", "mp3", true},
		{"flv", "mp3", true},   {"flv", "vorbis", false}, {"mov", "opus", false},         {"mp4", "aac", true},
	};
	// mp3 shows the fallback: the table alone refuses it in mp4, but it is not a built-in codec,
	// so FFmpeg is asked and accepts it. An unknown codec still passes in mkv, where FFmpeg on its
	// own would refuse it.
	for (const Case &c : cases)
		EXPECT_EQ(RecordingCodecCompatible(c.container, c.codec), c.compatible)
			<< c.container << " / " << c.codec;
}

// FFmpeg lists its output devices among the muxers once libavdevice has
// registered them; the machine has the library (ffmpeg uses it) but not its
// development files.
bool outputformatsRegisterDevices()
{
	// The handle is not closed, because the registered devices are structures inside this library
	// and FFmpeg goes on pointing to them. Another major version of the library has another file
	// name, and the function then returns false.
	void *library = dlopen("libavdevice.so.59", RTLD_NOW | RTLD_GLOBAL);
	if (!library)
		return false;
	auto registerAll = reinterpret_cast<void (*)()>(dlsym(library, "avdevice_register_all"));
	if (!registerAll)
		return false;
	registerAll();
	return true;
}

TEST(OutputFormats, SupportedFormatsAreFFmpegsMuxersWithoutOutputDevices)
{
	// Has to come before the list is asked for, or there would be no devices to leave out. The
	// registration lasts for the whole process, so tests that run later in it have the devices
	// among the muxers too.
	ASSERT_TRUE(outputformatsRegisterDevices());
	ASSERT_TRUE(av_guess_format("alsa", nullptr, nullptr)) << "the devices are muxers now";
	const std::set<std::string> muxers = ffmpegListing("-muxers", 'E');
	const std::set<std::string> devices = ffmpegListing("-devices", 'E');
	ASSERT_GT(muxers.size(), 100u) << "ffmpeg -muxers listed nothing";
	ASSERT_TRUE(devices.count("alsa")) << "ffmpeg -devices listed nothing";

	std::set<std::string> expected;
	// Output devices appear in both listings, so the expected names are the muxers minus the
	// devices.
	for (const std::string &name : muxers) {
		if (!devices.count(name))
			expected.insert(name);
	}
	std::set<std::string> listed;
	// One format can carry several names separated by commas. They are split in the same way as
	// the program's listing, so that both sides hold single names.
	for (const FFmpegFormat &format : GetSupportedFormats()) {
		for (const QString &name : QString(format.name).split(','))
			listed.insert(name.toStdString());
	}
	std::vector<std::string> onlyListed, onlyExpected;
	// set_difference needs sorted input, which std::set provides. Both directions are taken, so a
	// failure tells an extra format from a missing one.
	std::set_difference(listed.begin(), listed.end(), expected.begin(), expected.end(),
			    std::back_inserter(onlyListed));
	std::set_difference(expected.begin(), expected.end(), listed.begin(), listed.end(),
			    std::back_inserter(onlyExpected));
	EXPECT_TRUE(onlyListed.empty()) << "first listed only: " << (onlyListed.empty() ? "" : onlyListed.front());
	EXPECT_TRUE(onlyExpected.empty()) << "first missing: " << (onlyExpected.empty() ? "" : onlyExpected.front());
}

TEST(OutputFormats, FormatCodecsFollowTheMuxersTags)
{
	const std::vector<FFmpegFormat> formats = GetSupportedFormats();
	const FFmpegFormat *flv = formatNamed(formats, "flv");
	ASSERT_TRUE(flv);

	// With false, only encoders whose codec the muxer has a tag for are listed. The names are
	// those of encoders, so H.264 appears as libx264 and MP3 as libmp3lame.
	std::set<std::string> strict;
	for (const FFmpegCodec &codec : GetFormatCodecs(*flv, false))
		strict.insert(codec.name);
	for (const char *name : {"libx264", "aac", "flv", "libmp3lame"})
		EXPECT_TRUE(strict.count(name)) << name;
	for (const char *name : {"libvpx-vp9", "libopus", "ass"})
		EXPECT_FALSE(strict.count(name)) << name;

	// With true the tags are ignored, and VP9 turns up for FLV. Each name must still lead back to
	// an encoder with the same codec id.
	std::set<std::string> all;
	for (const FFmpegCodec &codec : GetFormatCodecs(*flv, true)) {
		all.insert(codec.name);
		const AVCodec *encoder = avcodec_find_encoder_by_name(codec.name);
		ASSERT_TRUE(encoder) << codec.name << " is no encoder";
		EXPECT_EQ(codec.id, static_cast<int>(encoder->id)) << codec.name;
	}
	EXPECT_TRUE(all.count("libvpx-vp9"));
	EXPECT_GT(all.size(), strict.size());

	struct Case {
		const char *name;
		FFmpegCodecType type;
	};
	for (const Case &c : {Case{"libx264", FFmpegCodecType::VIDEO}, Case{"aac", FFmpegCodecType::AUDIO},
			      Case{"ass", FFmpegCodecType::UNKNOWN}}) {
		// Without this flag an encoder absent from the list would skip the type check and pass.
		// "ass" is a subtitle encoder, neither video nor audio, and so has the type UNKNOWN.
		bool found = false;
		for (const FFmpegCodec &codec : GetFormatCodecs(*flv, true)) {
			if (std::strcmp(codec.name, c.name) == 0) {
				found = true;
				EXPECT_EQ(codec.type, c.type) << c.name;
			}
		}
		EXPECT_TRUE(found) << c.name;
	}
}

TEST(OutputFormats, DefaultEncoderOfAFormat)
{
	const std::vector<FFmpegFormat> formats = GetSupportedFormats();
	const FFmpegFormat *mp4 = formatNamed(formats, "mp4");
	ASSERT_TRUE(mp4);

	const FFmpegCodec video = mp4->GetDefaultEncoder(FFmpegCodecType::VIDEO);
	EXPECT_STREQ(video.name, "libx264");
	EXPECT_EQ(video.id, AV_CODEC_ID_H264);
	EXPECT_EQ(video.type, FFmpegCodecType::VIDEO);
	EXPECT_TRUE(video.long_name);
	const FFmpegCodec audio = mp4->GetDefaultEncoder(FFmpegCodecType::AUDIO);
	EXPECT_STREQ(audio.name, "aac");
	EXPECT_EQ(audio.type, FFmpegCodecType::AUDIO);

	// A format has no default for the type UNKNOWN, and the result is the empty codec: null name
	// and id 0.
	const FFmpegCodec none = mp4->GetDefaultEncoder(FFmpegCodecType::UNKNOWN);
	EXPECT_EQ(none.name, nullptr);
	EXPECT_EQ(none.id, 0);

	// FFmpeg decodes VP6 but has no encoder for it.
	FFmpegFormat own;
	own.name = "own_muxer";
	own.video_codec = AV_CODEC_ID_VP6;
	// When no encoder exists for the default codec, the result keeps the codec's id but takes the
	// format's own name and has no long name. Code that reads the name cannot count on it being an
	// encoder.
	const FFmpegCodec fallback = own.GetDefaultEncoder(FFmpegCodecType::VIDEO);
	EXPECT_STREQ(fallback.name, "own_muxer");
	EXPECT_EQ(fallback.long_name, nullptr);
	EXPECT_EQ(fallback.id, AV_CODEC_ID_VP6);
	EXPECT_EQ(fallback.type, FFmpegCodecType::VIDEO);
	EXPECT_EQ(own.GetDefaultEncoder(FFmpegCodecType::AUDIO).name, nullptr) << "no audio codec at all";
}

TEST(OutputFormats, ComboOperationsFindAddAndReplace)
{
	// Widgets need a running Qt application object, so this comes before the first combo box.
	settings_dialog_test::settingsApp();
	QComboBox combo;
	combo.addItem("a string item", QString("libx264"));
	combo.addItem("no data");
	AddCodec(&combo, {"aac", "AAC (Advanced Audio Coding)", AV_CODEC_ID_AAC, FFmpegCodecType::AUDIO});
	AddCodec(&combo, {"bare", nullptr, 7, FFmpegCodecType::AUDIO});
	AddCodec(&combo, {nullptr, nullptr, 0, FFmpegCodecType::UNKNOWN});

	// Items carry the codec by value, under the type's own name.
	EXPECT_TRUE(QMetaType::fromName("FFmpegCodec").isValid());
	EXPECT_EQ(combo.itemData(2).metaType(), QMetaType::fromName("FFmpegCodec"));
	// The text joins the short and the long name; the entry after it has no long name and shows
	// the short one alone.
	EXPECT_EQ(combo.itemText(2), "aac - AAC (Advanced Audio Coding)");
	EXPECT_EQ(combo.itemText(3), "bare");
	EXPECT_EQ(FindEncoder(&combo, "aac", AV_CODEC_ID_AAC), 2);
	EXPECT_EQ(FindEncoder(&combo, "aac", AV_CODEC_ID_MP3), -1) << "the id must match too";
	EXPECT_EQ(FindEncoder(&combo, "libx264", 0), -1) << "a string item never matches";
	// Entry 1 has no data and would read as an empty codec as well, but the search passes over it
	// and finds entry 4, which really holds one.
	EXPECT_EQ(FindEncoder(&combo, "", 0), 4) << "an empty name matches a null one";
	EXPECT_EQ(FindEncoder(&combo, nullptr, 0), 4);

	// The default encoder of a format takes the place of its plain entry.
	FFmpegFormat format;
	format.name = "adts";
	format.audio_codec = AV_CODEC_ID_AAC;
	// The plain AAC entry is removed and the default one is added at the end, so the count stays
	// the same while the position moves from 2 to the last. Its text ends in the lookup key
	// because no translation is loaded here.
	const int before = combo.count();
	AddDefaultCodec(&combo, format, FFmpegCodecType::AUDIO);
	EXPECT_EQ(combo.count(), before);
	const int found = FindEncoder(&combo, "aac", AV_CODEC_ID_AAC);
	EXPECT_EQ(found, combo.count() - 1);
	EXPECT_EQ(combo.itemText(found),
		  "aac - AAC (Advanced Audio Coding) (Basic.Settings.Output.Adv.FFmpeg.AVEncoderDefault)");

	FFmpegFormat own;
	own.name = "own_muxer";
	own.video_codec = AV_CODEC_ID_VP6;
	// The list has no VP6 entry to replace, so this one is simply added, under the format's name.
	AddDefaultCodec(&combo, own, FFmpegCodecType::VIDEO);
	EXPECT_EQ(combo.itemText(combo.count() - 1), "own_muxer (Basic.Settings.Output.Adv.FFmpeg.AVEncoderDefault)");
}

TEST(OutputFormats, FormatListOffersMuxersWithACodec)
{
	settings_dialog_test::settingsApp();
	QComboBox combo;
	QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
	FillFFmpegFormatList(&combo, GetSupportedFormats());
	// Adding the first entry to an empty combo box normally changes its index from -1 to 0 and
	// emits this signal. The fill has to keep that quiet, or the page would react to a half-filled
	// list.
	EXPECT_EQ(changes.count(), 0);

	ASSERT_GT(combo.count(), 1);
	EXPECT_EQ(combo.itemText(0), "Basic.Settings.Output.Adv.FFmpeg.FormatDefault");
	EXPECT_EQ(combo.itemData(1).metaType(), QMetaType::fromName("FFmpegFormat"));
	EXPECT_TRUE(combo.itemData(0).isNull());

	std::set<std::string> texts;
	QStringList sorted;
	// Starts at 1 because the default entry stays on top, outside the sorted part. The order is
	// that of the displayed texts, remarks included.
	for (int i = 1; i < combo.count(); i++) {
		texts.insert(combo.itemText(i).toStdString());
		sorted << combo.itemText(i);
		EXPECT_TRUE(combo.itemData(i).canConvert<FFmpegFormat>()) << i;
	}
	QStringList expectedOrder = sorted;
	std::sort(expectedOrder.begin(), expectedOrder.end());
	EXPECT_EQ(sorted, expectedOrder);

	EXPECT_TRUE(texts.count("mp4"));
	EXPECT_TRUE(texts.count("flv"));
	EXPECT_TRUE(texts.count("wav (Basic.Settings.Output.Adv.FFmpeg.FormatAudio)"));
	EXPECT_TRUE(texts.count("image2 (Basic.Settings.Output.Adv.FFmpeg.FormatVideo)"));
	// Matroska has an audio-only twin of the same name.
	EXPECT_TRUE(texts.count("matroska"));
	EXPECT_TRUE(texts.count("matroska (Basic.Settings.Output.Adv.FFmpeg.FormatAudio)"));
	// Subtitle and metadata muxers carry neither codec.
	for (const char *name : {"srt", "ffmetadata", "srt (Basic.Settings.Output.Adv.FFmpeg.FormatAudio)"})
		EXPECT_FALSE(texts.count(name)) << name;
}

TEST(OutputFormats, CodecListsOfAFormat)
{
	settings_dialog_test::settingsApp();
	const std::vector<FFmpegFormat> formats = GetSupportedFormats();
	const FFmpegFormat *flv = formatNamed(formats, "flv");
	ASSERT_TRUE(flv);

	QComboBox audio, video;
	QSignalSpy audioChanges(&audio, &QComboBox::currentIndexChanged);
	FillFFmpegCodecLists(&audio, &video, *flv, false);
	EXPECT_EQ(audioChanges.count(), 0);

	for (QComboBox *combo : {&audio, &video}) {
		ASSERT_GT(combo->count(), 1);
		EXPECT_EQ(combo->itemText(0), "Basic.Settings.Output.Adv.FFmpeg.AVEncoderDisable");
		const FFmpegCodec empty = combo->itemData(0).value<FFmpegCodec>();
		EXPECT_EQ(empty.name, nullptr);
		EXPECT_EQ(empty.id, 0);
		QStringList rest;
		for (int i = 1; i < combo->count(); i++)
			rest << combo->itemText(i);
		QStringList expectedOrder = rest;
		std::sort(expectedOrder.begin(), expectedOrder.end());
		EXPECT_EQ(rest, expectedOrder);
	}

	// FLV's default video encoder is listed once, with the remark.
	const std::vector<std::string> videoNames = codecNames(video);
	// A default that was added beside its plain entry, instead of in its place, would be counted
	// twice.
	EXPECT_EQ(std::count(videoNames.begin(), videoNames.end(), "flv"), 1);
	const int flvIndex = FindEncoder(&video, "flv", AV_CODEC_ID_FLV1);
	ASSERT_GE(flvIndex, 0);
	EXPECT_TRUE(video.itemText(flvIndex).endsWith("(Basic.Settings.Output.Adv.FFmpeg.AVEncoderDefault)"));
	EXPECT_NE(FindEncoder(&video, "libx264", AV_CODEC_ID_H264), -1);
	EXPECT_EQ(FindEncoder(&video, "libvpx-vp9", AV_CODEC_ID_VP9), -1);
	EXPECT_NE(FindEncoder(&audio, "aac", AV_CODEC_ID_AAC), -1);
	EXPECT_EQ(FindEncoder(&audio, "libx264", AV_CODEC_ID_H264), -1) << "video encoders stay out of the audio list";
	const std::vector<std::string> audioNames = codecNames(audio);
	EXPECT_EQ(std::count(audioNames.begin(), audioNames.end(), "ass"), 0);

	// Kept to compare with the second fill. The larger count alone would also fit a list that was
	// appended to, so the encoder and the first entry are checked as well.
	const int strictCount = video.count();
	FillFFmpegCodecLists(&audio, &video, *flv, true);
	EXPECT_GT(video.count(), strictCount) << "a refill replaces, and ignoring the tags offers more";
	EXPECT_NE(FindEncoder(&video, "libvpx-vp9", AV_CODEC_ID_VP9), -1);
	EXPECT_EQ(video.itemText(0), "Basic.Settings.Output.Adv.FFmpeg.AVEncoderDisable");
}

TEST(OutputFormats, RecordingFormatListsOfBothModes)
{
	settings_dialog_test::settingsApp();
	const std::vector<std::pair<std::string, std::string>> rows = {
		{"flv", "Basic.Settings.Output.Format.FLV"},
		{"mkv", "Basic.Settings.Output.Format.MKV"},
		{"mp4", "Basic.Settings.Output.Format.MP4"},
		{"mov", "Basic.Settings.Output.Format.MOV"},
		{"fragmented_mp4", "Basic.Settings.Output.Format.fMP4"},
		{"fragmented_mov", "Basic.Settings.Output.Format.fMOV"},
		{"mpegts", "Basic.Settings.Output.Format.TS"},
		{"hls", "Basic.Settings.Output.Format.HLS"},
	};
	for (bool advanced : {false, true}) {
		QComboBox combo;
		AddRecordingFormats(&combo, advanced);
		// Both modes share the same rows in the same order. hls is the last one and only the
		// advanced mode has it, so the simple list is the first seven.
		const size_t expected = advanced ? 8 : 7;
		ASSERT_EQ(static_cast<size_t>(combo.count()), expected) << advanced;
		for (size_t i = 0; i < expected; i++) {
			EXPECT_EQ(combo.itemData(int(i)).toString().toStdString(), rows[i].first);
			EXPECT_EQ(combo.itemText(int(i)).toStdString(), rows[i].second);
		}
		EXPECT_EQ(combo.findData(QString("hls")), advanced ? 7 : -1);
		EXPECT_EQ(combo.findData(QString("hybrid_mp4")), -1) << "libobs 29 cannot write it";
	}
	// A stored hybrid_mp4 is turned into mp4, which the lists do offer; other ids and null come
	// back as they are.
	EXPECT_STREQ(OfferedRecordingFormat("hybrid_mp4"), "mp4");
	EXPECT_STREQ(OfferedRecordingFormat("mkv"), "mkv");
	EXPECT_EQ(OfferedRecordingFormat(nullptr), nullptr);
}

// A video encoder type of the test's own, registered with the engine.
const char *outputformatsTestEncoderName(void *)
{
	return "Output formats test HEVC";
}
void *outputformatsTestEncoderCreate(obs_data_t *, obs_encoder_t *)
{
	// A null from create would mean failure to libobs, so some other value is returned. It points
	// to nothing, and the destroy and encode functions here do not touch it.
	return reinterpret_cast<void *>(1);
}
void outputformatsTestEncoderDestroy(void *) {}
bool outputformatsTestEncoderEncode(void *, encoder_frame *, encoder_packet *, bool *received)
{
	*received = false;
	// Success without a packet: received stays false, so nothing reads the packet. The test
	// registers the type but creates no encoder from it.
	return true;
}

TEST(OutputFormats, EncoderAvailableNamesRegisteredTypesOnly)
{
	settings_dialog_test::settingsApp();
	ASSERT_TRUE(vto::test::startEngineOnX11());
	// Shuts the engine down however the test ends. It is declared after the assertion on the
	// start, so an engine that failed to start is not shut down.
	struct Shutdown {
		~Shutdown() { vto::test::shutdownEngine(); }
	} shutdown;

	// Checked before the registration, so that the true result further down can only come from it.
	EXPECT_FALSE(EncoderAvailable("outputformats_test_hevc"));
	// Zeroed first, so the callbacks that are not set stay null. libobs refuses an encoder type
	// that lacks one of its required callbacks, which is why the empty functions above exist.
	obs_encoder_info info = {};
	info.id = "outputformats_test_hevc";
	info.type = OBS_ENCODER_VIDEO;
	info.codec = "hevc";
	info.get_name = outputformatsTestEncoderName;
	info.create = outputformatsTestEncoderCreate;
	info.destroy = outputformatsTestEncoderDestroy;
	info.encode = outputformatsTestEncoderEncode;
	obs_register_encoder(&info);

	EXPECT_TRUE(EncoderAvailable("outputformats_test_hevc"));
	EXPECT_FALSE(EncoderAvailable("outputformats_test_hev")) << "a prefix is not the id";
	EXPECT_FALSE(EncoderAvailable("OUTPUTFORMATS_TEST_HEVC"));
	EXPECT_FALSE(EncoderAvailable(""));
	EXPECT_FALSE(EncoderAvailable(nullptr));
}

} // namespace outputformats_test
