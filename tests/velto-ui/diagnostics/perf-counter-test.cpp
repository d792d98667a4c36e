// The GPU sampler over a fake /proc and /sys whose busy times change between
// ticks, on a clock the case moves by one second a tick.
#include "journal-records.hpp"

#include "VTOPerformance/VTOPerformance.h"

#include <harness/test-env.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <map>

using namespace std::chrono_literals;
using VTOPerf::PerfCounter;
using VTOPerf::PerfSnapshot;

namespace {

// PCI slot the fake clients report by default. The first case gives its card the same slot, so the
// clients' busy time shows up in that adapter's figures.
constexpr const char *k_card = "0000:03:00.0";

// Writes the few files the sampler reads under a temporary folder. Calling client() again for the
// same process and descriptor replaces the file, which is how a case moves the counters on between
// ticks.
class FakeRoot {
public:
	FakeRoot() : root(vto::test::makeTempDir("root")) {}

	QString proc() const { return root + "/proc"; }
	QString sys() const { return root + "/sys"; }

	// The parent is the fourth field of stat, after the name in parentheses. A name may hold a
	// space: process 100 of the first case reads "100 (velto root) S 1 ...", so splitting the line
	// at spaces would take the wrong field for the parent.
	void process(uint32_t pid, uint32_t parent, const QString &name)
	{
		EXPECT_TRUE(vto::test::writeFile(
			proc() + QStringLiteral("/%1/stat").arg(pid),
			QStringLiteral("%1 (%2) S %3 1 1 0 -1").arg(pid).arg(name).arg(parent).toUtf8()));
		// The folder is made even for a process that never gets a client.
		QDir().mkpath(proc() + QStringLiteral("/%1/fdinfo").arg(pid));
	}
	// One DRM client of the process, open through the descriptor; busy
	// nanoseconds per DRM engine name.
	void client(uint32_t pid, int fd, int client, const std::map<QString, uint64_t> &busy,
		    const char *pdev = k_card)
	{
		QByteArray text = "pos:\t0\nflags:\t02100002\ndrm-driver:\tamdgpu\ndrm-pdev:\t" + QByteArray(pdev) +
				  "\ndrm-client-id:\t" + QByteArray::number(client) + "\n";
		// DRM busy times are running totals, so a case passes the whole time since the start and
		// not the time spent in one tick.
		for (const auto &[engine, ns] : busy)
			text += "drm-engine-" + engine.toUtf8() + ":\t" + QByteArray::number(qulonglong(ns)) + " ns\n";
		// The capacity line shares the prefix of the busy lines but is no busy time; its remaining
		// name, "capacity-gfx", must map to no engine.
		text += "drm-engine-capacity-gfx:\t4\ndrm-memory-vram:\t1024 KiB\n";
		EXPECT_TRUE(vto::test::writeFile(proc() + QStringLiteral("/%1/fdinfo/%2").arg(pid).arg(fd), text));
	}
	// The descriptor's link in /proc/<pid>/fd.
	void link(uint32_t pid, int fd, const char *target)
	{
		// Only the case without a card makes these links. The other cases have no fd folder, and
		// their clients are measured all the same.
		const QString folder = proc() + QStringLiteral("/%1/fd").arg(pid);
		QDir().mkpath(folder);
		// The target need not exist on the machine, since a symbolic link can be made to a missing
		// path.
		EXPECT_TRUE(QFile::link(QString::fromLatin1(target), folder + QStringLiteral("/%1").arg(fd)));
	}
	void exit(uint32_t pid) { QDir(proc() + QStringLiteral("/%1").arg(pid)).removeRecursively(); }
	// The memory size is in bytes, as in sysfs; 8ull << 30 comes back as 8192 MB in the snapshot.
	void card(int index, const char *pdev, const char *vendor, const char *device, uint64_t vram)
	{
		const QString folder = sys() + QStringLiteral("/class/drm/card%1/device").arg(index);
		EXPECT_TRUE(vto::test::writeFile(folder + "/vendor", QByteArray(vendor) + "\n"));
		EXPECT_TRUE(vto::test::writeFile(folder + "/device", QByteArray(device) + "\n"));
		EXPECT_TRUE(vto::test::writeFile(folder + "/uevent",
						 "DRIVER=amdgpu\nPCI_SLOT_NAME=" + QByteArray(pdev) + "\n"));
		EXPECT_TRUE(
			vto::test::writeFile(folder + "/mem_info_vram_total", QByteArray::number(qulonglong(vram))));
		// A connector is no card.
		QDir().mkpath(sys() + QStringLiteral("/class/drm/card%1-DP-1").arg(index));
	}

	QString root;
};

class PerfCounterTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs"))); }

