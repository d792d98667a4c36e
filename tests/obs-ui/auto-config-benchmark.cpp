// Auto-configuration benchmark: a streaming run of the wizard's test page
// (bandwidth test to a local nginx, then the encoder tests into the null
// output) on a 1280x720 canvas, from its first stage to the results, against
// the same outputs started, waited on and stopped with libobs directly for
// the same times and at the same sizes. The two alternate in one process.
// Run by hand:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/bin/obsui_auto_config_benchmark [runs] [time scale]
// The waits are scaled alike on both sides (default 0.2). Prints each run,
// both means and the ratio wizard / libobs.

#include "outputs-benchmark-common.hpp"

#include "main/VTOBasic.h"
#include "window-basic-auto-config.hpp"

#include <harness/rtmp-server.h>
#include <host-api/alert-sink.h>

#include <util/base.h>
#include <util/config-file.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include <libwidgetkit/VTOComboBox.h>

#include <cstdarg>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

using auto_config::TestWaiter;
using namespace std::chrono_literals;

// Supplies the wizard with a profile and a folder of the benchmark's own. The profile is only
// borrowed, so it must outlive the window.
class BenchWindow : public VTOBasic {
public:
	BenchWindow(config_t *profile, QString folder) : profile(profile), folder(std::move(folder)) {}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		// Returns the length the whole path needs, as snprintf does, which is size or more when
		// the path was cut.
		return std::snprintf(path, size, "%s/%s", folder.toUtf8().constData(), file);
	}

private:
	config_t *profile;
	QString folder;
};

// The candidates the wizard measured, read from its log lines, so the floor
// measures the same ones.
struct MeasuredCandidate {
	int width, height, fpsNum, fpsDen, kbps;
};

// Guards the list below, since libobs may log from threads other than the one that reads it.
std::mutex g_bench_lock;
std::vector<MeasuredCandidate> g_bench_measured;
// Filled in by main() before bench_log() is installed, so that warnings can be passed on and the
// handler put back at the end.
log_handler_t g_bench_previous = nullptr;
void *g_bench_previous_param = nullptr;

void bench_log(int level, const char *format, va_list args, void *)
{
	va_list copy;
	// Formatting uses up an argument list, and the previous handler may need the original
	// afterwards, so the text is made from a copy.
	va_copy(copy, args);
	char text[2048];
	vsnprintf(text, sizeof(text), format, copy);
	va_end(copy);
	MeasuredCandidate c{};
	// A line such as "[auto-config] encoder test: 1280x720 at 30/1, 2500 kbps" gives 1280, 720,
	// 30, 1 and 2500. All five must be read. The pattern has to follow the wizard's wording, or
	// the libobs side would get no candidates.
	if (std::sscanf(text, "[auto-config] encoder test: %dx%d at %d/%d, %d kbps", &c.width, &c.height, &c.fpsNum,
			&c.fpsDen, &c.kbps) == 5) {
		std::lock_guard guard(g_bench_lock);
		g_bench_measured.push_back(c);
	}
	// More severe levels have lower numbers in libobs, so errors and warnings pass and information
	// stays out of the printout.
	if (g_bench_previous && level <= LOG_WARNING)
		g_bench_previous(level, format, args, g_bench_previous_param);
}

bool reset_video(uint32_t width, uint32_t height, uint32_t fpsNum, uint32_t fpsDen)
{
	// Starting from the current settings keeps the canvas size and the rest; only the output size
	// and frame rate change. libobs refuses a reset while an output is active, so the previous one
	// has to be finished first.
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	ovi.output_width = width;
	ovi.output_height = height;
	ovi.fps_num = fpsNum;
	ovi.fps_den = fpsDen;
	return obs_reset_video(&ovi) == OBS_VIDEO_SUCCESS;
}

// The waiter is handed over as a bare pointer, so it must live until unlisten() is called or the
// output is gone.
void listen(obs_output_t *output, TestWaiter &waiter)
{
	signal_handler_t *handler = obs_output_get_signal_handler(output);
	signal_handler_connect(handler, "start", TestWaiter::onStarted, &waiter);
	signal_handler_connect(handler, "stop", TestWaiter::onStopped, &waiter);
	signal_handler_connect(handler, "deactivate", TestWaiter::onDeactivated, &waiter);
}

void unlisten(obs_output_t *output, TestWaiter &waiter)
{
	// A signal is disconnected only when both the function and the data pointer match, so this
	// mirrors listen() line by line.
	signal_handler_t *handler = obs_output_get_signal_handler(output);
	signal_handler_disconnect(handler, "start", TestWaiter::onStarted, &waiter);
	signal_handler_disconnect(handler, "stop", TestWaiter::onStopped, &waiter);
	signal_handler_disconnect(handler, "deactivate", TestWaiter::onDeactivated, &waiter);
}

