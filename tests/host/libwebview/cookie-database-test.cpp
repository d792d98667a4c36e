// Reading what a store kept while Chromium commits to its database: Chromium's
// own SQLite holds its locks where ours cannot see them, so a read in the
// middle of a commit finds the commit's journal and nothing tells it to wait.

#include "cookie-database.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>

namespace {

// The columns the store reads, as Chromium names them.
constexpr const char *k_cookie_db_table =
	"CREATE TABLE cookies (name TEXT, value TEXT, host_key TEXT, path TEXT, is_secure INTEGER, "
	"is_httponly INTEGER, expires_utc INTEGER, is_persistent INTEGER)";

// Microseconds since 1601-01-01, Chromium's clock, a day from now.
qint64 cookieDbTomorrow()
{
	return QDateTime::currentDateTimeUtc().addDays(1).toMSecsSinceEpoch() * 1000 + 11644473600000000LL;
}

bool cookieDbRun(sqlite3 *db, const std::string &sql)
{
	char *error = nullptr;
	const bool done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
	if (!done)
		ADD_FAILURE() << sql << ": " << (error ? error : "");
	sqlite3_free(error);
	return done;
}

std::string cookieDbInsert(const char *name, const char *value)
{
	return std::string("INSERT INTO cookies VALUES ('") + name + "', '" + value +
	       "', '.velto.example.com', '/', 0, 0, " + std::to_string(cookieDbTomorrow()) + ", 1)";
}

std::set<std::string> cookieDbNames(const QList<QNetworkCookie> &cookies)
{
	std::set<std::string> out;
	for (const QNetworkCookie &cookie : cookies)
		out.insert((cookie.name() + "=" + cookie.value()).toStdString());
	return out;
}

// A database with one kept cookie, caught as a reader finds it while a commit
// adding a second one is under way: the file as it was and the commit's
// journal. `committed` is the file once the commit is through.
struct CookieDbMidCommit {
	QString database;
	QString journal;
	QString committed;
};

CookieDbMidCommit cookieDbMidCommit()
{
	const QString work = vto::test::makeTempDir("cookie-db-writer");
	const QString live = work + "/Cookies";
	const QString folder = vto::test::makeTempDir("cookie-db-store");
	CookieDbMidCommit made{folder + "/Cookies", folder + "/Cookies-journal", work + "/committed"};
	sqlite3 *db = nullptr;
	EXPECT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
	cookieDbRun(db, k_cookie_db_table);
	cookieDbRun(db, cookieDbInsert("KEPT", "before"));
	// Without syncs the journal is marked for undoing from its first page
	// on, as a synced one is once the commit writes to the file.
	cookieDbRun(db, "PRAGMA synchronous = OFF");
	cookieDbRun(db, "BEGIN");
	cookieDbRun(db, cookieDbInsert("ADDED", "in-commit"));
	// The writer holds its lock; a copy holds none, as Chromium's lock is to us.
	EXPECT_TRUE(QFileInfo(live + "-journal").size() > 0) << "the commit has its journal";
	EXPECT_TRUE(QFile::copy(live, made.database));
	EXPECT_TRUE(QFile::copy(live + "-journal", made.journal));
	cookieDbRun(db, "COMMIT");
	sqlite3_close(db);
	EXPECT_TRUE(QFile::copy(live, made.committed));
	return made;
}

QByteArray cookieDbBytes(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CookieDatabaseTest, AReadDuringACommitWaitsForItAndFindsWhatItWrote)
{
	const CookieDbMidCommit state = cookieDbMidCommit();
	ASSERT_FALSE(testing::Test::HasFailure());

	// The commit ends once the reader has met its journal, as Chromium's ends
	// while the studio opens a store on the folder: the pages are written in
	// place, then the journal is emptied, as Chromium leaves it.
	const int watch = inotify_init1(IN_CLOEXEC);
	ASSERT_GE(watch, 0);
	ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(state.journal).constData(), IN_OPEN), 0);
	bool metJournal = false;
	std::thread chromium([&] {
		pollfd wait{watch, POLLIN, 0};
		metJournal = poll(&wait, 1, 10000) == 1;
		const QByteArray pages = cookieDbBytes(state.committed);
		QFile file(state.database);
		if (file.open(QIODevice::ReadWrite) && file.write(pages) == pages.size())
			file.resize(pages.size());
		file.close();
		QFile(state.journal).resize(0);
	});
	const QList<QNetworkCookie> read = vto::webview::readPersistentCookies(state.database);
	chromium.join();
	::close(watch);

	EXPECT_TRUE(metJournal);
	EXPECT_EQ(cookieDbNames(read), (std::set<std::string>{"ADDED=in-commit", "KEPT=before"}));
}

TEST(CookieDatabaseTest, ACommitThatNeverEndsGivesNothingAndIsLeftForChromium)
{
	// A crash in the middle of a commit leaves its journal; undoing it is
	// Chromium's, the next time it opens the database.
	const CookieDbMidCommit state = cookieDbMidCommit();
	ASSERT_FALSE(testing::Test::HasFailure());
	const QByteArray database = cookieDbBytes(state.database);
	const QByteArray journal = cookieDbBytes(state.journal);

	EXPECT_TRUE(vto::webview::readPersistentCookies(state.database).isEmpty());
	EXPECT_EQ(cookieDbBytes(state.database), database);
	EXPECT_EQ(cookieDbBytes(state.journal), journal);
}

} // namespace
