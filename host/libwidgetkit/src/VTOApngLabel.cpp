/*
 * Decodes an animated image completely into RGBA frames with FFmpeg, reading from memory, and then
 * plays the frames on a label. setData() drops the old animation, decodes the new one and shows
 * its first frame; start() begins playing. From then on showFrame() arms a single-shot timer with
 * the frame's own delay, and the timer calls nextFrame(), which advances, wraps round or finishes.
 * A loop count set by the caller takes precedence over the file's.
 */
#include "libwidgetkit/VTOApngLabel.h"

#include <QFile>
#include <QPixmap>

#include <cstring>
#include <limits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Shown as fast as the file allows when it gives no delay; 0 would spin.
constexpr int k_default_delay_ms = 100;
// A corrupt stream must not decode for ever.
constexpr int k_max_frames = 2000;
constexpr int k_io_buffer_size = 4096;

// Borrows the byte array, which must outlive the AVIOContext that reads through it.
struct MemoryReader {
	const QByteArray *data = nullptr;
	qint64 pos = 0;
};

int read_memory(void *opaque, uint8_t *buf, int size)
{
	auto *reader = static_cast<MemoryReader *>(opaque);
	const qint64 left = reader->data->size() - reader->pos;
	if (left <= 0)
		return AVERROR_EOF;
	// May return fewer bytes than asked: 5000 bytes read with a 4096-byte buffer come as 4096 and
	// then 904, and the next call reports end of file.
	const int n = int(std::min<qint64>(left, size));
	std::memcpy(buf, reader->data->constData() + reader->pos, size_t(n));
	reader->pos += n;
	return n;
}

int64_t seek_memory(void *opaque, int64_t offset, int whence)
{
	auto *reader = static_cast<MemoryReader *>(opaque);
	const qint64 size = reader->data->size();
	// A query for the total size, which must not move the position.
	if (whence == AVSEEK_SIZE)
		return size;
	qint64 target = offset;
	switch (whence & ~AVSEEK_FORCE) {
	case SEEK_CUR:
		target += reader->pos;
		break;
	case SEEK_END:
		target += size;
		break;
	// SEEK_SET lands here: the offset already is the target.
	default:
		break;
	}
	if (target < 0 || target > size)
		return AVERROR(EINVAL);
	reader->pos = target;
	return target;
}

struct IoContextDeleter {
	void operator()(AVIOContext *io) const
	{
		// The buffer is freed through the context and not through the original pointer, because
		// FFmpeg may have replaced it. avio_context_free() doesn't free it.
		if (io)
			av_freep(&io->buffer);
		avio_context_free(&io);
	}
};
struct FormatDeleter {
	void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};
