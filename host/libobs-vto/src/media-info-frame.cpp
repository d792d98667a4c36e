/*
 * Reopens a probed media file on demand to count its video frames and decode the first one, and
 * decodes the stored cover picture from memory. Results are kept in the handle, with flags that
 * mark an attempt as made even when it gave nothing, so a failed decode is not repeated. The
 * pointers handed out refer to buffers inside the handle and last until it is freed. Nothing here
 * locks the handle, so the caller has to keep calls on one handle from overlapping.
 */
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

// The FFmpeg call wants the address of a pointer so that it can null it; here that is the
// parameter, a copy, which is enough for a deleter.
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
		// Cover art is also reported as a video stream, hence the test of its disposition.
		if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
		    !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
			return int(i);
	}
	return -1;
}

bool to_rgbx(vto_media_info *info, const AVFrame *frame)
{
	const int width = frame->width;
	const int height = frame->height;
	if (width <= 0 || height <= 0)
		return false;
	// Source and target sizes are equal, so this only converts the pixel layout to four bytes per
	// pixel.
	SwsContext *sws = sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGB0,
					 SWS_POINT, nullptr, nullptr, nullptr);
	if (!sws)
		return false;
	// Rows are packed without padding: 1920x1080 takes 7680 bytes a row and 8294400 in all.
	info->frame_pixels.assign(size_t(width) * size_t(height) * 4, 0);
	uint8_t *dst[4] = {info->frame_pixels.data(), nullptr, nullptr, nullptr};
	int dstStride[4] = {width * 4, 0, 0, 0};
	const int rows = sws_scale(sws, frame->data, frame->linesize, 0, height, dst, dstStride);
	sws_freeContext(sws);
	// A partial conversion is dropped, because an empty buffer is how mi_get_frame tells that
	// there is no frame.
	if (rows != height) {
		info->frame_pixels.clear();
		return false;
	}
	info->frame = mi_frame{info->frame_pixels.data(), width, height};
	return true;
}

// One pass over the file for what is asked: the frame count (the
// container's when it has one, else the packets of the stream) and the first
// frame, decoded on the way.
void scan(vto_media_info *info, bool wantCount, bool wantFrame)
{
	int64_t count = 0;
	// Run on the early exit too, so that a file that no longer opens still stores an answer: a
	// count of 0 and a frame marked as read.
	const auto done = [&] {
		if (wantCount)
			info->frame_count = count;
		if (wantFrame)
			info->frame_read = true;
	};
	// Declared before format so that it is destroyed after it: the context holds a pointer to it
	// for the interrupt callback.
	vto::media::Deadline deadline;
	std::unique_ptr<AVFormatContext, FormatCloser> format(vto::media::open_input(info->path.c_str(), &deadline));
	const int index = format ? first_video(format.get()) : -1;
	if (index < 0) {
		done();
		return;
	}
	const AVStream *stream = format->streams[index];
	// A container that states 300 frames is believed and no packet is counted; 0 means it does not
	// know.
	bool counting = wantCount && stream->nb_frames <= 0;
	if (wantCount && !counting)
		count = stream->nb_frames;
	std::unique_ptr<AVCodecContext, CodecCloser> codec;
	if (wantFrame) {
		const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
		codec.reset(decoder ? avcodec_alloc_context3(decoder) : nullptr);
		// A decoder that cannot be set up costs only the frame; the count still goes ahead.
		if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
		    avcodec_open2(codec.get(), decoder, nullptr) < 0)
			codec.reset();
	}
	std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
	std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
	bool decoding = bool(codec);
	// Goes on while either job is open. Asked for the frame alone, it stops at the first decoded
	// one; asked for both, it reads on for the count.
	while ((counting && count < k_count_cap) || decoding) {
		// Each read gets a fresh limit, so a long file is not cut off as a whole, yet a single
		// stalled read still ends.
		deadline.extend(vto::media::k_read_timeout_ms);
		if (av_read_frame(format.get(), packet.get()) < 0)
			break;
		if (packet->stream_index == index) {
			if (counting)
				++count;
			if (decoding && avcodec_send_packet(codec.get(), packet.get()) >= 0 &&
			    avcodec_receive_frame(codec.get(), frame.get()) == 0) {
				// Cleared before the conversion, whose result is not looked at: the first decoded
				// frame is the only one tried.
				decoding = false;
				to_rgbx(info, frame.get());
			}
		}
		av_packet_unref(packet.get());
	}
	// A decoder that holds frames back gives its first one when drained.
	if (decoding && avcodec_send_packet(codec.get(), nullptr) >= 0 &&
	    avcodec_receive_frame(codec.get(), frame.get()) == 0)
		to_rgbx(info, frame.get());
	done();
}

} // namespace

