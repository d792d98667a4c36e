#include "libobs-vto/media-info.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <cstring>

struct vto_media_info {
	int64_t width = 0;
	int64_t height = 0;
	int64_t duration_ms = 0;
};

namespace {

int64_t duration_ms(const AVFormatContext *format, const AVStream *stream)
{
	if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
		return av_rescale(format->duration, 1000, AV_TIME_BASE);
	if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
		return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
	return 0;
}

} // namespace

bool mi_open(mi_handle_t *handle, const char *path, int mode)
{
	if (!handle)
		return false;
	*handle = nullptr;
	if (mode != MI_OPEN_PROBE || !path || !*path)
		return false;
	AVFormatContext *format = nullptr;
	if (avformat_open_input(&format, path, nullptr, nullptr) < 0)
		return false;
	if (avformat_find_stream_info(format, nullptr) < 0) {
		avformat_close_input(&format);
		return false;
	}
	auto *info = new vto_media_info;
	const AVStream *video = nullptr;
	for (unsigned i = 0; i < format->nb_streams && !video; ++i)
		if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
			video = format->streams[i];
	if (video) {
		info->width = video->codecpar->width;
		info->height = video->codecpar->height;
	}
	info->duration_ms = duration_ms(format, video);
	avformat_close_input(&format);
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
	return 0;
}

void mi_free(mi_handle_t handle)
{
	delete handle;
}