struct CodecDeleter {
	void operator()(AVCodecContext *ctx) const { avcodec_free_context(&ctx); }
};
struct PacketDeleter {
	void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
	void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct SwsDeleter {
	void operator()(SwsContext *ctx) const { sws_freeContext(ctx); }
};

quint32 big_endian_32(const char *bytes)
{
	const auto *b = reinterpret_cast<const unsigned char *>(bytes);
	return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// The "plays" count of an animated PNG's acTL chunk, -1 for ever or when the
// data is no animated PNG. FFmpeg's demuxer keeps it to itself.
int apng_plays(const QByteArray &data)
{
	static const char signature[] = "\x89PNG\r\n\x1a\n";
	if (data.size() < 8 || std::memcmp(data.constData(), signature, 8) != 0)
		return -1;
	qsizetype pos = 8;
	// acTL must come before the first image data.
	while (pos + 8 <= data.size()) {
		const quint32 length = big_endian_32(data.constData() + pos);
		const QByteArray type = data.mid(pos + 4, 4);
		if (type == "IDAT" || type == "IEND")
			return -1;
		if (type == "acTL") {
			if (length < 8 || pos + 8 + 8 > data.size())
				return -1;
			// Skips the chunk's length and type (8 bytes) and its frame count (4 bytes). A play
			// count of 0 means for ever in the format, and one too large for int is treated the
			// same way.
			const quint32 plays = big_endian_32(data.constData() + pos + 8 + 4);
			return plays == 0 || plays > quint32(std::numeric_limits<int>::max()) ? -1 : int(plays);
		}
		// Length, type and checksum take 12 bytes besides the data. The 13-byte IHDR at offset 8
		// thus puts the next chunk at 33.
		pos += 12 + qsizetype(length);
	}
	return -1;
}

const char *demuxer_name(const QByteArray &format)
{
	const QByteArray lower = format.toLower();
	if (lower == "apng" || lower == "png")
		return "apng";
	if (lower == "gif")
		return "gif";
	// With no name, avformat_open_input() detects the format from the data.
	return nullptr;
}

class Decoder {
public:
	explicit Decoder(double timeBase) : timeBase(timeBase) {}

	bool convert(const AVFrame *frame, QVector<QImage> &images, QVector<int> &delays)
	{
		// sws_getCachedContext() returns the old context or frees it and makes a new one, so
		// ownership is released to it first. Source and target have the same size: only the pixel
		// format changes.
		sws.reset(sws_getCachedContext(sws.release(), frame->width, frame->height, AVPixelFormat(frame->format),
					       frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr,
					       nullptr, nullptr));
		if (!sws)
			return false;
		QImage image(frame->width, frame->height, QImage::Format_RGBA8888);
		if (image.isNull())
			return false;
		uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
		const int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
		sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
		images.push_back(std::move(image));
		// Turns stream ticks into rounded milliseconds: 10 ticks of 1/100 s give 100 ms. A result
		// of 0 gets the default delay.
		const int ms = int(frame->pkt_duration * timeBase * 1000.0 + 0.5);
		delays.push_back(ms > 0 ? ms : k_default_delay_ms);
		return true;
	}

	double timeBase;
	std::unique_ptr<SwsContext, SwsDeleter> sws;
};

bool decode_all(const QByteArray &data, const QByteArray &format, QVector<QImage> &images, QVector<int> &delays)
{
	MemoryReader reader{&data, 0};
	auto *buffer = static_cast<unsigned char *>(av_malloc(k_io_buffer_size));
	if (!buffer)
		return false;
	// Declared before the format context, so it is destroyed after it and stays valid while the
	// input is closed.
	std::unique_ptr<AVIOContext, IoContextDeleter> io(
		avio_alloc_context(buffer, k_io_buffer_size, 0, &reader, read_memory, nullptr, seek_memory));
	if (!io) {
		av_free(buffer);
		return false;
	}

	AVFormatContext *raw = avformat_alloc_context();
	if (!raw)
		return false;
	raw->pb = io.get();
	raw->flags |= AVFMT_FLAG_CUSTOM_IO;
	const char *name = demuxer_name(format);
	const AVInputFormat *input = name ? av_find_input_format(name) : nullptr;
	AVDictionary *options = nullptr;
	// Read the frames once: the label does its own looping.
	av_dict_set(&options, "ignore_loop", "1", 0);
	const int opened = avformat_open_input(&raw, nullptr, input, &options);
	av_dict_free(&options);
	if (opened < 0)
		return false; // raw is freed by a failed open
	std::unique_ptr<AVFormatContext, FormatDeleter> fmt(raw);
	if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
		return false;

	const int streamIndex = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
	if (streamIndex < 0)
		return false;
	const AVStream *stream = fmt->streams[streamIndex];
	const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
	if (!codec)
		return false;
	std::unique_ptr<AVCodecContext, CodecDeleter> ctx(avcodec_alloc_context3(codec));
	if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0)
		return false;
	ctx->thread_count = 1;
	ctx->pkt_timebase = stream->time_base;
	if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
		return false;

	std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
	std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
	if (!packet || !frame)
		return false;
	Decoder decoder(av_q2d(stream->time_base));

	// Takes out every frame that is ready. Needing more input or reaching the end counts as
	// success, other decoder errors as failure.
	auto drain = [&]() {
		while (images.size() < k_max_frames) {
			const int ret = avcodec_receive_frame(ctx.get(), frame.get());
			if (ret < 0)
				return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF;
			const bool ok = decoder.convert(frame.get(), images, delays);
			av_frame_unref(frame.get());
			if (!ok)
				return false;
		}
		return true;
	};

	while (images.size() < k_max_frames && av_read_frame(fmt.get(), packet.get()) >= 0) {
		const bool ours = packet->stream_index == streamIndex;
		const int sent = ours ? avcodec_send_packet(ctx.get(), packet.get()) : 0;
		av_packet_unref(packet.get());
		if (sent < 0 && sent != AVERROR(EAGAIN))
			break;
		if (ours && !drain())
			return false;
	}
	// An empty packet flushes frames the decoder still holds. An error at this point doesn't
	// discard the images already decoded.
	avcodec_send_packet(ctx.get(), nullptr);
	drain();
	return !images.isEmpty();
}

} // namespace

