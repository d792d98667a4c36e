// The task runner with real child programs over local sockets: the task
// file, the scheduler's order, dependencies, attributes, time-outs, the
// child side and the translation catalogues. The registry is process-wide,
// so every case names its own tasks.

#include <harness/test-env.h>

#include <libjobline/jobline.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

using namespace std::chrono_literals;
using vto::task::Attrs;
namespace mainproc = vto::task::mainproc;

namespace {

// One event as it arrived. The name is empty for an event that comes without a task.
struct Seen {
	QString name;
	vto::task::Event event;
	Attrs attrs;
	// Task states at that moment, by name.
	QHash<QString, bool> running;
};

// What the controller handler received, with the states of the watched tasks.
struct Recorder {
	// The handler keeps a pointer to this object, so a Recorder has to stay where it was built.
	// Create it before the run whose events it should see.
	explicit Recorder(QStringList watched = {}) : watched(std::move(watched))
	{
		mainproc::listen([this](mainproc::Task task, vto::task::Event event, const Attrs &attrs) {
			Seen seen{task ? task.name() : QString(), event, attrs, {}};
			// Inside the constructor the parameter hides the member of the same name and has been
			// moved from, hence `this->`.
			for (const QString &name : this->watched)
				seen.running.insert(name, mainproc::Task::from(name).isRunning());
			// Stored before the counter rises and before onEvent is called, so once waitAll
			// succeeds, or onEvent looks, the event is already in the list.
			events.append(seen);
			if (event == vto::task::AllFinished)
				++allFinished;
			if (onEvent)
				onEvent(task, event, attrs);
		});
	}
	// Takes the handler away before the object it points to is gone.
	~Recorder() { mainproc::listen({}); }
	// The count is a total over the Recorder's life: waitAll(2) waits for the end of the second
	// run, not for two more. Gives false after 20 s.
	bool waitAll(int count = 1) const
	{
		return vto::test::waitUntil([&] { return allFinished >= count; }, 20s);
	}
	// Matches in order of arrival; an empty name accepts events of every task.
	QList<Seen> of(vto::task::Event event, const QString &name = {}) const
	{
		QList<Seen> found;
		for (const Seen &seen : events) {
			if (seen.event == event && (name.isEmpty() || seen.name == name))
				found.append(seen);
		}
		return found;
	}
	// The attributes of the first AllFinished, even after later runs. They are empty if none has
	// arrived, so "ok" then reads as false.
	Attrs all() const { return of(vto::task::AllFinished).value(0).attrs; }

	QStringList watched;
	QList<Seen> events;
	int allFinished = 0;
	// Called from within the runner's handler, which lets a case call run() while an event is
	// being delivered.
	std::function<void(mainproc::Task, vto::task::Event, const Attrs &)> onEvent;
};

// A folder with the child program and a tasks.json.
struct TaskFolder {
	explicit TaskFolder(const QJsonArray &tasks)
	{
		// The runner lives on the application's thread.
		vto::test::app();
		dir = vto::test::makeTempDir("jobline");
		EXPECT_TRUE(QFile::copy(vto::test::buildPath(JOBLINE_CHILD_PATH), dir + "/child"));
		write(tasks);
	}
	// Separate from the constructor so that a case can build an empty folder first and then write
	// tasks whose attributes contain paths inside it.
	void write(const QJsonArray &tasks) const
	{
		EXPECT_TRUE(vto::test::writeFile(dir + "/tasks.json", QJsonDocument(tasks).toJson()));
	}
	// Only builds the path. The child writes there if the case also passes it as the task's "out"
	// attribute.
	QString out(const QString &name) const { return dir + "/" + name + ".out"; }
	// The child appends one compact object per write, so the size of the list tells how often it
	// wrote.
	QList<QJsonObject> lines(const QString &name) const
	{
		QList<QJsonObject> objects;
		for (const QByteArray &line : vto::test::readFile(out(name)).split('\n')) {
			if (!line.isEmpty())
				objects.append(QJsonDocument::fromJson(line).object());
		}
		return objects;
	}
	QString dir;
};

// Name and behaviour override what `more` holds, while its own "exe" and other attributes are
// kept. task("late", "hang", {{"timeout", 0}}) gives name "late", exe "child", timeout 0 and attrs
// {"behave": "hang"}.
QJsonObject task(const QString &name, const QString &behave, QJsonObject more = {})
{
	more.insert("name", name);
	if (!more.contains("exe"))
		more.insert("exe", "child");
	// value() returns a copy, so the changed object has to be inserted again. Without "attrs" it
	// starts out empty.
	QJsonObject attrs = more.value("attrs").toObject();
	attrs.insert("behave", behave);
	more.insert("attrs", attrs);
	return more;
}

TEST(Jobline, ThreeParallelTasksStartInTheFirstPass)
{
	TaskFolder folder({task("par-a", "ok"), task("par-b", "ok"), task("par-c", "ok")});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 3);
	Recorder recorder;
	// The result is the number of tasks started in the first pass, not the number queued. These
	// leave out "parallel", which counts as true.
	EXPECT_EQ(mainproc::run({"par-a", "par-b", "par-c"}, {}, {}, false), 3);
	ASSERT_TRUE(recorder.waitAll());
	EXPECT_TRUE(recorder.all().value("ok").toBool());
	EXPECT_EQ(recorder.all().value("tasks").toList().size(), 3);
	for (const char *name : {"par-a", "par-b", "par-c"})
		EXPECT_TRUE(mainproc::Task::from(name).isOk()) << name;
}

