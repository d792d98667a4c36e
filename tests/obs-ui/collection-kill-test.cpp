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

TEST(CollectionKill, RandomKillsDuringSavesNeverLeaveABrokenCollection)
{
	vto::test::app();
	const QString dir = vto::test::makeTempDir("kills");
	const QString file = dir + "/show.json";
	const QString config = vto::test::makeTempDir("child_config");
	std::mt19937 random(20261216);
	std::uniform_int_distribution<int> delay(0, 40);

	constexpr int kills = 100;
	long long acknowledged = 0; // last save a child reported complete
	int killedWhileSaving = 0;
	const auto started = std::chrono::steady_clock::now();
	for (int i = 0; i < kills; ++i) {
		SCOPED_TRACE(i);
		QProcess child;
		child.start(QStringLiteral(OBSUI_COLLECTION_KILL_CHILD), {file, config});
		ASSERT_TRUE(child.waitForStarted(5000));
		// Wait for the load, then kill somewhere in the saves that follow; a
		// few kills land in the load itself.
		const bool duringLoad = i % 10 == 9;
		if (!duringLoad) {
			const auto deadline = std::chrono::steady_clock::now() + 10s;
			QByteArray seen;
			while (!seen.contains("loaded ") && std::chrono::steady_clock::now() < deadline) {
				child.waitForReadyRead(50);
				seen += child.readAllStandardOutput();
			}
			ASSERT_TRUE(seen.contains("loaded ")) << seen.constData() << child.readAllStandardError().constData();
			ChildRun early;
			early.output = seen;
			parse(early);
			EXPECT_GE(early.loaded, acknowledged) << "a completed save was lost";
			EXPECT_LE(early.loaded, acknowledged + 1);
			std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
			child.kill();
			child.waitForFinished(5000);
			ChildRun run;
			run.output = seen + child.readAllStandardOutput();
			parse(run);
			EXPECT_FALSE(run.alerted) << run.output.constData();
			if (run.lastSaved > 0) {
				acknowledged = run.lastSaved;
				++killedWhileSaving;
			} else {
				acknowledged = std::max(acknowledged, run.loaded);
			}
		} else {
			std::this_thread::sleep_for(std::chrono::milliseconds(20 + delay(random)));
			child.kill();
			child.waitForFinished(5000);
			ChildRun run;
			run.output = child.readAllStandardOutput();
			parse(run);
			if (run.lastSaved > 0)
				acknowledged = run.lastSaved;
		}
		// Whatever the moment, once a save went through the file is a whole
		// collection (never only its backup: the file is replaced in one step).
		const bool exists = QFile::exists(file);
		if (acknowledged > 0 || exists)
			EXPECT_TRUE(is_collection_json(vto::test::readFile(file).toStdString()));
		ASSERT_FALSE(HasFailure());
	}
	EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
	EXPECT_GT(killedWhileSaving, kills / 2) << "most kills should land between saves";
	EXPECT_GT(acknowledged, 0);
}

} // namespace
