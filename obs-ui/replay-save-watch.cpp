#include "replay-save-watch.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOAlertView.h>
#include <platform/child-processes.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

constexpr const char *k_module = "main/replay-buffer";
constexpr const char *k_helper_name = "obs-ffmpeg-mux";
constexpr std::chrono::milliseconds k_tick{250};
// Zero: IdleBound.
std::atomic<int64_t> g_idle_bound_for_testing{0};
// libobs starts a save's helper at the save's next packet, and on a loaded
// machine that start (a fork, an exec, ffmpeg's libraries) can take longer
// than the idle bound: the helper is looked for this many bounds long.
constexpr int k_start_bounds = 6;

// A helper we end may still be written to: the write must fail, not end
// the studio with SIGPIPE.
void ignore_broken_pipes()
{
	static std::once_flag once;
	std::call_once(once, [] {
		struct sigaction current = {};
		if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
			::signal(SIGPIPE, SIG_IGN);
	});
}

} // namespace

std::chrono::milliseconds ReplaySaveWatch::idleBound()
{
	const int64_t chosen = g_idle_bound_for_testing.load();
	return chosen > 0 ? std::chrono::milliseconds(chosen) : IdleBound;
}

void ReplaySaveWatch::setIdleBoundForTesting(std::chrono::milliseconds bound)
{
	g_idle_bound_for_testing = bound.count();
}

ReplaySaveWatch::ReplaySaveWatch(obs_output_t *replayBuffer, QWidget *alertParent_,
				 std::function<bool(const QString &)> isOtherFile_)
	: output(obs_output_get_weak_output(replayBuffer)), alertParent(alertParent_),
	  isOtherFile(std::move(isOtherFile_))
{
	ignore_broken_pipes();
	timer.setInterval(k_tick);
	connect(&timer, &QTimer::timeout, this, &ReplaySaveWatch::tick);
}

ReplaySaveWatch::~ReplaySaveWatch() = default;

void ReplaySaveWatch::saveRequested()
{
	if (timer.isActive())
		return;
	armedAt = std::chrono::steady_clock::now();
	timer.start();
}

void ReplaySaveWatch::stop()
{
	timer.stop();
	helper.reset();
	seen.clear();
	path.clear();
	transferred = -1;
}

void ReplaySaveWatch::findHelper()
{
	OBSOutputAutoRelease replay = obs_weak_output_get_output(output);
	if (!replay)
		return;
	// libobs names the file being saved only once the save is over: the
	// helper is known by where it writes, the replay's folder and extension.
	OBSDataAutoRelease settings = obs_output_get_settings(replay);
	const QString folder = QDir::cleanPath(QString::fromUtf8(obs_data_get_string(settings, "directory")));
	const QString extension = QString::fromUtf8(obs_data_get_string(settings, "extension"));
	for (const vto::platform::ChildProcess &child : vto::platform::descendantsNamed(k_helper_name)) {
		if (!seen.insert(child.pid).second || child.args.size() < 2)
			continue;
		const QString file = QString::fromStdString(child.args[1]);
		const QFileInfo info(file);
		if (folder.isEmpty() || QDir::cleanPath(info.absolutePath()) != folder || info.suffix() != extension ||
		    (isOtherFile && isOtherFile(file)))
			continue;
		auto handle = std::make_unique<vto::platform::ProcessHandle>(child.pid);
		if (!handle->valid())
			continue;
		helper = std::move(handle);
		path = file;
		transferred = helper->transferred();
		progressAt = std::chrono::steady_clock::now();
		return;
	}
}

void ReplaySaveWatch::tick()
{
	const auto now = std::chrono::steady_clock::now();
	if (!helper) {
		findHelper();
		// No save came to watch.
		if (!helper && now - armedAt > k_start_bounds * idleBound())
			stop();
		if (!helper)
			return;
	}
	if (!helper->alive()) {
		stop();
		return;
	}
	const int64_t count = helper->transferred();
	if (count != transferred) {
		transferred = count;
		progressAt = now;
	} else if (now - progressAt >= idleBound()) {
		endHelper(true);
	}
}

void ReplaySaveWatch::endHelper(bool tellUser)
{
	const bool ended = helper && helper->kill();
	const QString file = path;
	log_warn(false, k_module, __FILE__, __LINE__,
		 "the replay buffer's muxer (pid %d) did nothing for %d ms and was ended; '%s' may be incomplete",
		 helper ? helper->pid() : 0, int(idleBound().count()), QFileInfo(file).fileName().toUtf8().constData());
	stop();
	if (!ended)
		return;
	emit helperEnded(file);
	// From the event loop, by the window: the handler that owns this watch
	// may go while the alert is open.
	if (tellUser && alertParent) {
		QWidget *parent = alertParent;
		QMetaObject::invokeMethod(
			parent,
			[parent, file] {
				VTOAlertView::warning(parent, lookup_text("Output.ReplayBuffer.SaveStalled.Title"),
						      lookup_text("Output.ReplayBuffer.SaveStalled.Text").arg(file),
						      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
			},
			Qt::QueuedConnection);
	}
}

void ReplaySaveWatch::finish()
{
	if (!timer.isActive())
		return;
	timer.stop();
	if (!helper)
		findHelper();
	// Nobody is asked anything now: the window is going.
	while (helper && helper->alive()) {
		const auto now = std::chrono::steady_clock::now();
		const int64_t count = helper->transferred();
		if (count != transferred) {
			transferred = count;
			progressAt = now;
		} else if (now - progressAt >= idleBound()) {
			endHelper(false);
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	stop();
}
