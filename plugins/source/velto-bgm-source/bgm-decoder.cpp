#include "bgm-decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <util/platform.h>

#include <chrono>
#include <vector>

namespace {

// How far the audio handed to libobs may run ahead of the clock.
constexpr uint64_t k_lead_ns = 150000000ULL;

struct Resources {
	AVFormatContext *format = nullptr;
	AVCodecContext *codec = nullptr;
	SwrContext *resampler = nullptr;
	AVPacket *packet = nullptr;
	AVFrame *frame = nullptr;
	~Resources()
	{
		av_frame_free(&frame);
		av_packet_free(&packet);
		swr_free(&resampler);
		avcodec_free_context(&codec);
		avformat_close_input(&format);
	}
};

} // namespace

BgmDecoder::BgmDecoder(obs_source_t *source_, Started started_, Ended ended_, Loading loading_)
	: source(source_), started(std::move(started_)), ended(std::move(ended_)), loading(std::move(loading_)),
	  thread([this] { run(); })
{
}

BgmDecoder::~BgmDecoder()
{
	{
		std::lock_guard lock(mutex);
		quit = true;
		if (deadline)
			deadline->abort = true;
	}
	wake.notify_all();
	thread.join();
}

void BgmDecoder::play(const std::string &address, uint64_t token)
{
	{
		std::lock_guard lock(mutex);
		next = {address, token};
		pending = true;
		paused = false;
		seekTo = -1;
		if (deadline)
			deadline->abort = true;
	}
	wake.notify_all();
}

void BgmDecoder::stop()
{
	{
		std::lock_guard lock(mutex);
		next = {};
		pending = true;
		paused = false;
		seekTo = -1;
		if (deadline)
			deadline->abort = true;
	}
	wake.notify_all();
}

void BgmDecoder::setPaused(bool value)
{
	{
		std::lock_guard lock(mutex);
		paused = value;
	}
	wake.notify_all();
}

void BgmDecoder::seek(int64_t ms)
{
	{
		std::lock_guard lock(mutex);
		seekTo = ms < 0 ? 0 : ms;
	}
	wake.notify_all();
}

void BgmDecoder::run()
{
	std::unique_lock lock(mutex);
	while (!quit) {
		wake.wait(lock, [this] { return quit || pending; });
		if (quit)
			break;
		const Request request = next;
		pending = false;
		position = 0;
		length = 0;
		if (request.address.empty())
			continue;
		deadline = std::make_shared<vto::media::Deadline>();
		lock.unlock();
		const Outcome outcome = playOne(request);
		if (outcome != Outcome::Replaced && ended)
			ended(request.token, outcome == Outcome::Finished ? End::Finished : End::Failed);
		lock.lock();
		deadline.reset();
	}
}

