/*
 * Answers which codecs fit which container and fills the combo boxes that offer them. Recording
 * formats are judged by a fixed table first, with FFmpeg consulted for codecs outside the built-in
 * list; the custom output's lists come straight from FFmpeg's registered muxers and encoders.
 * Combo entries carry whole FFmpegFormat or FFmpegCodec values as item data, which FindEncoder()
 * later reads back to locate an entry. The list fillers share one order: add, sort, then insert
 * the fixed first entry, with signals blocked throughout.
 */
#include "output-formats.hpp"

#include "locale.hpp"

#include <obs.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QVariant>

#include <cstring>
#include <map>
#include <set>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

using CodecSet = std::set<std::string>;

// Codecs whose fit is decided by the container table alone. RecordingCodecCompatible() does not
// ask FFmpeg about a name listed here, so adding one also means adding it to each container that
// takes it.
const CodecSet &builtin_codecs()
{
	static const CodecSet codecs = {"h264", "hevc", "av1",       "prores",    "aac",      "opus",
					"alac", "flac", "pcm_s16le", "pcm_s24le", "pcm_f32le"};
	return codecs;
}

// An empty set means "takes everything", so a container whose codecs are not yet known must not be
// entered as {}. Each id in RecordingFormatRows() has a key here; a new row without one would have
// all built-in codecs refused.
const std::map<std::string, CodecSet> &container_codecs()
{
	static const CodecSet mp4 = {"h264", "hevc", "av1",       "aac",       "opus",
				     "alac", "flac", "pcm_s16le", "pcm_s24le", "pcm_f32le"};
	static const CodecSet mov = {"h264", "hevc", "prores", "aac", "alac", "pcm_s16le", "pcm_s24le", "pcm_f32le"};
	static const std::map<std::string, CodecSet> table = {
		{"flv", {"h264", "aac"}},
		{"mpegts", {"h264", "hevc", "aac", "opus"}},
		{"hls", {"h264", "hevc", "aac"}},
		{"mp4", mp4},
		{"fragmented_mp4", mp4},
		{"hybrid_mp4", mp4},
		{"mov", mov},
		{"fragmented_mov", mov},
		// Every codec goes into Matroska.
		{"mkv", {}},
	};
	return table;
}

FFmpegCodecType codec_type(AVMediaType type)
{
	switch (type) {
	case AVMEDIA_TYPE_VIDEO:
		return FFmpegCodecType::VIDEO;
	case AVMEDIA_TYPE_AUDIO:
		return FFmpegCodecType::AUDIO;
	default:
		return FFmpegCodecType::UNKNOWN;
	}
}

// Muxers that play to a screen or sound device instead of writing a file or stream are recognised
// by their class category. One without a private class has no category and counts as an ordinary
// muxer.
bool is_output_device(const AVOutputFormat *format)
{
	if (!format->priv_class)
		return false;
	switch (format->priv_class->category) {
	case AV_CLASS_CATEGORY_DEVICE_VIDEO_OUTPUT:
	case AV_CLASS_CATEGORY_DEVICE_AUDIO_OUTPUT:
	case AV_CLASS_CATEGORY_DEVICE_OUTPUT:
		return true;
	default:
		return false;
	}
}

// Null and "" compare equal, so the "disable" entry, whose name is null, is also found by an empty
// name.
bool same_text(const char *a, const char *b)
{
	return std::strcmp(a ? a : "", b ? b : "") == 0;
}

} // namespace

void RegisterFFmpegMetaTypes()
{
	// The static initialiser runs the lambda once, even when several threads arrive together.
	static const bool registered = [] {
		qRegisterMetaType<FFmpegFormat>("FFmpegFormat");
		qRegisterMetaType<FFmpegCodec>("FFmpegCodec");
		return true;
	}();
	(void)registered;
}

bool ContainerSupportsCodec(const char *container, const char *codec)
{
	const auto &table = container_codecs();
	auto found = table.find(container ? container : "");
	if (found == table.end())
		return false;
	// The wildcard is tested first, so Matroska accepts a codec of any name, even null.
	return found->second.empty() || found->second.count(codec ? codec : "") != 0;
}

bool IsBuiltinCodec(const char *codec)
{
	return builtin_codecs().count(codec ? codec : "") != 0;
}

bool FFCodecAndFormatCompatible(const char *codec, const char *format)
{
	if (!codec || !format)
		return false;
	// FFmpeg has to know both names: the muxer by its short name and the codec by its descriptor,
	// not by an encoder's name.
	const AVOutputFormat *container = av_guess_format(format, nullptr, nullptr);
	const AVCodecDescriptor *descriptor = avcodec_descriptor_get_by_name(codec);
	if (!container || !descriptor)
		return false;
	// The query can also return a negative code for "not known"; comparing with 1 treats that as
	// incompatible.
	return avformat_query_codec(container, descriptor->id, FF_COMPLIANCE_NORMAL) == 1;
}

