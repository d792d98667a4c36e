// Source name labels: the elided text, and a label that follows a real libobs
// source while the engine raises its signals on other threads.

#include "source-label.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

TEST(SourceLabel, ANameTooWideIsElidedUntilTheLabelGrows)
{
	vto::test::app();
	SourceLabel label;
	const QString name = "A source name that is much wider than the label";
	label.SetText(name);
	label.resize(100, 20);

	const QFontMetrics metrics(label.font());
	ASSERT_GT(metrics.horizontalAdvance(name), 95);
	const QString shown = label.DisplayText();
	EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
	EXPECT_TRUE(name.startsWith(shown.chopped(1)));
	EXPECT_LE(metrics.horizontalAdvance(shown), 95);

	label.resize(metrics.horizontalAdvance(name) + 5, 20);
	EXPECT_EQ(label.DisplayText(), name);
	label.SetText(static_cast<const char *>(nullptr));
	EXPECT_EQ(label.DisplayText(), "");
}

TEST(SourceLabel, NameAndSuffixShowOnlyTogether)
{
	vto::test::app();
	const struct {
		const char *name;
		const char *suffix;
		const char *text;
		const char *tip;
	} cases[] = {
		{"Camera", " (USB)", "Camera (USB)", "Camera (USB)"},
		{"Camera", "", "before", "old tip"},
		{"", " (USB)", "before", "old tip"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.name) + "|" + c.suffix);
		SourceLabel label;
		label.SetText(QString("before"));
		label.setToolTip("old tip");
		set_source_name_tooltip(&label, c.name, c.suffix);
		EXPECT_EQ(label.Text().toStdString(), c.text);
		EXPECT_EQ(label.toolTip().toStdString(), c.tip);
	}
}

// Sources need the engine; libobs still wants the X server for its hotkeys.
class OBSSourceLabelTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		scene = obs_scene_create_private("first name");
		ASSERT_NE(scene, nullptr);
	}
	void TearDown() override
	{
		if (scene)
			obs_scene_release(scene);
		if (started)
			vto::test::shutdownEngine();
	}

	obs_source_t *source() const { return obs_scene_get_source(scene); }

	// Releases the last reference on a thread of its own, so that libobs
	// raises "destroy" off the UI thread.
	std::thread releaseElsewhere()
	{
		obs_scene_t *doomed = scene;
		scene = nullptr;
		return std::thread([doomed] { obs_scene_release(doomed); });
	}

	bool started = false;
	obs_scene_t *scene = nullptr;
};

TEST_F(OBSSourceLabelTest, ARenameOnAnotherThreadReachesTheLabelOnItsOwnThread)
{
	OBSSourceLabel label(source());
	EXPECT_EQ(label.Text(), "first name");
	EXPECT_EQ(label.text(), "") << "only the painted, elided text shows";

	std::atomic<QThread *> emittedOn = nullptr;
	std::string renamedTo;
	QObject::connect(
		&label, &OBSSourceLabel::Renamed, &label,
		[&](const char *name) {
			emittedOn = QThread::currentThread();
			renamedTo = name;
		},
		Qt::DirectConnection);

	std::thread([this] { obs_source_set_name(source(), "second name"); }).join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return emittedOn.load() != nullptr; }, 5s));
	EXPECT_EQ(emittedOn.load(), label.thread());
	EXPECT_EQ(renamedTo, "second name");
	EXPECT_EQ(label.Text(), "second name");
}

TEST_F(OBSSourceLabelTest, ARenameStillOnItsWayIsDroppedWithTheLabel)
{
	auto *label = new OBSSourceLabel(source());
	QPointer<OBSSourceLabel> guard(label);
	std::thread([this] { obs_source_set_name(source(), "late name"); }).join();
	delete label;
	// Whatever was queued for it goes with it.
	QCoreApplication::processEvents();
	EXPECT_TRUE(guard.isNull());
	EXPECT_STREQ(obs_source_get_name(source()), "late name");
}