TEST(Jobline, SerialTasksStartOneAfterAnotherAndAParallelOneAfterThem)
{
	const QJsonObject serial{{"parallel", false}};
	TaskFolder folder({task("ser-a", "ok", serial), task("ser-b", "ok", serial), task("ser-c", "ok")});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 3);
	Recorder recorder({"ser-a", "ser-b", "ser-c"});
	// Only ser-a starts. ser-c may run in parallel, but it still waits for the serial tasks listed
	// before it.
	EXPECT_EQ(mainproc::run({"ser-a", "ser-b", "ser-c"}, {}, {}, false), 1);
	EXPECT_TRUE(mainproc::Task::from("ser-a").isRunning());
	EXPECT_FALSE(mainproc::Task::from("ser-b").isRunning());
	EXPECT_FALSE(mainproc::Task::from("ser-c").isRunning());
	ASSERT_TRUE(recorder.waitAll());
	const QList<Seen> finished = recorder.of(vto::task::TaskFinished);
	ASSERT_EQ(finished.size(), 3);
	EXPECT_EQ(finished[0].name, "ser-a");
	EXPECT_EQ(finished[1].name, "ser-b");
	EXPECT_EQ(finished[2].name, "ser-c");
	// Each ended before the next one started.
	EXPECT_FALSE(finished[0].running.value("ser-b") || finished[0].running.value("ser-c"));
	EXPECT_FALSE(finished[1].running.value("ser-c"));

	// A serial task waits while a parallel one runs; a parallel one after it does not.
	TaskFolder second({task("mix-p1", "ok"), task("mix-s", "ok", serial), task("mix-p2", "ok")});
	ASSERT_EQ(mainproc::load(second.dir, "en-US"), 3);
	Recorder mixed;
	// mix-p1 and mix-p2 make the two. mix-p2 overtakes mix-s, which has to wait until it can run
	// alone.
	EXPECT_EQ(mainproc::run({"mix-p1", "mix-s", "mix-p2"}, {}, {}, false), 2);
	EXPECT_FALSE(mainproc::Task::from("mix-s").isRunning());
	ASSERT_TRUE(mixed.waitAll());
	EXPECT_TRUE(mixed.all().value("ok").toBool());
}