	PerfCounter::Options options()
	{
		PerfCounter::Options o;
		o.procRoot = fake.proc().toStdString();
		o.sysRoot = fake.sys().toStdString();
		// The function reads the fixture's clock, so a counter must not outlive the fixture. The
		// clock is atomic because a counter with its own thread may read it there.
		o.clockNs = [this] { return clock.load(); };
		// Without the thread, samples are taken only when a case calls Prepare() or tick(), which
		// keeps the figures exact.
		o.start = false;
		return o;
	}
	// One tick is exactly one second, so a counter that grew by 700000000 ns since the last tick
	// comes out as 70 percent.
	void tick(PerfCounter &counter)
	{
		clock += 1000000000ull;
		counter.Update();
	}

	FakeRoot fake;
	std::atomic<uint64_t> clock{5000000000ull};
};

TEST(GpuEngineNames, TheDriversNamesMapToTheFiveEngines)
{
	// The index is the place in a snapshot's engine list. A bare prefix match would not do:
	// "compute-1" counts as compute, but "video-enhance" must not count as video.
	const struct {
		const char *name;
		int index;
	} cases[] = {
		{"render", 0},        {"gfx", 0}, {"dec", 1},     {"video", 1},     {"enc", 2},
		{"copy", 3},          {"dma", 3}, {"compute", 4}, {"compute-1", 4}, {"video-enhance", -1},
		{"capacity-gfx", -1}, {"", -1},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOPerf::engine_index_of(c.name), c.index) << c.name;
}

// The tree is the root and its direct children. Its 3D figure stops at 100 (70 + 60 = 130 before
// the cap), while decode, with the same sum, stays at 130.
TEST_F(PerfCounterTest, TheTreeSumsItsProcessesAndCapsOnly3D)
{
	fake.card(0, k_card, "0x1002", "0x73bf", 8ull << 30);
	fake.process(100, 1, "velto root");
	fake.process(101, 100, "obs-ffmpeg-mux");
	fake.process(102, 101, "grandchild");
	fake.process(200, 1, "elsewhere");
	// The step scales the totals, so going from step 1 to step 2 adds each base amount once within
	// one second.
	const auto busy = [&](uint64_t step) {
		fake.client(100, 7, 1, {{"gfx", 700000000 * step}, {"dec", 700000000 * step}});
		// The same client through a second descriptor counts once.
		fake.client(100, 9, 1, {{"gfx", 700000000 * step}, {"dec", 700000000 * step}});
		fake.client(101, 4, 2,
			    {{"render", 600000000 * step}, {"video", 600000000 * step}, {"enc", 50000000 * step}});
		fake.client(102, 4, 3, {{"gfx", 900000000 * step}});
		// This process lies outside the tree, so its 50 percent of 3D and 25 percent of compute
		// may appear only in the adapter's figures.
		fake.client(200, 4, 4, {{"gfx", 500000000 * step}, {"compute", 250000000 * step}});
	};
	busy(1);
	PerfCounter counter(100, options());
	ASSERT_TRUE(counter.Prepare());
	PerfSnapshot snapshot;
	// Nothing has changed since busy(1) here. The next tick is the first to see growth, and the
	// first whose result can be fetched.
	tick(counter);
	EXPECT_FALSE(counter.GetSnapshot(snapshot)) << "the first tick is not published";
	busy(2);
	tick(counter);
	ASSERT_TRUE(counter.GetSnapshot(snapshot));

	EXPECT_EQ(snapshot.pid, 100u);
	EXPECT_EQ(snapshot.processName, "velto root");
	EXPECT_DOUBLE_EQ(snapshot.tree3D, 100);
	ASSERT_EQ(snapshot.engines.size(), 5u);
	// Each type is one bit, 1 shifted left by the engine's index.
	const int types[] = {1, 2, 4, 8, 16};
	const double tree[] = {100, 130, 5, 0, 0};
	for (int i = 0; i < 5; ++i) {
		EXPECT_EQ(snapshot.engines[i].type, types[i]);
		EXPECT_NEAR(snapshot.engines[i].percent, tree[i], 1e-9) << i;
	}
	// The machine: every process of the card, uncapped.
	ASSERT_EQ(snapshot.adapters.size(), 1u);
	const VTOPerf::GpuAdapterInfo &card = snapshot.adapters[0];
	EXPECT_EQ(card.name, "amdgpu 1002:73bf");
	EXPECT_EQ(card.dedicatedVideoMemoryMB, 8192u);
	// The 90 belongs to the grandchild, which the tree leaves out but the card counts. The 3D sum
	// of 270 shows that adapter figures have no cap.
	const double machine[] = {70 + 60 + 90 + 50, 130, 5, 0, 25};
	for (int i = 0; i < 5; ++i)
		EXPECT_NEAR(card.engines[i].percent, machine[i], 1e-9) << i;
	EXPECT_THAT(counter.processIds(), testing::UnorderedElementsAre(100u, 101u)) << "no grandchild";
	EXPECT_EQ(counter.processIds().front(), 100u);

	// The status bar's figures: the tree's decode engine, the card's use of it.
	const VTOPerf::GpuFigures figures = VTOPerf::gpu_figures(snapshot);
	// The first figure is not capped and can exceed the second, so callers cannot treat it as a
	// share of the total.
	EXPECT_DOUBLE_EQ(figures.velto, 130);
	EXPECT_DOUBLE_EQ(figures.total, 100);
}