TEST_F(OBSSourceLabelTest, RemoveAndDestroyAreReportedThenTheSourceIsLetGo)
{
	auto *label = new OBSSourceLabel(source());
	QSignalSpy removed(label, &OBSSourceLabel::Removed);
	std::atomic<int> destroyed = 0;
	QObject::connect(
		label, &OBSSourceLabel::Destroyed, label, [&] { ++destroyed; }, Qt::DirectConnection);

	obs_source_remove(source());
	EXPECT_EQ(removed.count(), 1);

	releaseElsewhere().join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return destroyed.load() == 1; }, 5s));
	obs_wait_for_destroy_queue();
	// The label outlives its source: deleting it must not reach for the
	// source's signals, which are gone.
	delete label;
	EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(OBSSourceLabelTest, AfterDisconnectingNothingOfTheSourceReachesIt)
{
	OBSSourceLabel label(source());
	QSignalSpy renamed(&label, &OBSSourceLabel::Renamed);
	std::atomic<int> destroyed = 0;
	QObject::connect(
		&label, &OBSSourceLabel::Destroyed, &label, [&] { ++destroyed; }, Qt::DirectConnection);

	label.DisconnectSourceSignals();
	obs_source_set_name(source(), "unseen");
	releaseElsewhere().join();
	obs_wait_for_destroy_queue();
	QCoreApplication::processEvents();
	EXPECT_EQ(label.Text(), "first name");
	EXPECT_EQ(renamed.count(), 0);
	EXPECT_EQ(destroyed.load(), 0);
}

// 'S' while the thread waits (for a mutex, here).
char threadState(pid_t tid)
{
	QFile stat(QString("/proc/self/task/%1/stat").arg(tid));
	if (!stat.open(QIODevice::ReadOnly))
		return '?';
	const QByteArray text = stat.readAll();
	const int close = text.lastIndexOf(')');
	return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
}

struct Gate {
	std::mutex mutex;
	std::condition_variable changed;
	bool entered = false;
	bool open = false;

	// Called by libobs inside the "destroy" emission, before the label's
	// handler: holds the emission until the gate opens (or 10 s pass).
	static void hold(void *data, calldata_t *)
	{
		auto *gate = static_cast<Gate *>(data);
		std::unique_lock lock(gate->mutex);
		gate->entered = true;
		gate->changed.notify_all();
		gate->changed.wait_for(lock, 10s, [gate] { return gate->open; });
	}
};

class DoomedLabel : public OBSSourceLabel {
public:
	DoomedLabel(obs_source_t *source, std::atomic<bool> &dying) : OBSSourceLabel(source), dying(dying) {}
	~DoomedLabel() override { dying = true; }

private:
	std::atomic<bool> &dying;
};

TEST_F(OBSSourceLabelTest, ADestroyRacingTheLabelsDestructionLeavesTheLabelAlone)
{
	Gate gate;
	// Connected first, so libobs runs it before the label's handler; it goes
	// with the source's signals.
	signal_handler_connect(obs_source_get_signal_handler(source()), "destroy", &Gate::hold, &gate);

	std::atomic<bool> dying = false;
	std::atomic<int> reachedWhileDying = 0;
	auto *label = new DoomedLabel(source(), dying);
	QObject::connect(
		label, &OBSSourceLabel::Destroyed, label, [&] { reachedWhileDying += dying.load(); },
		Qt::DirectConnection);

	std::thread destroyer = releaseElsewhere();
	{
		std::unique_lock lock(gate.mutex);
		ASSERT_TRUE(gate.changed.wait_for(lock, 10s, [&] { return gate.entered; }));
	}

	// Opens the gate once the label's destruction has begun and waits for
	// the emission under way.
	const pid_t uiThread = static_cast<pid_t>(syscall(SYS_gettid));
	std::atomic<bool> sawWait = false;
	std::thread opener([&] {
		const auto deadline = std::chrono::steady_clock::now() + 10s;
		while (std::chrono::steady_clock::now() < deadline) {
			if (dying && threadState(uiThread) == 'S') {
				sawWait = true;
				break;
			}
			std::this_thread::yield();
		}
		std::lock_guard lock(gate.mutex);
		gate.open = true;
		gate.changed.notify_all();
	});

	delete label;
	opener.join();
	destroyer.join();
	obs_wait_for_destroy_queue();
	EXPECT_TRUE(sawWait) << "the destruction should have waited for the emission";
	EXPECT_EQ(reachedWhileDying.load(), 0) << "the label was used while it was being destroyed";
}

} // namespace
