#pragma once
// What the Output page knows of containers and codecs: the codecs each
// recording container takes, FFmpeg's muxers and encoders for the custom
// output, the recording format lists, and whether a libobs encoder type is
// registered. FFmpeg is only asked here; nothing is encoded.

#include <QMetaType>
#include <QString>

#include <vector>

class QComboBox;

enum class FFmpegCodecType { AUDIO = 0, VIDEO = 1, UNKNOWN = 2 };

// One FFmpeg encoder of the custom output's lists. All fields zero or null
// stands for no encoder (the "disable" entry). The texts point into
// FFmpeg's static tables.
struct FFmpegCodec {
	const char *name = nullptr;
	const char *long_name = nullptr;
	int id = 0;
	FFmpegCodecType type = FFmpegCodecType::UNKNOWN;
};

// One FFmpeg muxer; the pointers point into FFmpeg's static tables.
struct FFmpegFormat {
	const char *name = nullptr;
	const char *long_name = nullptr;
	const char *mime_type = nullptr;
	const char *extensions = nullptr;
	int audio_codec = 0;
	int video_codec = 0;
	const void *codec_tags = nullptr;

	bool HasAudio() const { return audio_codec != 0; }
	bool HasVideo() const { return video_codec != 0; }
	FFmpegCodec GetDefaultEncoder(FFmpegCodecType type) const;
};

Q_DECLARE_METATYPE(FFmpegFormat)
Q_DECLARE_METATYPE(FFmpegCodec)

// Registers both types under their names; later calls do nothing.
void RegisterFFmpegMetaTypes();

bool ContainerSupportsCodec(const char *container, const char *codec);
bool IsBuiltinCodec(const char *codec);
bool FFCodecAndFormatCompatible(const char *codec, const char *format);
// The recording rule: the table, and FFmpeg for a codec the table never
// lists. A built-in codec in a container the table does not know is refused.
bool RecordingCodecCompatible(const char *container, const char *codec);

std::vector<FFmpegFormat> GetSupportedFormats();
std::vector<FFmpegCodec> GetFormatCodecs(const FFmpegFormat &format, bool ignoreCompatibility);

bool EncoderAvailable(const char *id);

int FindEncoder(QComboBox *combo, const char *name, int id);
void AddCodec(QComboBox *combo, const FFmpegCodec &codec);
void AddDefaultCodec(QComboBox *combo, const FFmpegFormat &format, FFmpegCodecType type);

// The custom output's format list from `formats` (default entry first), and
// both encoder lists for one format (disable entry first). No selection
// change is signalled by either.
void FillFFmpegFormatList(QComboBox *combo, const std::vector<FFmpegFormat> &formats);
void FillFFmpegCodecLists(QComboBox *audio, QComboBox *video, const FFmpegFormat &format, bool ignoreCompatibility);

struct RecordingFormatRow {
	const char *id;
	const char *textKey;
	bool simple; // offered by the simple mode too
};
const std::vector<RecordingFormatRow> &RecordingFormatRows();
// libobs 29 has no hybrid MP4 output: it is not offered, and a profile that
// names it shows MP4, which its recordings are written as.
void AddRecordingFormats(QComboBox *combo, bool advanced);
const char *OfferedRecordingFormat(const char *stored);
