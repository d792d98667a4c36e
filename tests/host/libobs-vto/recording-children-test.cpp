// A program the studio starts while a recording runs must not keep the
// recording from stopping: the muxer ends only when its input pipe closes.

#include "vertical-fixture.h"

#include <libbasekit/basekit-process.h>
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <QDir>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

#include <sys/types.h>
#include <unistd.h>

namespace vto::test {
namespace {

using namespace std::chrono_literals;

// Records through the ffmpeg muxer, starts a long-lived child halfway and checks that the output's
// stop signal arrives while that child still runs. Each row starts the child in another way,
// through studioQProcess() or basekitProcess(), and gets back a Child with its pid and a function
// that ends it. Recording owns the encoders and the output and learns of the stop through a flag
// that the test polls.
class RecordingChildrenTest : public VerticalEngineTest {
protected:
	// The encoder and output ids that Recording::start() asks for come from these two modules.
	std::vector<std::string> extraModules() const override { return {"obs-x264", "obs-ffmpeg"}; }
	video_format outputFormat() const override { return VIDEO_FORMAT_NV12; }
};

// A long-lived child and how to end it; pid 0 when it did not start.
struct Child {
	qint64 pid = 0;
	std::function<void()> end;
	// What the way it was started promised besides, empty when kept.
	std::function<std::string()> broken = [] { return std::string(); };
};

const QString kSleep = QStringLiteral("/bin/sleep");

Child studioQProcess(bool ownModifier)
{
	// Shared with the end function below: a QProcess kills its program when destroyed, so the copy
	// held there keeps the child running after this function returns.
	auto process = std::make_shared<QProcess>();
	process->setProgram(kSleep);
	process->setArguments({QStringLiteral("120")});
	// Set before the call below, which must keep it and add its own work. With setpgid(0, 0) the
	// child leads its own process group, so the parent can later check that its group id equals
	// its pid.
	if (ownModifier)
		process->setChildProcessModifier([] { ::setpgid(0, 0); });
	vto_process_close_inherited_fds(*process);
	process->start();
	if (!process->waitForStarted(10000))
		return {};
	Child child;
	child.pid = process->processId();
	child.end = [process] {
		process->kill();
		process->waitForFinished(10000);
	};
	if (ownModifier) {
		const pid_t pid = static_cast<pid_t>(child.pid);
		child.broken = [pid] {
			return ::getpgid(pid) == pid ? std::string() : std::string("the earlier modifier did not run");
		};
	}
	return child;
}

Child basekitProcess(bool detached)
{
	if (detached) {
		vto_process_t *process = vto_process_create(kSleep, {QStringLiteral("120")}, QString(), true);
		if (!process)
			return {};
		Child child;
		child.pid = vto_process_id(process);
		// The handle goes at once and the child runs on, so only the pid is left to end it with.
		vto_process_destroy(process);
		const pid_t pid = static_cast<pid_t>(child.pid);
		child.end = [pid] { ::kill(pid, SIGKILL); };
		return child;
	}
	std::shared_ptr<vto_process_t> process(vto_process_spawn(kSleep, {QStringLiteral("120")}, QString()),
					       vto_process_destroy);
	if (!process)
		return {};
	Child child;
	child.pid = vto_process_id(process.get());
	const pid_t pid = static_cast<pid_t>(child.pid);
	// Holding the handle here keeps it from being destroyed before the child has been killed and
	// waited for.
	child.end = [pid, process] {
		::kill(pid, SIGKILL);
		vto_process_wait(process.get(), 10000);
	};
	return child;
}

struct Recording {
	OBSEncoderAutoRelease video;
	OBSEncoderAutoRelease audio;
	OBSOutputAutoRelease output;
	// Atomic because the stop signal can come from another thread than the one that polls.
	std::atomic<bool> stopped{false};

	static void onStop(void *data, calldata_t *) { static_cast<Recording *>(data)->stopped = true; }

	bool start(const QString &path)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "preset", "ultrafast");
		obs_data_set_int(settings, "bitrate", 800);
		video = obs_video_encoder_create("obs_x264", "children-video", settings, nullptr);
		audio = obs_audio_encoder_create("ffmpeg_aac", "children-audio", nullptr, 0, nullptr);
		if (!video || !audio)
			return false;
		obs_encoder_set_video(video, obs_get_video());
		obs_encoder_set_audio(audio, obs_get_audio());
		OBSDataAutoRelease outSettings = obs_data_create();
		obs_data_set_string(outSettings, "path", path.toUtf8().constData());
		output = obs_output_create("ffmpeg_muxer", "children-recording", outSettings, nullptr);
		if (!output)
			return false;
		obs_output_set_video_encoder(output, video);
		obs_output_set_audio_encoder(output, audio, 0);
		// Connected before the start, so that even an early stop is heard.
		signal_handler_connect(obs_output_get_signal_handler(output), "stop", onStop, this);
		return obs_output_start(output);
	}

	// Runs before the members are released, so the output is still valid here and no later signal
	// can reach a destroyed object.
	~Recording()
	{
		if (output)
			signal_handler_disconnect(obs_output_get_signal_handler(output), "stop", onStop, this);
	}
};

TEST_F(RecordingChildrenTest, ARecordingStopsWhileAProgramStartedDuringItStillRuns)
{
	const struct {
		const char *kind;
		std::function<Child()> start;
	} rows[] = {
		{"a QProcess", [] { return studioQProcess(false); }},
		{"a QProcess with a modifier of its own", [] { return studioQProcess(true); }},
		{"a detached program", [] { return basekitProcess(true); }},
		{"a watched child", [] { return basekitProcess(false); }},
	};
	const QString dir = makeTempDir("recordings");
	int n = 0;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.kind);
		Recording recording;
		ASSERT_TRUE(recording.start(QDir(dir).filePath(QStringLiteral("r%1.mkv").arg(++n))));
		// Waiting for 15 frames makes sure that the recording is really under way when the child
		// starts.
		ASSERT_TRUE(waitUntil([&] { return obs_output_get_total_frames(recording.output) >= 15; }, 20s));
		Child child = row.start();
		ASSERT_NE(child.pid, 0) << "the child did not start";
		// Only asks for the stop; the end is announced by the signal, hence the wait.
		obs_output_stop(recording.output);
		// Not fatal, so that the child is still ended when this fails.
		EXPECT_TRUE(waitUntil([&] { return recording.stopped.load(); }, 10s))
			<< "the recording waited for the child";
		// Asked while the child still runs, since its process group can only be read then.
		EXPECT_EQ(child.broken(), "");
		// Ending the child frees a recording that waits for it.
		child.end();
		ASSERT_TRUE(waitUntil([&] { return recording.stopped.load(); }, 30s));
	}
}

} // namespace
} // namespace vto::test
