/*
 * Probes a media file and answers keyed questions about it. mi_open copies stream facts, tags and
 * cover bytes into a handle on the heap and closes the file, so most getters work from memory; the
 * frame count may reopen the stored path. A null handle or unknown key gives zero, false, an empty
 * string or null. The caller owns the handle, and mi_free also ends the tag strings that
 * mi_get_string handed out.
 */
#include "libobs-vto/media-info.h"
#include "libobs-vto/media-open.h"
#include "media-info-internal.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/base64.h>
#include <libavutil/mathematics.h>
}

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

int64_t duration_ms(const AVFormatContext *format, const AVStream *stream)
{
	// The container counts in microseconds: 2500000 becomes 2500 ms. Failing that, the stream's
	// duration is converted from its own time base, so 90000 ticks of 1/90000 s are 1000 ms. 0
	// stands for unknown.
	if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
		return av_rescale(format->duration, 1000, AV_TIME_BASE);
	if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
		return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
	return 0;
}

std::string lower(const char *text)
{
	std::string out(text ? text : "");
	for (char &c : out)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return out;
}

void read_tags(vto_media_info *info, const AVDictionary *tags)
{
	const AVDictionaryEntry *entry = nullptr;
	// An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, which makes this a full walk.
	// If two keys differ only in case, emplace keeps the first.
	while ((entry = av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX)))
		info->tags.emplace(lower(entry->key), entry->value ? entry->value : "");
}

} // namespace

bool mi_open(mi_handle_t *handle, const char *path, int mode)
{
	if (!handle)
		return false;
	*handle = nullptr;
	// *handle is null by now, so a failing return leaves the caller without a stale handle.
	if ((mode != MI_OPEN_PROBE && mode != MI_OPEN_AVAILABLE) || !path || !*path)
		return false;
	vto::media::Deadline deadline;
	AVFormatContext *format = vto::media::open_input(path, &deadline);
	if (!format)
		return false;
	auto *info = new vto_media_info;
	// Here it is enough that the file opens and its streams can be read. The handle keeps its
	// defaults, and with has_video false nothing tries to reopen the empty path.
	if (mode == MI_OPEN_AVAILABLE) {
		avformat_close_input(&format);
		*handle = info;
		return true;
	}
	const AVStream *video = nullptr;
	for (unsigned i = 0; i < format->nb_streams; ++i) {
		const AVStream *stream = format->streams[i];
		if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
			if (info->cover.empty() && stream->attached_pic.size > 0) {
				const AVPacket &pic = stream->attached_pic;
				info->cover.assign(pic.data, pic.data + pic.size);
				info->cover_format = avcodec_get_name(stream->codecpar->codec_id);
				info->cover_codec = stream->codecpar->codec_id;
				// The cover's format fills in until a real video stream, if there is one,
				// overwrites it below.
				if (!info->video_format)
					info->video_format = stream->codecpar->format;
			}
			continue;
		}
		if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
			info->has_audio = true;
		if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !video)
			video = stream;
	}
	if (video) {
		info->has_video = true;
		info->width = video->codecpar->width;
		info->height = video->codecpar->height;
		info->video_format = video->codecpar->format;
	}
	info->duration_ms = duration_ms(format, video);
	read_tags(info, format->metadata);
	avformat_close_input(&format);
	info->path = path;
	*handle = info;
	return true;
}

int64_t mi_get_int(mi_handle_t handle, const char *key)
{
	if (!handle || !key)
		return 0;
	if (std::strcmp(key, "width") == 0)
		return handle->width;
	if (std::strcmp(key, "height") == 0)
		return handle->height;
	if (std::strcmp(key, "duration") == 0)
		return handle->duration_ms;
	if (std::strcmp(key, "video_format") == 0)
		return handle->video_format;
	if (std::strcmp(key, "frame_count") == 0)
		return vto::media::frame_count(handle);
	return 0;
}

const char *mi_get_string(mi_handle_t handle, const char *key)
{
	if (!handle || !key)
		return "";
	// Keys were lower-cased on reading, so "Title" and "title" find the same entry.
	const auto it = handle->tags.find(lower(key));
	return it == handle->tags.end() ? "" : it->second.c_str();
}

bool mi_get_bool(mi_handle_t handle, const char *key)
{
	if (!handle || !key)
		return false;
	if (std::strcmp(key, "has_cover") == 0)
		return !handle->cover.empty();
	if (std::strcmp(key, "has_audio") == 0)
		return handle->has_audio;
	if (std::strcmp(key, "has_video") == 0)
		return handle->has_video;
	return false;
}

obs_data_t *mi_get_obj(mi_handle_t handle, const char *key)
{
	if (!handle || !key || std::strcmp(key, "cover") != 0 || handle->cover.empty())
		return nullptr;
	// The macro allows for the terminator: 10 bytes need (10 + 2) / 3 * 4 + 1 = 17 characters, of
	// which the resize below keeps 16.
	std::string encoded(AV_BASE64_SIZE(handle->cover.size()), '\0');
	if (!av_base64_encode(encoded.data(), static_cast<int>(encoded.size()), handle->cover.data(),
			      static_cast<int>(handle->cover.size())))
		return nullptr;
	encoded.resize(std::strlen(encoded.c_str()));
	obs_data_t *cover = obs_data_create();
	obs_data_set_string(cover, "format", handle->cover_format.c_str());
	obs_data_set_int(cover, "size", static_cast<long long>(handle->cover.size()));
	obs_data_set_string(cover, "data", encoded.c_str());
	// The reference passes to the caller, who ends it with obs_data_release.
	return cover;
}

void mi_free(mi_handle_t handle)
{
	delete handle;
}