TEST(Jobline, AFailedMustDependencyLeavesItsDependentFailedWithDeps)
{
	const QJsonObject onA{{"dependencies", QJsonArray{"dep-a"}}};
	TaskFolder folder({task("dep-a", "fail"), task("dep-b", "ok", onA)});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 2);
	Recorder recorder;
	// dep-b is held back, so one task starts. dep-a leaves out "must", which counts as true, and
	// that is what makes its failure matter to dep-b.
	EXPECT_EQ(mainproc::run({"dep-a", "dep-b"}, {}, {}, false), 1);
	ASSERT_TRUE(recorder.waitAll());
	EXPECT_TRUE(mainproc::Task::from("dep-a").isFailed());
	mainproc::Task b = mainproc::Task::from("dep-b");
	// A state of its own: finished, but not failed in the sense of isFailed().
	EXPECT_TRUE(b.isFailedWithDeps());
	EXPECT_FALSE(b.isFailed());
	EXPECT_TRUE(b.isFinished());
	const QList<Seen> bFinished = recorder.of(vto::task::TaskFinished, "dep-b");
	ASSERT_EQ(bFinished.size(), 1);
	// dep-b would have exited with 0, so this code comes from the runner. The task still gets its
	// one TaskFinished, which lets the run end.
	EXPECT_EQ(bFinished[0].attrs.value("exitCode").toInt(), 20001);
	EXPECT_EQ(bFinished[0].attrs.value("msg").toString(), "failed with dependencies");
	EXPECT_FALSE(recorder.all().value("ok").toBool());

	// A dependency that is not a must holds nothing back.
	const QJsonObject onLoose{{"dependencies", QJsonArray{"loose-a"}}};
	TaskFolder loose({task("loose-a", "fail", {{"must", false}}), task("loose-b", "ok", onLoose)});
	ASSERT_EQ(mainproc::load(loose.dir, "en-US"), 2);
	Recorder second;
	EXPECT_EQ(mainproc::run({"loose-a", "loose-b"}, {}, {}, false), 2) << "both start in the first pass";
	ASSERT_TRUE(second.waitAll());
	EXPECT_TRUE(mainproc::Task::from("loose-b").isOk());
	EXPECT_FALSE(second.all().value("ok").toBool()) << "a failed task makes the run not ok, must or not";
}

TEST(Jobline, ExitAttributesOverRunAttributesOverTheFilesAttrsOverTheLoadAttributes)
{
	// Starts empty because the task below needs a path inside the folder.
	TaskFolder folder({});
	// "count" is 1 here, 2 in the run's attributes and 3 in attr-a's exit attributes, so the value
	// the child sees names the winner. "level" is set here and by the run; "silent" is set here
	// and also by load.
	const QJsonObject bMore{
		{"dependencies", QJsonArray{"attr-a"}},
		{"timeout", 60000},
		{"attrs",
		 QJsonObject{{"count", 1}, {"level", "file"}, {"silent", "file"}, {"out", folder.out("attr-b")}}}};
	folder.write({task("attr-a", "count"), task("attr-b", "record", bMore)});
	ASSERT_EQ(mainproc::load(folder.dir, "fr-FR"), 2);
	Recorder recorder;
	// attr-b waits for its dependency, hence 1. That order also ensures that attr-a's exit
	// attributes exist before attr-b is started.
	EXPECT_EQ(mainproc::run({"attr-a", "attr-b"}, {"--from-run"}, {{"count", 2}, {"level", "run"}}, false), 1);
	ASSERT_TRUE(recorder.waitAll());
	ASSERT_TRUE(recorder.all().value("ok").toBool());
	const QList<QJsonObject> lines = folder.lines("attr-b");
	ASSERT_EQ(lines.size(), 1);
	const QJsonObject attrs = lines[0].value("attrs").toObject();
	EXPECT_EQ(attrs.value("count").toInt(), 3) << "the dependency's exit attribute";
	EXPECT_EQ(attrs.value("level").toString(), "run");
	EXPECT_EQ(attrs.value("silent").toString(), "file");
	// This and the next three are not in the file's "attrs"; load makes them from the task's other
	// fields, the locale and the folder.
	EXPECT_EQ(attrs.value("timeout").toInt(), 60000) << "built at load";
	EXPECT_EQ(attrs.value("locale").toString(), "fr-FR");
	EXPECT_EQ(attrs.value("localeDir").toString(), folder.dir + "/attr-b/locale");
	EXPECT_EQ(attrs.value("dependencies").toArray(), QJsonArray{"attr-a"});
	EXPECT_EQ(lines[0].value("args").toArray(), QJsonArray{"--from-run"});
}

TEST(Jobline, SkipFinishedQueuesOnlyWhatIsNotFinished)
{
	TaskFolder folder({task("skip-x", "ok"), task("skip-y", "ok")});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 2);
	Recorder recorder;
	ASSERT_EQ(mainproc::run({"skip-x"}, {}, {}, false), 1);
	ASSERT_TRUE(recorder.waitAll(1));
	EXPECT_EQ(mainproc::run({"skip-x"}, {}, {}, true), 0) << "nothing left to queue";
	// skip-x has finished, the second skip-y is a repeat and "not-loaded" is unknown, which leaves
	// one task.
	EXPECT_EQ(mainproc::run({"skip-x", "skip-y", "skip-y", "not-loaded"}, {}, {}, true), 1);
	ASSERT_TRUE(recorder.waitAll(2));
	EXPECT_EQ(recorder.of(vto::task::TaskFinished, "skip-x").size(), 1);
	EXPECT_EQ(recorder.of(vto::task::TaskFinished, "skip-y").size(), 1);
	// Without skipping, finished tasks are queued again, which brings skip-x to its second
	// TaskFinished.
	EXPECT_EQ(mainproc::run({"skip-x", "skip-y"}, {}, {}, false), 2);
	ASSERT_TRUE(recorder.waitAll(3));
	EXPECT_EQ(recorder.of(vto::task::TaskFinished, "skip-x").size(), 2);
	EXPECT_EQ(recorder.all().value("tasks").toList().size(), 1) << "the first run's";
}

