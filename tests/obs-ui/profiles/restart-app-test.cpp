// The program is started again, without a shell, once its application
// object is gone; type 0 adds no argument.
#include "main/restart-app.hpp"

#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>

using namespace std::chrono_literals;

namespace {

TEST(RestartApp, TheProgramStartsAgainWithItsArgumentsAsGiven)
{
	struct Case {
		const char *type;
		QStringList extra;
	};
	const Case cases[] = {{"0", {}}, {"1", {"--type=1"}}, {"3", {"--type=3"}}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		const QString marker = vto::test::makeTempDir("restart") + "/started";
		const vto::test::ProcessResult first = vto::test::runProcess(vto::test::buildPath(RESTART_PROBE_PATH),
									     {"first", marker, c.type, "keep"}, 20s);
		ASSERT_TRUE(first.started);
		ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
		ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(marker); }, 10s));
		QByteArray written;
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				written = vto::test::readFile(marker);
				return written.endsWith(c.extra.isEmpty() ? QByteArray("$HOME")
									  : c.extra.last().toUtf8());
			},
			5s));
		const QStringList expected = QStringList{"second", marker, "a b;touch x", "$HOME"} + c.extra;
		EXPECT_EQ(QString::fromUtf8(written).split('\n'), expected);
	}
}

// The program started again gets the standard channels of the one that
// asked, in a session of its own, and none of its other descriptors: one
// held open there keeps whatever reads its other end waiting.
TEST(RestartApp, TheProgramStartedAgainHoldsOnlyTheStandardChannels)
{
	const QString marker = vto::test::makeTempDir("restart") + "/seen";
	const vto::test::ProcessResult first =
		vto::test::runProcess(vto::test::buildPath(RESTART_PROBE_PATH), {"first-fds", marker}, 20s);
	ASSERT_TRUE(first.started);
	ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(marker); }, 10s));
	const QStringList seen = QString::fromUtf8(vto::test::readFile(marker)).split('\n');
	ASSERT_EQ(seen.size(), 4) << seen.join('|').toStdString();
	EXPECT_TRUE(seen[0].startsWith("fd ") && seen[0].endsWith(" closed")) << seen[0].toStdString();
	EXPECT_TRUE(seen[1].startsWith("fd ") && seen[1].endsWith(" closed")) << seen[1].toStdString();
	EXPECT_EQ(seen[2], "own session");
	EXPECT_EQ(seen[3], "same standard error");
}

TEST(RestartApp, ALaterRequestReplacesTheArgumentsAndACancelDropsIt)
{
	set_restart_launcher([](const QString &, const QStringList &) { return true; });
	make_restart_app_arguments(1, {"--one"});
	make_restart_app_arguments(0, {"--two"});
	EXPECT_TRUE(restart_pending());
	EXPECT_EQ(pending_restart_arguments(), QStringList{"--two"});
	cancel_restart();
	EXPECT_FALSE(restart_pending());
	set_restart_launcher({});
}

} // namespace