VTOApngLabel::VTOApngLabel(QWidget *parent) : QLabel(parent)
{
	m_timer.setSingleShot(true);
	// A coarse timer may fire early, shortening the file's delays.
	m_timer.setTimerType(Qt::PreciseTimer);
	connect(&m_timer, &QTimer::timeout, this, &VTOApngLabel::nextFrame);
}

VTOApngLabel::~VTOApngLabel() = default;

void VTOApngLabel::unload()
{
	stop();
	m_frames.clear();
	m_current = -1;
	m_fileLoops = -1;
	m_fileName.clear();
	clear();
}

bool VTOApngLabel::setData(const QByteArray &data, const QByteArray &format)
{
	unload();

	QVector<QImage> images;
	QVector<int> delays;
	if (!decode_all(data, format, images, delays)) {
		// FFmpeg's animated-PNG reader refuses a plain PNG; show it still.
		QImage still = QImage::fromData(data);
		if (still.isNull())
			return false;
		// A still's delay of 0 is never used, since the timer is armed only with more than one
		// frame.
		images = {still.convertToFormat(QImage::Format_RGBA8888)};
		delays = {0};
	}
	m_frames.reserve(images.size());
	for (qsizetype i = 0; i < images.size(); ++i)
		m_frames.push_back({std::move(images[i]), delays[i]});
	m_fileLoops = apng_plays(data);
	showFrame(0);
	return true;
}

bool VTOApngLabel::setFileName(const QString &path, const QByteArray &format)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly)) {
		unload();
		m_fileName = path;
		qWarning("animation %s cannot be read", qUtf8Printable(path));
		return false;
	}
	const bool decoded = setData(file.readAll(), format);
	// Stored after setData(), whose unload() clears the name.
	m_fileName = path;
	return decoded;
}

void VTOApngLabel::start()
{
	if (m_frames.isEmpty())
		return;
	// Set before showFrame(), which arms the timer only while playing.
	m_playing = true;
	m_playsDone = 0;
	showFrame(0);
}

void VTOApngLabel::stop()
{
	m_playing = false;
	m_timer.stop();
}

int VTOApngLabel::frameDelay(int index) const
{
	return index >= 0 && index < m_frames.size() ? m_frames[index].delayMs : 0;
}

int VTOApngLabel::loopCount() const
{
	// An override of 0 means none is set, so the file's count applies; -1 plays for ever.
	return m_loopOverride != 0 ? m_loopOverride : m_fileLoops;
}

void VTOApngLabel::setLoopCount(int plays)
{
	m_loopOverride = plays < 0 ? -1 : plays;
}

void VTOApngLabel::nextFrame()
{
	int next = m_current + 1;
	if (next >= m_frames.size()) {
		++m_playsDone;
		const int plays = loopCount();
		// Three frames with two plays show 0, 1, 2, 0, 1, 2 and then finish, leaving the last
		// frame visible.
		if (plays > 0 && m_playsDone >= plays) {
			// Cleared before the signal, so a connected slot can call start() again.
			m_playing = false;
			emit finished();
			return;
		}
		next = 0;
	}
	showFrame(next);
}

QImage VTOApngLabel::currentImage() const
{
	return m_current >= 0 && m_current < m_frames.size() ? m_frames[m_current].image : QImage();
}

void VTOApngLabel::showFrame(int index)
{
	m_current = index;
	setPixmap(QPixmap::fromImage(m_frames[index].image));
	// Emitted before the timer is armed, so a slot that calls stop() keeps the next frame from
	// being scheduled.
	emit frameChanged(index);
	if (m_playing && m_frames.size() > 1)
		m_timer.start(m_frames[index].delayMs);
}