namespace vto::media {

int64_t frame_count(vto_media_info *info)
{
	if (!info->frame_count) {
		// The frame is fetched in the same pass if it has not been read yet, which spares a later
		// mi_get_frame a second pass over the file.
		if (info->has_video)
			scan(info, true, !info->frame_read);
		else
			info->frame_count = 0;
	}
	return *info->frame_count;
}

} // namespace vto::media

const mi_frame *mi_get_frame(mi_handle_t handle, const char *key)
{
	if (!handle || !key || std::strcmp(key, "first_frame_obj") != 0 || !handle->has_video)
		return nullptr;
	// The flag is tested and not the buffer, since a failed attempt leaves the buffer empty.
	if (!handle->frame_read)
		scan(handle, false, true);
	return handle->frame_pixels.empty() ? nullptr : &handle->frame;
}

namespace {

// The attached picture's bytes (a PNG or JPEG as stored) decoded to RGBA.
void decode_picture(vto_media_info *info)
{
	// Set before the work, so that each early return below also counts as the one attempt.
	info->picture_read = true;
	const AVCodec *decoder = avcodec_find_decoder(AVCodecID(info->cover_codec));
	std::unique_ptr<AVCodecContext, CodecCloser> codec(decoder ? avcodec_alloc_context3(decoder) : nullptr);
	if (!codec)
		return;
	// The decoder refuses a bigger frame before it allocates one.
	codec->max_pixels = MI_PICTURE_MAX_PIXELS;
	if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
		return;
	std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
	std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
	// av_new_packet adds the zeroed padding that decoders may read beyond the data; the cover
	// vector has none.
	if (!packet || !frame || av_new_packet(packet.get(), int(info->cover.size())) < 0)
		return;
	std::memcpy(packet->data, info->cover.data(), info->cover.size());
	if (avcodec_send_packet(codec.get(), packet.get()) < 0)
		return;
	// Some decoders give their picture only once told that no more input comes, so a first miss is
	// followed by a null packet and a second try.
	if (avcodec_receive_frame(codec.get(), frame.get()) != 0 &&
	    (avcodec_send_packet(codec.get(), nullptr) < 0 || avcodec_receive_frame(codec.get(), frame.get()) != 0))
		return;
	const int width = frame->width;
	const int height = frame->height;
	// The product is taken in 64 bits, as 65536 x 65536 would overflow an int.
	if (width <= 0 || height <= 0 || int64_t(width) * height > MI_PICTURE_MAX_PIXELS)
		return;
	SwsContext *sws = sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGBA,
					 SWS_POINT, nullptr, nullptr, nullptr);
	if (!sws)
		return;
	info->picture_pixels.assign(size_t(width) * size_t(height) * 4, 0);
	uint8_t *dst[4] = {info->picture_pixels.data(), nullptr, nullptr, nullptr};
	int dstStride[4] = {width * 4, 0, 0, 0};
	const int rows = sws_scale(sws, frame->data, frame->linesize, 0, height, dst, dstStride);
	sws_freeContext(sws);
	if (rows != height) {
		info->picture_pixels.clear();
		return;
	}
	info->picture = mi_picture{info->picture_pixels.data(), info->picture_pixels.size(), width, height};
}

} // namespace

const mi_picture *mi_get_picture(mi_handle_t handle, const char *key)
{
	if (!handle || !key || std::strcmp(key, "cover_obj") != 0 || handle->cover.empty())
		return nullptr;
	if (!handle->picture_read)
		decode_picture(handle);
	return handle->picture_pixels.empty() ? nullptr : &handle->picture;
}