TEST_F(PerfCounterTest, AnExitedChildIsSweptAndTheRootComesFirstWhenItAppearsLate)
{
	fake.process(101, 100, "child");
	fake.client(101, 3, 2, {{"gfx", 0}});
	PerfCounter counter(100, options());
	ASSERT_TRUE(counter.Prepare());
	// Process 100 does not exist yet; the child is found through its parent field alone, and
	// Prepare() succeeds without the root.
	EXPECT_THAT(counter.processIds(), testing::ElementsAre(101u));
	// Later counts are compared with this one, so the case does not depend on how many counters
	// there are at the start.
	const int childOnly = counter.counterCount();

	fake.process(100, 1, "root");
	fake.process(103, 100, "second child");
	tick(counter);
	ASSERT_EQ(counter.processIds().size(), 3u);
	// The root must lead although the child was known a tick earlier.
	EXPECT_EQ(counter.processIds().front(), 100u);
	EXPECT_EQ(counter.counterCount(), childOnly + 2);

	fake.exit(101);
	tick(counter);
	EXPECT_THAT(counter.processIds(), testing::ElementsAre(100u, 103u));
	// Of the two counters added above one remains, so the exited child's counter was dropped with
	// it.
	EXPECT_EQ(counter.counterCount(), childOnly + 1);
}

TEST_F(PerfCounterTest, WithoutACardThereIsNoAdapterButTheTreeIsMeasured)
{
	// A card without a PCI device (a virtual one) is no adapter either.
	QDir().mkpath(fake.sys() + "/class/drm/card0");
	fake.process(100, 1, "root");
	fake.client(100, 3, 1, {{"gfx", 0}});
	// A descriptor that is no DRM device is not read.
	fake.client(100, 5, 9, {{"gfx", 0}});
	fake.link(100, 3, "/dev/dri/renderD128");
	fake.link(100, 5, "/dev/null");
	PerfCounter counter(100, options());
	ASSERT_TRUE(counter.Prepare());
	tick(counter);
	fake.client(100, 3, 1, {{"gfx", 125000000}});
	// Were this descriptor read, its 90 percent would lift the 3D figure to the cap of 100 instead
	// of leaving 12.5.
	fake.client(100, 5, 9, {{"gfx", 900000000}});
	tick(counter);
	PerfSnapshot snapshot;
	ASSERT_TRUE(counter.GetSnapshot(snapshot));
	EXPECT_TRUE(snapshot.adapters.empty());
	EXPECT_NEAR(snapshot.tree3D, 12.5, 1e-9);
	EXPECT_NEAR(VTOPerf::gpu_figures(snapshot).total, 0, 1e-9);
}

TEST_F(PerfCounterTest, TheThreadPublishesFromItsSecondTickAndTheSnapshotOutlivesStop)
{
	fake.process(100, 1, "root");
	fake.client(100, 3, 1, {{"gfx", 0}});
	PerfCounter::Options o = options();
	// The fixture's clock moves only in tick(), which this case never calls, so the sampler has to
	// keep time by itself.
	o.clockNs = nullptr;
	o.intervalMs = 5;
	o.start = true;
	PerfCounter counter(100, o);
	PerfSnapshot snapshot;
	ASSERT_TRUE(vto::test::waitUntil([&] { return counter.GetSnapshot(snapshot); }, 5s));
	counter.Stop();
	// Emptied so that the name checked below can only come from the call after Stop().
	snapshot = {};
	EXPECT_TRUE(counter.GetSnapshot(snapshot));
	EXPECT_EQ(snapshot.processName, "root");
	const auto records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "[VTOPerfCounter] VTOPerf::PerfCounter::Stop: Exit"), 0);
}

TEST_F(PerfCounterTest, ARootThatCannotBeOpenedNeverPublishes)
{
	PerfCounter::Options o = options();
	o.procRoot = (fake.root + "/missing").toStdString();
	o.intervalMs = 5;
	o.start = true;
	PerfCounter counter(0, o);
	// Waiting for the failure record shows that the start was really tried; otherwise the missing
	// snapshot could just mean that Stop() came too early.
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			return vto::test::indexOfMessage(vto::test::journalRecords(),
							 "[VTOPerfCounter] Fail to open pdh query, error 0x2.") >= 0;
		},
		5s));
	counter.Stop();
	PerfSnapshot snapshot;
	EXPECT_FALSE(counter.GetSnapshot(snapshot));
}

} // namespace