// "prores" in "mp4" is missing from the table but built in, so it is refused at once. "vp9" in
// "mp4" is not built in, so FFmpeg decides.
bool RecordingCodecCompatible(const char *container, const char *codec)
{
	if (ContainerSupportsCodec(container, codec))
		return true;
	return !IsBuiltinCodec(codec) && FFCodecAndFormatCompatible(codec, container);
}

std::vector<FFmpegFormat> GetSupportedFormats()
{
	std::vector<FFmpegFormat> formats;
	void *cursor = nullptr;
	while (const AVOutputFormat *muxer = av_muxer_iterate(&cursor)) {
		if (is_output_device(muxer))
			continue;
		FFmpegFormat format;
		format.name = muxer->name;
		format.long_name = muxer->long_name;
		format.mime_type = muxer->mime_type;
		format.extensions = muxer->extensions;
		format.audio_codec = muxer->audio_codec;
		format.video_codec = muxer->video_codec;
		format.codec_tags = muxer->codec_tag;
		formats.push_back(format);
	}
	return formats;
}

// Without ignoreCompatibility an encoder is kept only if the muxer's tag table has a tag for its
// codec id. Several encoders can share one id, so a codec may appear more than once under
// different encoder names.
std::vector<FFmpegCodec> GetFormatCodecs(const FFmpegFormat &format, bool ignoreCompatibility)
{
	std::vector<FFmpegCodec> codecs;
	auto *tags = static_cast<const AVCodecTag *const *>(format.codec_tags);
	void *cursor = nullptr;
	while (const AVCodec *codec = av_codec_iterate(&cursor)) {
		if (!av_codec_is_encoder(codec))
			continue;
		if (!ignoreCompatibility && av_codec_get_tag(tags, codec->id) == 0)
			continue;
		codecs.push_back({codec->name, codec->long_name, codec->id, codec_type(codec->type)});
	}
	return codecs;
}

// An unknown type, or a muxer without a default codec of that kind, gives the empty codec. When
// FFmpeg has no encoder for the default id, the muxer's own name stands in as the encoder name and
// the id is kept.
FFmpegCodec FFmpegFormat::GetDefaultEncoder(FFmpegCodecType type) const
{
	const int id = type == FFmpegCodecType::VIDEO ? video_codec : type == FFmpegCodecType::AUDIO ? audio_codec : 0;
	if (id == 0)
		return {};
	if (const AVCodec *encoder = avcodec_find_encoder(static_cast<AVCodecID>(id)))
		return {encoder->name, encoder->long_name, encoder->id, codec_type(encoder->type)};
	return {name, nullptr, id, type};
}

bool EncoderAvailable(const char *id)
{
	if (!id)
		return false;
	const char *type = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &type); i++) {
		if (type && std::strcmp(type, id) == 0)
			return true;
	}
	return false;
}

int FindEncoder(QComboBox *combo, const char *name, int id)
{
	for (int i = 0; i < combo->count(); i++) {
		const QVariant data = combo->itemData(i);
		// Entries without data, or with data of another type, are passed over instead of being
		// read as an empty codec, which would match id 0.
		if (data.isNull() || !data.canConvert<FFmpegCodec>())
			continue;
		const FFmpegCodec codec = data.value<FFmpegCodec>();
		if (codec.id == id && same_text(codec.name, name))
			return i;
	}
	return -1;
}

void AddCodec(QComboBox *combo, const FFmpegCodec &codec)
{
	RegisterFFmpegMetaTypes();
	const QString text =
		codec.long_name ? QString("%1 - %2").arg(codec.name, codec.long_name) : QString::fromUtf8(codec.name);
	combo->addItem(text, QVariant::fromValue(codec));
}

// Replaces a plain entry of the same encoder with one marked as the default, so the encoder is not
// listed twice. The new entry goes to the end, so callers sort afterwards.
void AddDefaultCodec(QComboBox *combo, const FFmpegFormat &format, FFmpegCodecType type)
{
	RegisterFFmpegMetaTypes();
	const FFmpegCodec codec = format.GetDefaultEncoder(type);
	const int existing = FindEncoder(combo, codec.name, codec.id);
	if (existing != -1)
		combo->removeItem(existing);
	const QString remark = lookup_text("Basic.Settings.Output.Adv.FFmpeg.AVEncoderDefault");
	const QString text = codec.long_name ? QString("%1 - %2 (%3)").arg(codec.name, codec.long_name, remark)
					     : QString("%1 (%2)").arg(codec.name, remark);
	combo->addItem(text, QVariant::fromValue(codec));
}