TEST(Jobline, ARunFromAllFinishedOpensAndFromTaskFinishedIsRefused)
{
	TaskFolder folder({task("again-a", "ok"), task("again-b", "ok")});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 2);
	Recorder recorder;
	int fromTaskFinished = 0;
	int fromAllFinished = 0;
	recorder.onEvent = [&](mainproc::Task task, vto::task::Event event, const Attrs &) {
		if (event == vto::task::TaskFinished && task.name() == "again-a")
			fromTaskFinished = mainproc::run({"again-b"}, {}, {}, false);
		// again-a has reported its exit; its process may still be ending.
		if (event == vto::task::AllFinished && recorder.allFinished == 1)
			fromAllFinished = mainproc::run({"again-a", "again-b"}, {}, {}, false);
	};
	ASSERT_EQ(mainproc::run({"again-a"}, {}, {}, false), 1);
	ASSERT_TRUE(recorder.waitAll(2));
	// While TaskFinished is being delivered the run is still open, and a second one is refused
	// with -2. By the time of AllFinished it is closed, so both tasks start.
	EXPECT_EQ(fromTaskFinished, -2);
	EXPECT_EQ(fromAllFinished, 2);
	EXPECT_TRUE(recorder.all().value("ok").toBool());
	EXPECT_TRUE(recorder.of(vto::task::AllFinished).value(1).attrs.value("ok").toBool()) << "started again at once";
	EXPECT_EQ(recorder.of(vto::task::TaskFinished, "again-a").size(), 2);
	EXPECT_TRUE(mainproc::Task::from("again-b").isOk());
}

TEST(Jobline, AZeroTimeOutKillsTheTaskWithItsCloseExitCode)
{
	// The "hang" child would not end by itself, so whatever ends it here is the time-out. Zero is
	// a real time-out, not the absence of one.
	TaskFolder folder(
		{task("late", "hang", {{"timeout", 0}, {"close", QJsonObject{{"way", "kill"}, {"exitCode", 42}}}})});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 1);
	Recorder recorder;
	ASSERT_EQ(mainproc::run({"late"}, {}, {}, false), 1);
	EXPECT_TRUE(mainproc::Task::from("late").isRunning()) << "the time-out comes at the next turn";
	ASSERT_TRUE(recorder.waitAll());
	mainproc::Task late = mainproc::Task::from("late");
	// Timed out and failed are separate states; a caller that asks isFailed() alone would miss
	// this end.
	EXPECT_TRUE(late.isTimeout());
	EXPECT_FALSE(late.isFailed());
	const QList<Seen> finished = recorder.of(vto::task::TaskFinished, "late");
	ASSERT_EQ(finished.size(), 1);
	EXPECT_FALSE(finished[0].attrs.value("normal").toBool());
	// The code comes from the task's "close" object, not from the killed process.
	EXPECT_EQ(finished[0].attrs.value("exitCode").toInt(), 42);
}