// One wizard run; milliseconds, or -1 when it did not reach the results.
double wizard_run(BenchWindow &window, const QString &url, const QString &key)
{
	AutoConfig wizard(&window);
	AutoConfigStreamPage::Form &form = wizard.streamingPage->form();
	// The form is filled in and validated before the timer starts, so none of this counts as
	// measured time.
	form.service->setCurrentIndex(form.service->findData(int(AutoConfigStreamPage::Custom)));
	form.customServer->setText(url);
	form.key->setText(key);
	form.doBandwidthTest->setChecked(true);
	if (!wizard.streamingPage->validatePage())
		return -1;
	auto *page = static_cast<AutoConfigTestPage *>(wizard.page(AutoConfig::TestPageId));
	QElapsedTimer timer;
	timer.start();
	// Starts the stages directly, without showing the wizard.
	page->initializePage();
	// Ends on results, on the error page or after 300 s. Handling events in between lets the page
	// move from stage to stage; each round takes 5 ms at most.
	while (!page->isComplete() && page->form().stackedWidget->currentWidget() != page->form().errorPage &&
	       timer.elapsed() < 300000)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	const double ms = timer.nsecsElapsed() / 1e6;
	// Covers both the error page and the time limit; after the latter the printed label may be
	// empty.
	if (!page->isComplete()) {
		std::fprintf(stderr, "wizard: %s\n", page->form().errorLabel->text().toUtf8().constData());
		return -1;
	}
	return ms;
}

