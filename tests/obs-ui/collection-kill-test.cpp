// Killing the program at random moments while it saves never leaves a
// collection that does not load, and loses at most the change being saved.

#include "scene-collection-file.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct ChildRun {
	long long loaded = -1;
	long long lastSaved = -1;
	bool alerted = false;
	QByteArray output;
};

void parse(ChildRun &run)
{
	for (const QByteArray &line : run.output.split('\n')) {
		if (line.startsWith("loaded "))
			run.loaded = line.mid(7).toLongLong();
		else if (line.startsWith("saved "))
			run.lastSaved = line.mid(6).toLongLong();
		else if (line.startsWith("alert "))
			run.alerted = true;
	}
}

struct LaneResult {
	long long acknowledged = 0;
	int killedWhileSaving = 0;
};

// The programs of one lane, each forked by one server process (the child's
// "--serve" form), so that a kill costs a program's start and not also the
// loading of its libraries.
class ProgramServer {
public:
	bool start()
	{
		server.start(vto::test::buildPath(OBSUI_COLLECTION_KILL_CHILD), {"--serve"});
		return server.waitForStarted(5000);
	}
	~ProgramServer()
	{
		if (pid > 0)
			::kill(pid, SIGKILL);
		server.closeWriteChannel();
		if (!server.waitForFinished(5000)) {
			server.kill();
			server.waitForFinished(5000);
		}
	}

	// Starts a program on the collection; its process id, or 0.
	pid_t launch(const QString &file, const QString &config)
	{
		// Every line of the output, the first too, follows a line end.
		seen = "\n";
		server.write((file + "\t" + config + "\n").toUtf8());
		const auto deadline = std::chrono::steady_clock::now() + 5s;
		for (;;) {
			const qsizetype at = seen.indexOf("\nchild ");
			const qsizetype end = at < 0 ? -1 : seen.indexOf('\n', at + 7);
			if (end > 0) {
				pid = static_cast<pid_t>(seen.mid(at + 7, end - at - 7).toInt());
				return pid;
			}
			if (std::chrono::steady_clock::now() >= deadline || server.state() != QProcess::Running)
				return 0;
			readFor(50);
		}
	}
	// What the program wrote so far.
	const QByteArray &output() const { return seen; }
	void readFor(int ms)
	{
		server.waitForReadyRead(ms);
		seen += server.readAllStandardOutput();
	}
	// Kills the program and returns once it is gone, with all it wrote.
	bool kill()
	{
		if (pid <= 0)
			return false;
		::kill(pid, SIGKILL);
		const QByteArray ended = "\nended " + QByteArray::number(pid) + "\n";
		pid = 0;
		const auto deadline = std::chrono::steady_clock::now() + 5s;
		while (!seen.contains(ended)) {
			if (std::chrono::steady_clock::now() >= deadline || server.state() != QProcess::Running)
				return false;
			readFor(50);
		}
		return true;
	}
	QByteArray errors() { return server.readAllStandardError(); }

private:
	QProcess server;
	QByteArray seen;
	pid_t pid = 0;
};

// One collection, killed `kills` times in a row; each start loads what the
// previous one left.
LaneResult runLane(const QString &dir, int kills, unsigned seed)
{
	LaneResult result;
	const QString file = dir + "/show.json";
	const QString config = dir + "/config";
	std::mt19937 random(seed);
	std::uniform_int_distribution<int> delay(0, 80);
	std::uniform_int_distribution<int> savesBefore(0, 2);
	long long &acknowledged = result.acknowledged; // last save a child reported complete
	ProgramServer programs;
	if (!programs.start()) {
		ADD_FAILURE() << "the program server did not start";
		return result;
	}
	for (int i = 0; i < kills; ++i) {
		SCOPED_TRACE(i);
		if (programs.launch(file, config) <= 0) {
			ADD_FAILURE() << "the child did not start: " << programs.errors().constData();
			return result;
		}
		// Mostly killed somewhere in the saves after the load; a few kills
		// land in the start or the load itself.
		const bool duringLoad = i % 10 == 9;
		if (!duringLoad) {
			// A start of the program (engine and window) took over 20 s once on
			// a loaded machine; the bound is for a program that never loads.
			const auto deadline = std::chrono::steady_clock::now() + 60s;
			while (!programs.output().contains("\nloaded ") && std::chrono::steady_clock::now() < deadline)
				programs.readFor(50);
			if (!programs.output().contains("\nloaded ")) {
				ADD_FAILURE() << "no load: " << programs.errors().constData();
				return result;
			}
			ChildRun early;
			early.output = programs.output();
			parse(early);
			EXPECT_GE(early.loaded, acknowledged) << "a completed save was lost";
			EXPECT_LE(early.loaded, acknowledged + 1);
			// Past 0, 1 or 2 completed saves, whatever the machine's load, so
			// that most kills meet the program inside its saves.
			const int savesFirst = savesBefore(random);
			while (programs.output().count("\nsaved ") < savesFirst &&
			       std::chrono::steady_clock::now() < deadline)
				programs.readFor(50);
			std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
		} else {
			std::this_thread::sleep_for(std::chrono::milliseconds(20 + delay(random)));
		}
		if (!programs.kill()) {
			ADD_FAILURE() << "the killed child was not reported gone";
			return result;
		}
		ChildRun run;
		run.output = programs.output();
		parse(run);
		EXPECT_FALSE(run.alerted) << run.output.constData();
		if (run.lastSaved > 0) {
			acknowledged = run.lastSaved;
			if (!duringLoad)
				++result.killedWhileSaving;
		} else if (run.loaded >= 0) {
			acknowledged = std::max(acknowledged, run.loaded);
		}
		// Whatever the moment, once a save went through the file is a whole
		// collection (never only its backup: the file is replaced in one step).
		if (acknowledged > 0 || QFile::exists(file)) {
			EXPECT_TRUE(is_collection_json(vto::test::readFile(file).toStdString()));
		}
		if (testing::Test::HasFailure())
			return result;
	}
	return result;
}

TEST(CollectionKill, RandomKillsDuringSavesNeverLeaveABrokenCollection)
{
	vto::test::app();
	// Four collections side by side keep the wall time down; every kill
	// still ends one program in the middle of its own work.
	constexpr int lanes = 4;
	constexpr int killsPerLane = 26;
	std::vector<LaneResult> results(lanes);
	std::vector<QString> dirs;
	for (int lane = 0; lane < lanes; ++lane)
		dirs.push_back(vto::test::makeTempDir("kills"));
	std::vector<std::thread> threads;
	for (int lane = 0; lane < lanes; ++lane)
		threads.emplace_back(
			[&, lane] { results[lane] = runLane(dirs[lane], killsPerLane, 20261216u + lane); });
	for (std::thread &thread : threads)
		thread.join();
	for (const LaneResult &result : results) {
		// The kills met the program in its saves, not only before them.
		EXPECT_GT(result.killedWhileSaving, killsPerLane / 4);
		// Saves went through between the kills; under load fewer of them do.
		EXPECT_GE(result.acknowledged, killsPerLane / 2);
	}
}

} // namespace