// A time-out belongs to the run that set it: one left by an earlier run of
// the same task never ends a later run.
TEST(Jobline, ATimeOutEndsOnlyTheRunThatSetIt)
{
	// The first run is closed at 600 ms. Its time-out would fall at 1200 ms and the second run's
	// at about 1800 ms, so the check at 1500 ms lies between them. A shorter value narrows these
	// gaps on a slow machine.
	constexpr int k_timeout_ms = 1200;
	TaskFolder folder(
		{task("rerun", "hang",
		      {{"timeout", k_timeout_ms}, {"close", QJsonObject{{"way", "kill"}, {"exitCode", 9}}}})});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 1);
	Recorder recorder;
	QElapsedTimer sinceFirst;
	sinceFirst.start();
	ASSERT_EQ(mainproc::run({"rerun"}, {}, {}, false), 1);
	// The first run is ended by hand half way through its time-out.
	vto::test::waitUntil([&] { return sinceFirst.elapsed() >= k_timeout_ms / 2; }, 5s);
	mainproc::Task::from("rerun").close();
	ASSERT_TRUE(recorder.waitAll());
	// Closing by hand ends the task in the same way as the time-out would, but must not mark it as
	// timed out.
	EXPECT_FALSE(mainproc::Task::from("rerun").isTimeout());

	QElapsedTimer sinceSecond;
	sinceSecond.start();
	ASSERT_EQ(mainproc::run({"rerun"}, {}, {}, false), 1);
	// Past the first run's time-out, well before the second's.
	vto::test::waitUntil([&] { return sinceFirst.elapsed() >= k_timeout_ms + k_timeout_ms / 4; }, 5s);
	EXPECT_TRUE(mainproc::Task::from("rerun").isRunning()) << "the first run's time-out ended the second";
	ASSERT_TRUE(recorder.waitAll(2));
	EXPECT_TRUE(mainproc::Task::from("rerun").isTimeout());
	// Qt's coarse timers may fire up to 5 % early.
	EXPECT_GE(sinceSecond.elapsed(), k_timeout_ms * 95 / 100);
	const QList<Seen> finished = recorder.of(vto::task::TaskFinished, "rerun");
	ASSERT_EQ(finished.size(), 2);
	EXPECT_EQ(finished[1].attrs.value("exitCode").toInt(), 9);
}

TEST(Jobline, AMissingProgramFailsWithOpenFailedAndTheRunStillEnds)
{
	TaskFolder folder({task("ghost", "ok", {{"exe", "no-such-program"}})});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 1);
	Recorder recorder;
	// A program that cannot be opened still counts as started; the failure arrives as the task's
	// TaskFinished.
	EXPECT_EQ(mainproc::run({"ghost"}, {}, {}, false), 1);
	ASSERT_TRUE(recorder.waitAll());
	const QList<Seen> finished = recorder.of(vto::task::TaskFinished, "ghost");
	ASSERT_EQ(finished.size(), 1);
	EXPECT_FALSE(finished[0].attrs.value("normal").toBool());
	// The runner's own code for a start that failed, next to 20001 for a failed dependency.
	EXPECT_EQ(finished[0].attrs.value("exitCode").toInt(), 20000);
	EXPECT_EQ(finished[0].attrs.value("msg").toString(), "open failed");
	EXPECT_FALSE(recorder.all().value("ok").toBool());
	EXPECT_TRUE(mainproc::Task::from("ghost").isFailed());
}

TEST(Jobline, OffTheMainThreadEveryCallIsRefused)
{
	TaskFolder folder({task("thread-a", "ok")});
	// The starting values differ from the expected ones, so each check below passes only if its
	// call has really returned a refusal.
	int loaded = 0, ran = 0;
	bool listened = true, found = true;
	std::thread([&] {
		loaded = mainproc::load(folder.dir, "en-US");
		ran = mainproc::run({"thread-a"}, {}, {}, false);
		listened = mainproc::listen({});
		// par-a was loaded by an earlier case, so in a full run a false result means refusal, not
		// an unknown name.
		found = bool(mainproc::Task::from("par-a"));
	}).join();
	EXPECT_EQ(loaded, -1);
	EXPECT_EQ(ran, -1);
	EXPECT_FALSE(listened);
	EXPECT_FALSE(found);
	EXPECT_FALSE(mainproc::Task::from("thread-a")) << "nothing was loaded";
}

