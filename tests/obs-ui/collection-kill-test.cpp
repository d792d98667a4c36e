// Killing the program at random moments while it saves never leaves a
// collection that does not load, and loses at most the change being saved.

#include "scene-collection-file.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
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
	for (int i = 0; i < kills; ++i) {
		SCOPED_TRACE(i);
		QProcess child;
		child.start(vto::test::buildPath(OBSUI_COLLECTION_KILL_CHILD), {file, config});
		if (!child.waitForStarted(5000)) {
			ADD_FAILURE() << "the child did not start";
			return result;
		}
		// Mostly killed somewhere in the saves after the load; a few kills
		// land in the start or the load itself.
		const bool duringLoad = i % 10 == 9;
		QByteArray seen;
		if (!duringLoad) {
			// A start of the program (engine and window) took over 20 s once on
			// a loaded machine; the bound is for a program that never loads.
			const auto deadline = std::chrono::steady_clock::now() + 60s;
			while (!seen.contains("loaded ") && std::chrono::steady_clock::now() < deadline) {
				child.waitForReadyRead(50);
				seen += child.readAllStandardOutput();
			}
			if (!seen.contains("loaded ")) {
				ADD_FAILURE() << "no load: " << child.readAllStandardError().constData();
				child.kill();
				child.waitForFinished(5000);
				return result;
			}
			ChildRun early;
			early.output = seen;
			parse(early);
			EXPECT_GE(early.loaded, acknowledged) << "a completed save was lost";
			EXPECT_LE(early.loaded, acknowledged + 1);
			// Past 0, 1 or 2 completed saves, whatever the machine's load, so
			// that most kills meet the program inside its saves.
			const int savesFirst = savesBefore(random);
			while (seen.count("\nsaved ") < savesFirst && std::chrono::steady_clock::now() < deadline) {
				child.waitForReadyRead(50);
				seen += child.readAllStandardOutput();
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
		} else {
			std::this_thread::sleep_for(std::chrono::milliseconds(20 + delay(random)));
		}
		child.kill();
		child.waitForFinished(5000);
		ChildRun run;
		run.output = seen + child.readAllStandardOutput();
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
		if (acknowledged > 0 || QFile::exists(file))
			EXPECT_TRUE(is_collection_json(vto::test::readFile(file).toStdString()));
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