void FillFFmpegFormatList(QComboBox *combo, const std::vector<FFmpegFormat> &formats)
{
	RegisterFFmpegMetaTypes();
	const bool blocked = combo->blockSignals(true);
	for (const FFmpegFormat &format : formats) {
		// Muxers with neither an audio nor a video default codec are left out; those with just one
		// get a remark saying which.
		if (!format.HasAudio() && !format.HasVideo())
			continue;
		QString text = QString::fromUtf8(format.name);
		if (format.HasAudio() != format.HasVideo()) {
			const char *key = format.HasVideo() ? "Basic.Settings.Output.Adv.FFmpeg.FormatVideo"
							    : "Basic.Settings.Output.Adv.FFmpeg.FormatAudio";
			text += QString(" (%1)").arg(lookup_text(key), 0, QChar(' '));
		}
		combo->addItem(text, QVariant::fromValue(format));
	}
	// Sorting comes before the insertion, or the default entry would be sorted in among the format
	// names. That entry carries no data, unlike the others.
	combo->model()->sort(0);
	combo->insertItem(0, lookup_text("Basic.Settings.Output.Adv.FFmpeg.FormatDefault"));
	// Restores the earlier state instead of plain false, so a caller that had blocked the signals
	// itself keeps them blocked.
	combo->blockSignals(blocked);
}

void FillFFmpegCodecLists(QComboBox *audio, QComboBox *video, const FFmpegFormat &format, bool ignoreCompatibility)
{
	RegisterFFmpegMetaTypes();
	const bool audioBlocked = audio->blockSignals(true);
	const bool videoBlocked = video->blockSignals(true);
	audio->clear();
	video->clear();

	// Encoders of UNKNOWN type, such as those for subtitles, go into neither list.
	for (const FFmpegCodec &codec : GetFormatCodecs(format, ignoreCompatibility)) {
		if (codec.type == FFmpegCodecType::AUDIO)
			AddCodec(audio, codec);
		else if (codec.type == FFmpegCodecType::VIDEO)
			AddCodec(video, codec);
	}
	// Has to follow the loop above, since it removes the entry that the loop may have added. It
	// also adds a default encoder that the tag check left out.
	if (format.HasAudio())
		AddDefaultCodec(audio, format, FFmpegCodecType::AUDIO);
	if (format.HasVideo())
		AddDefaultCodec(video, format, FFmpegCodecType::VIDEO);

	audio->model()->sort(0);
	video->model()->sort(0);

	const QString disable = lookup_text("Basic.Settings.Output.Adv.FFmpeg.AVEncoderDisable");
	// The empty codec is stored as real data, so FindEncoder() with a null name and id 0 returns
	// this entry.
	audio->insertItem(0, disable, QVariant::fromValue(FFmpegCodec{}));
	video->insertItem(0, disable, QVariant::fromValue(FFmpegCodec{}));

	audio->blockSignals(audioBlocked);
	video->blockSignals(videoBlocked);
}

const std::vector<RecordingFormatRow> &RecordingFormatRows()
{
	static const std::vector<RecordingFormatRow> rows = {
		{"flv", "Basic.Settings.Output.Format.FLV", true},
		{"mkv", "Basic.Settings.Output.Format.MKV", true},
		{"mp4", "Basic.Settings.Output.Format.MP4", true},
		{"mov", "Basic.Settings.Output.Format.MOV", true},
		{"fragmented_mp4", "Basic.Settings.Output.Format.fMP4", true},
		{"fragmented_mov", "Basic.Settings.Output.Format.fMOV", true},
		{"mpegts", "Basic.Settings.Output.Format.TS", true},
		{"hls", "Basic.Settings.Output.Format.HLS", false},
	};
	return rows;
}

// Maps only the stored id; null and other names come back as the same pointer, so the result lives
// no longer than the argument.
const char *OfferedRecordingFormat(const char *stored)
{
	// A profile of a libobs with the hybrid MP4 output: its files were MP4.
	if (stored && std::strcmp(stored, "hybrid_mp4") == 0)
		return "mp4";
	return stored;
}

void AddRecordingFormats(QComboBox *combo, bool advanced)
{
	// The simple mode skips "hls", the one row not marked simple. The id goes into the item data,
	// so the visible text can be translated freely.
	for (const RecordingFormatRow &row : RecordingFormatRows()) {
		if (advanced || row.simple)
			combo->addItem(lookup_text(row.textKey), QString::fromUtf8(row.id));
	}
}