TEST(Jobline, TheTaskFileTable)
{
	TaskFolder folder({});
	// A program folder apart from the one holding tasks.json, for the form of load() that takes
	// both.
	const QString bin = vto::test::makeTempDir("jobline-bin");
	ASSERT_TRUE(QFile::copy(folder.dir + "/child", bin + "/child"));
	// The three tasks give the way in mixed case or as a number. The results below show that case
	// does not matter and that 0 acts as kill.
	const QJsonObject kill{{"close", QJsonObject{{"way", "KILL"}, {"exitCode", 7}}},
			       {"attrs", QJsonObject{{"out", bin + "/kill.out"}}}};
	const QJsonObject close{{"close", QJsonObject{{"way", "Close"}, {"exitCode", 7}}},
				{"attrs", QJsonObject{{"out", bin + "/close.out"}}}};
	const QJsonObject number{{"close", QJsonObject{{"way", 0}, {"exitCode", 8}}}};
	folder.write({
		task("table-kill", "hang", kill),
		task("table-close", "hang", close),
		task("table-number", "hang", number),
		task("table-kill", "ok"),
		task("table-flags", "ok", {{"timeout", "10"}, {"params", QJsonArray{"-v", 3, "x"}}}),
		QJsonObject{{"exe", "child"}},
		"not an object",
	});
	// load adds the program folder to PATH. Putting the old value back between the two calls shows
	// that the second one adds it again, though it loads no task.
	const QByteArray pathBefore = qgetenv("PATH");
	// The repeated name is skipped, and so is the element that is no object:
	// it reads as a second nameless task.
	ASSERT_EQ(mainproc::load(folder.dir, bin, "en-US"), 5);
	EXPECT_TRUE(QString::fromLocal8Bit(qgetenv("PATH")).split(':').contains(bin));
	qputenv("PATH", pathBefore);
	EXPECT_EQ(mainproc::load(folder.dir, bin, "en-US"), 0) << "every name is loaded already";
	EXPECT_TRUE(QString::fromLocal8Bit(qgetenv("PATH")).split(':').contains(bin)) << "PATH all the same";
	// -1 is for a task file that cannot be read; 0 means that it was read but held nothing new.
	EXPECT_EQ(mainproc::load(folder.dir + "/missing", "en-US"), -1);

	mainproc::Task flags = mainproc::Task::from("table-flags");
	ASSERT_TRUE(flags);
	EXPECT_EQ(flags.timeout(), -1) << "a time-out in text";
	// These three are not in the file and default to true.
	EXPECT_TRUE(flags.parallel());
	EXPECT_TRUE(flags.must());
	EXPECT_TRUE(flags.silent());
	EXPECT_EQ(flags.exe(), "child");
	// The number 3 is dropped rather than turned into text, and the strings keep their order.
	EXPECT_EQ(flags.params(), (QStringList{"-v", "x"}));
	EXPECT_TRUE(mainproc::Task::from("")) << "a nameless task loads once";
	EXPECT_FALSE(mainproc::Task::from("Table-Flags")) << "names are case-sensitive";

	// The close ways, seen by what ending the task does.
	Recorder recorder;
	ASSERT_EQ(mainproc::run({"table-kill", "table-close", "table-number"}, {}, {}, false), 3);
	// Closed straight after run(), with no wait for the children to connect. table-close must get
	// its request all the same, or it would not end by itself.
	for (const char *name : {"table-kill", "table-close", "table-number"})
		mainproc::Task::from(name).close();
	ASSERT_TRUE(recorder.waitAll());
	// A task without a TaskFinished gives empty attributes, which read as not normal with exit
	// code 0.
	const auto result = [&](const char *name) { return recorder.of(vto::task::TaskFinished, name).value(0).attrs; };
	EXPECT_FALSE(result("table-kill").value("normal").toBool());
	EXPECT_EQ(result("table-kill").value("exitCode").toInt(), 7);
	EXPECT_FALSE(result("table-number").value("normal").toBool());
	EXPECT_EQ(result("table-number").value("exitCode").toInt(), 8);
	EXPECT_TRUE(result("table-close").value("normal").toBool()) << "asked, the child ended itself";
	// The child's own code counts when it ends on request; the 7 from "close" is for a task ended
	// by force.
	EXPECT_EQ(result("table-close").value("exitCode").toInt(), 0);
	EXPECT_TRUE(vto::test::readFile(bin + "/close.out").contains("close requested"));
	EXPECT_FALSE(vto::test::readFile(bin + "/kill.out").contains("close requested"));
}