// The same outputs with libobs alone: the bandwidth stream with its three
// waits, then each measured candidate into the null output.
double floor_run(const QString &url, const QString &key, const std::vector<MeasuredCandidate> &candidates)
{
	obs_video_info saved = {};
	obs_get_video_info(&saved);
	QElapsedTimer timer;
	timer.start();
	// Declared outside the block, so it outlives the outputs of both parts that signal to it.
	TestWaiter waiter;
	{
		if (!reset_video(128, 128, 60, 1))
			return -1;
		OBSDataAutoRelease videoSettings = obs_data_create();
		obs_data_set_int(videoSettings, "bitrate", 10000);
		obs_data_set_string(videoSettings, "rate_control", "CBR");
		obs_data_set_string(videoSettings, "preset", "veryfast");
		obs_data_set_int(videoSettings, "keyint_sec", 2);
		OBSDataAutoRelease audioSettings = obs_data_create();
		obs_data_set_int(audioSettings, "bitrate", 32);
		OBSDataAutoRelease serviceSettings = obs_data_create();
		obs_data_set_string(serviceSettings, "server", url.toUtf8().constData());
		obs_data_set_string(serviceSettings, "key", key.toUtf8().constData());
		OBSEncoderAutoRelease video =
			obs_video_encoder_create("obs_x264", "floor_x264", videoSettings, nullptr);
		OBSEncoderAutoRelease audio =
			obs_audio_encoder_create("ffmpeg_aac", "floor_aac", audioSettings, 0, nullptr);
		OBSServiceAutoRelease service =
			obs_service_create("rtmp_custom", "floor_service", serviceSettings, nullptr);
		OBSOutputAutoRelease output = obs_output_create("rtmp_output", "floor_stream", nullptr, nullptr);
		// The encoders are tied to the video only after the reset above, because a reset replaces
		// the video output they draw from.
		obs_encoder_set_video(video, obs_get_video());
		obs_encoder_set_audio(audio, obs_get_audio());
		obs_output_set_video_encoder(output, video);
		obs_output_set_audio_encoder(output, audio, 0);
		// With no retries a lost connection stops the output at once instead of starting a
		// reconnect.
		obs_output_set_reconnect_settings(output, 0, 0);
		obs_output_set_service(output, service);
		// Connected before the start, so that a quick signal is not missed.
		listen(output, waiter);
		if (!obs_output_start(output) ||
		    !(waiter.waitFor(TestWaiter::Connected, 10000ms) & TestWaiter::Connected))
			return -1;
		// A healthy stream does not stop by itself, so this wait and the next are meant to run
		// out: 12.5 s together, 2.5 s at the default scale. Their results are not needed.
		waiter.waitFor(TestWaiter::Stopped, 2500ms);
		waiter.waitFor(TestWaiter::Stopped, 10000ms);
		obs_output_stop(output);
		waiter.waitFor(TestWaiter::Stopped | TestWaiter::Deactivated, 5000ms);
		unlisten(output, waiter);
	}
	for (const MeasuredCandidate &c : candidates) {
		// Forgets the signals of the previous output; a Deactivated left over from it would end
		// the first wait below at once.
		waiter.reset();
		if (!reset_video(uint32_t(c.width), uint32_t(c.height), uint32_t(c.fpsNum), uint32_t(c.fpsDen)))
			return -1;
		OBSDataAutoRelease videoSettings = obs_data_create();
		obs_data_set_int(videoSettings, "keyint_sec", 2);
		obs_data_set_int(videoSettings, "bitrate", c.kbps);
		obs_data_set_string(videoSettings, "rate_control", "CBR");
		obs_data_set_string(videoSettings, "profile", "main");
		obs_data_set_string(videoSettings, "preset", "veryfast");
		OBSDataAutoRelease audioSettings = obs_data_create();
		obs_data_set_int(audioSettings, "bitrate", 32);
		OBSEncoderAutoRelease video =
			obs_video_encoder_create("obs_x264", "floor_x264", videoSettings, nullptr);
		OBSEncoderAutoRelease audio =
			obs_audio_encoder_create("ffmpeg_aac", "floor_aac", audioSettings, 0, nullptr);
		OBSOutputAutoRelease output = obs_output_create("null_output", "floor_null", nullptr, nullptr);
		obs_encoder_set_video(video, obs_get_video());
		obs_encoder_set_audio(audio, obs_get_audio());
		obs_output_set_video_encoder(output, video);
		obs_output_set_audio_encoder(output, audio, 0);
		listen(output, waiter);
		if (!obs_output_start(output))
			return -1;
		// Nothing has stopped the output yet, so this wait normally lasts its full length and is
		// the encoder's running time. The one after the stop ends as soon as the signal comes.
		waiter.waitFor(TestWaiter::Deactivated, 5000ms);
		obs_output_stop(output);
		waiter.waitFor(TestWaiter::Deactivated, 5000ms);
		unlisten(output, waiter);
	}
	// Back to the 1280x720 settings, so the next wizard run starts from the same video as the
	// first. The time taken includes this reset.
	obs_reset_video(&saved);
	return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
	const double scale = argc > 2 ? std::atof(argv[2]) : 0.2;
	TestWaiter::setTimeScaleForTesting(scale);
	const QString folder = QDir::tempPath() + "/vto-bench-auto-config";
	// Removes the folder of an earlier run, so that no old profile influences this one.
	QDir(folder).removeRecursively();
	QDir().mkpath(folder + "/config");
	if (!outputs_bench::start_engine((folder + "/config").toStdString())) {
		std::fprintf(stderr, "engine did not start\n");
		return 1;
	}
	if (!outputs_bench::load_module("rtmp-services")) {
		std::fprintf(stderr, "no stream services\n");
		return 1;
	}
	{
		obs_video_info ovi = {};
		obs_get_video_info(&ovi);
		// Canvas and output get the same size. floor_run() later changes only the output part and
		// restores it.
		ovi.base_width = ovi.output_width = 1280;
		ovi.base_height = ovi.output_height = 720;
		if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS) {
			std::fprintf(stderr, "no 1280x720 video\n");
			return 1;
		}
	}
	vto::test::RtmpServer server;
	if (!server.start()) {
		std::fprintf(stderr, "nginx did not start: %s\n", server.errorLog().toUtf8().constData());
		return 1;
	}
	// Answers each alert with Yes, as nobody is there to click; an open question would otherwise
	// hold up the run.
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Yes); });
	base_get_log_handler(&g_bench_previous, &g_bench_previous_param);
	base_set_log_handler(bench_log, nullptr);

	ConfigFile profile;
	profile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS);
	config_set_int(profile, "SimpleOutput", "VBitrate", 2500);

	std::vector<double> wizard, floor;
	{
		// The window lives in an inner block, so it is gone before the engine shuts down and
		// before the profile it borrows.
		BenchWindow window(profile, folder);
		for (int run = 0; run < runs; run++) {
			{
				// Emptied before each wizard run, so the libobs side repeats only the candidates
				// of the run it is compared with.
				std::lock_guard guard(g_bench_lock);
				g_bench_measured.clear();
			}
			wizard.push_back(wizard_run(window, server.url(), QString("wizard%1").arg(run)));
			std::vector<MeasuredCandidate> measured;
			{
				std::lock_guard guard(g_bench_lock);
				// Copied under the lock, so that floor_run() can work through the list without
				// holding it while libobs logs.
				measured = g_bench_measured;
			}
			floor.push_back(floor_run(server.url(), QString("floor%1").arg(run), measured));
			std::printf("run %d: wizard %.1f ms, libobs %.1f ms (%zu encoder candidates)\n", run + 1,
				    wizard.back(), floor.back(), measured.size());
			std::fflush(stdout);
			// A failed run returns -1, which would distort the means, so the benchmark stops here.
			if (wizard.back() < 0 || floor.back() < 0) {
				std::fprintf(stderr, "a run did not finish\n");
				return 1;
			}
		}
	}
	base_set_log_handler(g_bench_previous, g_bench_previous_param);
	const double wizardMean = std::accumulate(wizard.begin(), wizard.end(), 0.0) / double(wizard.size());
	const double floorMean = std::accumulate(floor.begin(), floor.end(), 0.0) / double(floor.size());
	// A ratio of 1.000 means the wizard adds nothing to libobs' own time: 5000 ms against 4000 ms
	// would print 1.250.
	std::printf("time scale %.2f: mean wizard %.1f ms, mean libobs %.1f ms, ratio wizard / libobs %.3f\n", scale,
		    wizardMean, floorMean, wizardMean / floorMean);
	vto::alerts::clearHandler();
	server.stop();
	obs_shutdown();
	return 0;
}
