#pragma once
// The replay buffer's save runs Debian's obs-ffmpeg-mux as a child of ours.
// That helper has been seen to deadlock once it holds the whole replay, and
// libobs then waits for it without end: the save never reports, no later
// save starts, and destroying the output (closing the studio) hangs. The
// watch follows the save's helper and ends it once it has read and written
// nothing for a while, so the wait always ends; the user is told the file
// may be incomplete.

#include <obs.hpp>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

namespace vto::platform {
class ProcessHandle;
}

class ReplaySaveWatch : public QObject {
	Q_OBJECT
public:
	// A healthy helper reads and writes without pause until it exits;
	// finishing the file is one short write. Five seconds without a byte
	// is far beyond any wait for the disk or the scheduler, and short enough
	// that a stop or a close is not held up for long.
	static constexpr std::chrono::milliseconds IdleBound{5000};
	// The bound in force: IdleBound, unless a test chose a shorter one.
	static std::chrono::milliseconds idleBound();
	// For tests that wait for the bound; a zero bound restores IdleBound.
	static void setIdleBoundForTesting(std::chrono::milliseconds bound);

	// isOtherFile tells the files other outputs write (a recording's helper
	// is never this watch's).
	ReplaySaveWatch(obs_output_t *replayBuffer, QWidget *alertParent,
			std::function<bool(const QString &)> isOtherFile);
	~ReplaySaveWatch() override;

	// A save, or a stop that may meet a save under way (UI thread).
	void saveRequested();
	void stopRequested() { saveRequested(); }
	// Before the output goes: waits while the save's helper still works and
	// ends one that does not, so libobs' own wait for it ends.
	void finish();
	bool watching() const { return timer.isActive(); }

signals:
	// The helper was ended; the file at `path` may be incomplete.
	void helperEnded(const QString &path);

private:
	void tick();
	// Looks for the save's helper among this process's obs-ffmpeg-mux.
	void findHelper();
	void endHelper(bool tellUser);
	void stop();

	OBSWeakOutputAutoRelease output;
	QPointer<QWidget> alertParent;
	std::function<bool(const QString &)> isOtherFile;
	QTimer timer;
	std::unique_ptr<vto::platform::ProcessHandle> helper;
	std::set<int> seen;
	QString path;
	int64_t transferred = -1;
	std::chrono::steady_clock::time_point armedAt;
	std::chrono::steady_clock::time_point progressAt;
};