TEST(Jobline, TheChildReadsWhatItIsHandedAndReportsProgressAndOneEnd)
{
	TaskFolder folder({});
	folder.write({task("child-rec", "record",
			   {{"params", QJsonArray{"--one", "two"}},
			    {"attrs", QJsonObject{{"out", folder.out("child-rec")}}}}),
		      task("child-progress", "progress"), task("child-plain", "plain")});
	ASSERT_EQ(mainproc::load(folder.dir, "en-US"), 3);
	// Set in this process before the run because the children take over its environment when they
	// start. Removed later so that other cases do not see it.
	qputenv("JOBLINE_TEST_ENV", "from the controller");
	Recorder recorder;
	ASSERT_EQ(mainproc::run({"child-rec", "child-progress", "child-plain"}, {"three"}, {}, false), 3);
	ASSERT_TRUE(recorder.waitAll());
	qunsetenv("JOBLINE_TEST_ENV");
	const QList<QJsonObject> lines = folder.lines("child-rec");
	ASSERT_EQ(lines.size(), 1);
	// The task's own params come first, then the arguments of the run.
	EXPECT_EQ(lines[0].value("args").toArray(), (QJsonArray{"--one", "two", "three"}));
	EXPECT_EQ(lines[0].value("attrs").toObject().value("behave").toString(), "record");
	EXPECT_EQ(lines[0].value("env").toString(), "from the controller");
	EXPECT_EQ(lines[0].value("missing").toString(), "fallback");

	const QList<Seen> progress = recorder.of(vto::task::ProgressChanged, "child-progress");
	ASSERT_EQ(progress.size(), 1);
	EXPECT_EQ(progress[0].attrs.value("percent").toInt(), 50);
	EXPECT_EQ(progress[0].attrs.value("msg").toString(), "half way");
	EXPECT_EQ(progress[0].attrs.value("name").toString(), "child-progress");

	// A reported exit and the process's end arrive; one result counts.
	for (const char *name : {"child-rec", "child-progress", "child-plain"}) {
		// child-plain reports nothing, yet its process ending with 0 is enough for one
		// TaskFinished and an ok state.
		EXPECT_EQ(recorder.of(vto::task::TaskFinished, name).size(), 1) << name;
		EXPECT_TRUE(mainproc::Task::from(name).isOk()) << name;
	}
}

TEST(Jobline, CataloguesOfTheControllerAndTheChild)
{
	TaskFolder folder({});
	const QString bin = vto::test::makeTempDir("jobline-bin");
	ASSERT_TRUE(QFile::copy(folder.dir + "/child", bin + "/child"));
	// A catalogue is looked up as <task name>/locale/<locale>.ini in the program folder, so this
	// folder has to bear the name of the task "encoder".
	ASSERT_TRUE(QDir().mkpath(bin + "/encoder/locale"));
	// A section becomes part of the key, so `open` under [menu] is found as "menu/open" and not as
	// "open". The two comma values show that text with a comma needs quotes; without them it reads
	// as empty.
	ASSERT_TRUE(
		vto::test::writeFile(bin + "/encoder/locale/ko-KR.ini",
				     "hello = Bonjour\nquoted = \"a, b\"\nunquoted = a, b\n[menu]\nopen = Ouvrir\n"));
	folder.write({task("encoder", "translate", {{"attrs", QJsonObject{{"out", bin + "/encoder.out"}}}}),
		      task("no-catalogue", "ok")});
	ASSERT_EQ(mainproc::load(folder.dir, bin, "ko-KR"), 2);
	mainproc::Task encoder = mainproc::Task::from("encoder");
	EXPECT_EQ(encoder.tr("hello"), "Bonjour");
	EXPECT_EQ(encoder.tr(QStringLiteral("menu/open")), "Ouvrir");
	EXPECT_TRUE(encoder.tr("open").isNull()) << "not the text itself";
	EXPECT_EQ(encoder.tr("quoted"), "a, b");
	EXPECT_EQ(encoder.tr("unquoted"), "");
	// A task without a catalogue gives null as well, so a caller can tell a missing translation
	// from an empty one.
	EXPECT_TRUE(mainproc::Task::from("no-catalogue").tr("hello").isNull());

	Recorder recorder;
	// The same keys are now read in the child, which has to find the catalogue from what it is
	// handed at its start.
	ASSERT_EQ(mainproc::run({"encoder"}, {}, {}, false), 1);
	ASSERT_TRUE(recorder.waitAll());
	const QByteArray out = vto::test::readFile(bin + "/encoder.out");
	const QJsonObject seen = QJsonDocument::fromJson(out.trimmed()).object();
	EXPECT_EQ(seen.value("hello").toString(), "Bonjour") << out.toStdString();
	EXPECT_EQ(seen.value("menu/open").toString(), "Ouvrir");
	EXPECT_TRUE(seen.value("openIsNull").toBool());
	// The child asked through QCoreApplication::translate with a made-up context, so the context
	// plays no part in the lookup.
	EXPECT_EQ(seen.value("qt").toString(), "Ouvrir") << "through the installed translator";
}

} // namespace
