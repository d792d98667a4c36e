/*
 * Turns a folder of images into an MP4, one image per frame in file name order. mi_remux_do lists
 * and sorts the files, write_video runs one or two encoding passes, and each pass decodes one
 * image at a time to RGBA, so the whole sequence is never in memory. Opaque images of even size
 * become H.264, others PNG inside the MP4. The result goes to a side file that takes the target's
 * name only after the pass has succeeded. The FFmpeg objects sit in unique_ptr holders, so the
 * early returns release them.
 */
#include "libobs-vto/remux.h"

#include <util/base.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RemuxFrameFree {
	void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct RemuxPacketFree {
	void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct CodecFree {
	void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct InputClose {
	void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
// For contexts made for writing: the file behind pb is closed first, since freeing the context
// does not close it. pb is still null when a pass ends before avio_open.
struct OutputFree {
	void operator()(AVFormatContext *f) const
	{
		if (f->pb)
			avio_closep(&f->pb);
		avformat_free_context(f);
	}
};
using Frame = std::unique_ptr<AVFrame, RemuxFrameFree>;
using Packet = std::unique_ptr<AVPacket, RemuxPacketFree>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;

// One image file as an RGBA frame; null when it cannot be read.
Frame read_rgba(const std::string &path)
{
	AVFormatContext *raw = nullptr;
	if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
		return nullptr;
	// Taken over only after a successful open, because avformat_open_input frees the context
	// itself when it fails.
	std::unique_ptr<AVFormatContext, InputClose> input(raw);
	if (avformat_find_stream_info(input.get(), nullptr) < 0)
		return nullptr;
	const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
	if (index < 0)
		return nullptr;
	const AVCodecParameters *par = input->streams[index]->codecpar;
	const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
	if (!decoder)
		return nullptr;
	Codec dec(avcodec_alloc_context3(decoder));
	if (!dec || avcodec_parameters_to_context(dec.get(), par) < 0 || avcodec_open2(dec.get(), decoder, nullptr) < 0)
		return nullptr;
	Packet packet(av_packet_alloc());
	Frame decoded(av_frame_alloc());
	bool got = false;
	while (!got && av_read_frame(input.get(), packet.get()) >= 0) {
		if (packet->stream_index == index && avcodec_send_packet(dec.get(), packet.get()) >= 0)
			got = avcodec_receive_frame(dec.get(), decoded.get()) >= 0;
		av_packet_unref(packet.get());
	}
	// A decoder may hold its only picture back until it is told that no more input comes. The null
	// packet says so, and the picture is then asked for once more.
	if (!got) {
		avcodec_send_packet(dec.get(), nullptr);
		got = avcodec_receive_frame(dec.get(), decoded.get()) >= 0;
	}
	if (!got || decoded->width <= 0 || decoded->height <= 0)
		return nullptr;

	Frame rgba(av_frame_alloc());
	rgba->format = AV_PIX_FMT_RGBA;
	rgba->width = decoded->width;
	rgba->height = decoded->height;
	if (av_frame_get_buffer(rgba.get(), 0) < 0)
		return nullptr;
	// Both sizes are the same, so this changes only the pixel format and the point filter blurs
	// nothing.
	SwsContext *sws =
		sws_getContext(decoded->width, decoded->height, AVPixelFormat(decoded->format), decoded->width,
			       decoded->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
	if (!sws)
		return nullptr;
	sws_scale(sws, decoded->data, decoded->linesize, 0, decoded->height, rgba->data, rgba->linesize);
	sws_freeContext(sws);
	return rgba;
}

// True at the first pixel whose alpha is below 255. Rows are stepped by linesize, which may be
// padded beyond width * 4; in a row, pixel 2 has its alpha at byte 11.
bool has_see_through(const AVFrame *frame)
{
	for (int y = 0; y < frame->height; ++y) {
		const uint8_t *row = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
		for (int x = 0; x < frame->width; ++x)
			if (row[x * 4 + 3] != 255)
				return true;
	}
	return false;
}

// Moves the packets that are ready from the encoder to the file. EAGAIN means the encoder wants
// another frame and EOF that it is flushed; both are normal ends. The packet can be reused in the
// loop because av_interleaved_write_frame takes its reference and leaves it blank.
bool drain(AVCodecContext *enc, AVFormatContext *out, AVStream *stream, AVPacket *packet)
{
	for (;;) {
		const int r = avcodec_receive_packet(enc, packet);
		if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
			return true;
		if (r < 0)
			return false;
		// The muxer may replace the stream's time base when the header is written. From 1/30 to
		// 1/15360, for example, timestamp 1 becomes 512.
		av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
		packet->stream_index = stream->index;
		if (av_interleaved_write_frame(out, packet) < 0)
			return false;
	}
}

// NeedsAlpha can only come from a pass that chose H.264, so the second pass, which forces PNG,
// ends in Done or Failed.
enum class Written { Done, Failed, NeedsAlpha };

// With alpha false a see-through frame ends the pass with NeedsAlpha: the
// video is then written again with alpha, since H.264 in 4:2:0 keeps none.
Written write_video_as(const std::vector<fs::path> &files, const std::string &target, int frame_rate, bool alpha)
{
	Frame first = read_rgba(files.front().string());
	if (!first)
		return Written::Failed;
	// The first image fixes the size of the video; a later one that differs fails the pass.
	const int width = first->width, height = first->height;
	// H.264 in 4:2:0 also needs even sizes.
	const bool png = alpha || has_see_through(first.get()) || (width % 2) || (height % 2);
	const AVCodec *encoder = png ? avcodec_find_encoder(AV_CODEC_ID_PNG) : avcodec_find_encoder_by_name("libx264");
	if (!encoder)
		return Written::Failed;

	AVFormatContext *raw = nullptr;
	// The format is named outright because the target ends in ".part", which tells FFmpeg nothing.
	if (avformat_alloc_output_context2(&raw, nullptr, "mp4", target.c_str()) < 0 || !raw)
		return Written::Failed;
	std::unique_ptr<AVFormatContext, OutputFree> out(raw);
	Codec enc(avcodec_alloc_context3(encoder));
	if (!enc)
		return Written::Failed;
	enc->width = width;
	enc->height = height;
	enc->time_base = AVRational{1, frame_rate};
	enc->framerate = AVRational{frame_rate, 1};
	enc->pix_fmt = png ? AV_PIX_FMT_RGBA : AV_PIX_FMT_YUV420P;
	enc->gop_size = png ? 1 : 12;
	// PNG compresses each frame alone: frames in parallel, as the ffmpeg program does.
	enc->thread_count = 0;
	// Must be set before the encoder is opened: MP4 keeps the codec headers once in the file
	// header, not in the packets.
	if (out->oformat->flags & AVFMT_GLOBALHEADER)
		enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	if (avcodec_open2(enc.get(), encoder, nullptr) < 0)
		return Written::Failed;
	AVStream *stream = avformat_new_stream(out.get(), nullptr);
	if (!stream || avcodec_parameters_from_context(stream->codecpar, enc.get()) < 0)
		return Written::Failed;
	stream->time_base = enc->time_base;
	stream->avg_frame_rate = enc->framerate;
	if (avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE) < 0)
		return Written::Failed;
	if (avformat_write_header(out.get(), nullptr) < 0)
		return Written::Failed;

	Packet packet(av_packet_alloc());
	Frame yuv;
	SwsContext *sws = nullptr;
	if (!png) {
		yuv.reset(av_frame_alloc());
		yuv->format = AV_PIX_FMT_YUV420P;
		yuv->width = width;
		yuv->height = height;
		if (av_frame_get_buffer(yuv.get(), 0) < 0)
			return Written::Failed;
		sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
				     nullptr, nullptr, nullptr);
		if (!sws)
			return Written::Failed;
	}
	// Frees the scaler on every return below, NeedsAlpha included; for PNG it holds null and does
	// nothing.
	std::unique_ptr<SwsContext, void (*)(SwsContext *)> swsHolder(sws, [](SwsContext *s) { sws_freeContext(s); });

	bool ok = true;
	for (size_t i = 0; ok && i < files.size(); ++i) {
		Frame rgba = i == 0 ? std::move(first) : read_rgba(files[i].string());
		if (!rgba || rgba->width != width || rgba->height != height) {
			blog(LOG_WARNING, "[remux] frame %zu of the folder is unreadable or of another size", i + 1);
			ok = false;
			break;
		}
		// The frames so far are opaque; this one is not.
		if (!png && has_see_through(rgba.get()))
			return Written::NeedsAlpha;
		AVFrame *frame = rgba.get();
		if (!png) {
			// The encoder may still refer to the buffer of an earlier frame. This gives yuv a new
			// buffer in that case, so that the picture in use is not painted over.
			if (av_frame_make_writable(yuv.get()) < 0) {
				ok = false;
				break;
			}
			sws_scale(sws, rgba->data, rgba->linesize, 0, height, yuv->data, yuv->linesize);
			frame = yuv.get();
		}
		// Counted in units of 1/frame_rate: at 30 frames a second, index 45 is shown at 1.5
		// seconds.
		frame->pts = int64_t(i);
		ok = avcodec_send_frame(enc.get(), frame) >= 0 && drain(enc.get(), out.get(), stream, packet.get());
	}
	// A null frame flushes the encoder; without it the frames it still holds would be missing from
	// the end.
	ok = ok && avcodec_send_frame(enc.get(), nullptr) >= 0 && drain(enc.get(), out.get(), stream, packet.get());
	// The trailer call stands first so that it also runs after a failure, while an earlier failure
	// still decides the result.
	ok = av_write_trailer(out.get()) >= 0 && ok;
	return ok ? Written::Done : Written::Failed;
}

bool write_video(const std::vector<fs::path> &files, const std::string &target, int frame_rate)
{
	Written written = write_video_as(files, target, frame_rate, false);
	if (written == Written::NeedsAlpha)
		written = write_video_as(files, target, frame_rate, true);
	return written == Written::Done;
}

} // namespace

bool mi_remux_do(const char *frame_folder, const char *video_path, int frame_rate)
{
	if (!frame_folder || !video_path || frame_rate <= 0)
		return false;
	std::error_code ec;
	std::vector<fs::path> files;
	for (const fs::directory_entry &entry : fs::directory_iterator(fs::u8path(frame_folder), ec))
		if (entry.is_regular_file(ec))
			files.push_back(entry.path());
	if (ec || files.empty())
		return false;
	// Compares names as text, so "10.png" comes before "2.png": numbered frames need leading
	// zeros. Each regular file in the folder counts as a frame, and one that is no image fails the
	// whole video.
	std::sort(files.begin(), files.end(),
		  [](const fs::path &a, const fs::path &b) { return a.filename().string() < b.filename().string(); });

	// Written beside the target and renamed: a half-written video must not
	// pass for a finished one.
	const fs::path target = fs::u8path(video_path);
	fs::path part = target;
	part += ".part";
	const bool ok = write_video(files, part.string(), frame_rate);
	if (ok)
		fs::rename(part, target, ec);
	if (!ok || ec) {
		fs::remove(part, ec);
		blog(LOG_WARNING, "[remux] could not write the video of %s", frame_folder);
		return false;
	}
	return true;
}
