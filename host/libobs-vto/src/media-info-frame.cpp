#include "libobs-vto/media-open.h"
#include "media-info-internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>

namespace {

struct FormatCloser {
	void operator()(AVFormatContext *format) const { avformat_close_input(&format); }
};
struct CodecCloser {
	void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
	void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
	void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// A file is counted packet by packet only up to this many: beyond it, only
// "many" matters to anyone asking.
constexpr int64_t k_count_cap = 100000;

int first_video(const AVFormatContext *format)
{
	for (unsigned i = 0; i < format->nb_streams; ++i) {
		const AVStream *stream = format->streams[i];
		if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
		    !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
			return int(i);
	}
	return -1;
}

bool decode_first(vto_media_info *info)
{
	vto::media::Deadline deadline;
	std::unique_ptr<AVFormatContext, FormatCloser> format(vto::media::open_input(info->path.c_str(), &deadline));
	if (!format)
		return false;
	const int index = first_video(format.get());
	if (index < 0)
		return false;
	const AVCodecParameters *par = format->streams[index]->codecpar;
	const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
	if (!decoder)
		return false;
	std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
	if (!codec || avcodec_parameters_to_context(codec.get(), par) < 0 ||
	    avcodec_open2(codec.get(), decoder, nullptr) < 0)
		return false;
	std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
	std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
	bool got = false;
	bool flushing = false;
	while (!got) {
		deadline.extend(vto::media::k_read_timeout_ms);
		if (!flushing) {
			const int read = av_read_frame(format.get(), packet.get());
			if (read < 0) {
				flushing = true;
				avcodec_send_packet(codec.get(), nullptr);
			} else if (packet->stream_index == index) {
				avcodec_send_packet(codec.get(), packet.get());
			}
			if (read >= 0)
				av_packet_unref(packet.get());
		}
		const int received = avcodec_receive_frame(codec.get(), frame.get());
		if (received == 0)
			got = true;
		else if (received == AVERROR_EOF || (flushing && received != AVERROR(EAGAIN)))
			return false;
		else if (flushing && received == AVERROR(EAGAIN))
			return false;
	}
	const int width = frame->width;
	const int height = frame->height;
	if (width <= 0 || height <= 0)
		return false;
	SwsContext *sws = sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGB0,
					 SWS_POINT, nullptr, nullptr, nullptr);
	if (!sws)
		return false;
	info->frame_pixels.assign(size_t(width) * size_t(height) * 4, 0);
	uint8_t *dst[4] = {info->frame_pixels.data(), nullptr, nullptr, nullptr};
	int dstStride[4] = {width * 4, 0, 0, 0};
	const int rows = sws_scale(sws, frame->data, frame->linesize, 0, height, dst, dstStride);
	sws_freeContext(sws);
	if (rows != height) {
		info->frame_pixels.clear();
		return false;
	}
	info->frame = mi_frame{info->frame_pixels.data(), width, height};
	return true;
}

int64_t count_frames(const std::string &path)
{
	vto::media::Deadline deadline;
	std::unique_ptr<AVFormatContext, FormatCloser> format(vto::media::open_input(path.c_str(), &deadline));
	if (!format)
		return 0;
	const int index = first_video(format.get());
	if (index < 0)
		return 0;
	if (format->streams[index]->nb_frames > 0)
		return format->streams[index]->nb_frames;
	std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
	int64_t count = 0;
	while (count < k_count_cap) {
		deadline.extend(vto::media::k_read_timeout_ms);
		if (av_read_frame(format.get(), packet.get()) < 0)
			break;
		if (packet->stream_index == index)
			++count;
		av_packet_unref(packet.get());
	}
	return count;
}

} // namespace

namespace vto::media {

int64_t frame_count(vto_media_info *info)
{
	if (!info->frame_count)
		info->frame_count = info->has_video ? count_frames(info->path) : 0;
	return *info->frame_count;
}

} // namespace vto::media

const mi_frame *mi_get_frame(mi_handle_t handle, const char *key)
{
	if (!handle || !key || std::strcmp(key, "first_frame_obj") != 0 || !handle->has_video)
		return nullptr;
	if (!handle->frame_read) {
		handle->frame_read = true;
		if (!decode_first(handle))
			handle->frame_pixels.clear();
	}
	return handle->frame_pixels.empty() ? nullptr : &handle->frame;
}