BgmDecoder::Outcome BgmDecoder::playOne(const Request &request)
{
	std::shared_ptr<vto::media::Deadline> bound;
	{
		std::lock_guard lock(mutex);
		bound = deadline;
		if (interruptedLocked())
			return Outcome::Replaced;
	}
	auto replaced = [this] {
		std::lock_guard lock(mutex);
		return interruptedLocked();
	};

	Resources r;
	const bool remote = request.address.rfind("http://", 0) == 0 || request.address.rfind("https://", 0) == 0;
	if (remote && loading)
		loading(request.token, true);
	r.format = vto::media::open_input(request.address.c_str(), bound.get());
	if (remote && loading)
		loading(request.token, false);
	if (!r.format) {
		if (replaced())
			return Outcome::Replaced;
		blog(LOG_WARNING, "[bgm] a song could not be opened");
		return Outcome::Failed;
	}
	const int streamIndex = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
	if (streamIndex < 0) {
		blog(LOG_WARNING, "[bgm] a song has no audio");
		return Outcome::Failed;
	}
	AVStream *stream = r.format->streams[streamIndex];
	const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
	r.codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
	if (!r.codec || avcodec_parameters_to_context(r.codec, stream->codecpar) < 0 ||
	    avcodec_open2(r.codec, decoder, nullptr) < 0) {
		blog(LOG_WARNING, "[bgm] a song's audio cannot be decoded");
		return Outcome::Failed;
	}
	if (r.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
		av_channel_layout_default(&r.codec->ch_layout, r.codec->ch_layout.nb_channels);

	const uint32_t rate = audio_output_get_sample_rate(obs_get_audio());
	if (!rate)
		return Outcome::Failed;
	AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
	if (swr_alloc_set_opts2(&r.resampler, &stereo, AV_SAMPLE_FMT_FLTP, static_cast<int>(rate), &r.codec->ch_layout,
				r.codec->sample_fmt, r.codec->sample_rate, 0, nullptr) < 0 ||
	    swr_init(r.resampler) < 0) {
		blog(LOG_WARNING, "[bgm] a song's audio cannot be converted");
		return Outcome::Failed;
	}
	r.packet = av_packet_alloc();
	r.frame = av_frame_alloc();
	if (!r.packet || !r.frame)
		return Outcome::Failed;

	if (r.format->duration > 0)
		length = av_rescale(r.format->duration, 1000, AV_TIME_BASE);
	if (started)
		started(request.token);

	// The clock of what was handed out: from `base` on, `samples` at `rate`.
	uint64_t base = os_gettime_ns();
	uint64_t samples = 0;
	int64_t startMs = 0;
	std::vector<float> left, right;

	auto output = [&](const uint8_t **in, int inFrames) {
		const int room = swr_get_out_samples(r.resampler, inFrames);
		if (room <= 0)
			return;
		left.resize(static_cast<size_t>(room));
		right.resize(static_cast<size_t>(room));
		uint8_t *out[2] = {reinterpret_cast<uint8_t *>(left.data()), reinterpret_cast<uint8_t *>(right.data())};
		const int frames = swr_convert(r.resampler, out, room, in, inFrames);
		if (frames <= 0)
			return;
		obs_source_audio audio = {};
		audio.data[0] = out[0];
		audio.data[1] = out[1];
		audio.frames = static_cast<uint32_t>(frames);
		audio.speakers = SPEAKERS_STEREO;
		audio.format = AUDIO_FORMAT_FLOAT_PLANAR;
		audio.samples_per_sec = rate;
		audio.timestamp = base + samples * 1000000000ULL / rate;
		obs_source_output_audio(source, &audio);
		samples += static_cast<uint64_t>(frames);
		position = startMs + static_cast<int64_t>(samples * 1000 / rate);
	};

	auto decodeAll = [&]() {
		while (avcodec_receive_frame(r.codec, r.frame) == 0) {
			output(const_cast<const uint8_t **>(r.frame->extended_data), r.frame->nb_samples);
			av_frame_unref(r.frame);
		}
	};

	for (;;) {
		// Waits while paused or ahead of the clock; takes a seek.
		{
			std::unique_lock lock(mutex);
			for (;;) {
				if (interruptedLocked())
					return Outcome::Replaced;
				if (seekTo >= 0) {
					const int64_t target = seekTo;
					seekTo = -1;
					lock.unlock();
					av_seek_frame(r.format, -1, av_rescale(target, AV_TIME_BASE, 1000),
						      AVSEEK_FLAG_BACKWARD);
					avcodec_flush_buffers(r.codec);
					startMs = target;
					samples = 0;
					base = os_gettime_ns();
					position = target;
					lock.lock();
					continue;
				}
				if (paused) {
					wake.wait(lock);
					if (!paused) {
						startMs = position;
						samples = 0;
						base = os_gettime_ns();
					}
					continue;
				}
				const uint64_t due = base + samples * 1000000000ULL / rate;
				const uint64_t now = os_gettime_ns();
				if (due <= now + k_lead_ns)
					break;
				wake.wait_for(lock, std::chrono::nanoseconds(due - now - k_lead_ns));
			}
		}

		bound->extend(vto::media::timeout_ms());
		const int read = av_read_frame(r.format, r.packet);
		if (read < 0) {
			if (replaced())
				return Outcome::Replaced;
			avcodec_send_packet(r.codec, nullptr);
			decodeAll();
			if (read != AVERROR_EOF) {
				blog(LOG_WARNING, "[bgm] reading a song stopped early");
				return Outcome::Failed;
			}
			// Lets the last audio be heard before the song counts as ended.
			std::unique_lock lock(mutex);
			const uint64_t due = base + samples * 1000000000ULL / rate;
			const uint64_t now = os_gettime_ns();
			if (due > now)
				wake.wait_for(lock, std::chrono::nanoseconds(due - now),
					      [this] { return interruptedLocked(); });
			return interruptedLocked() ? Outcome::Replaced : Outcome::Finished;
		}
		if (r.packet->stream_index == streamIndex && avcodec_send_packet(r.codec, r.packet) == 0)
			decodeAll();
		av_packet_unref(r.packet);
	}
}
