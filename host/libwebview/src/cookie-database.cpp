#include "cookie-database.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace vto::webview {

namespace {

// Chromium counts microseconds from 1601-01-01.
constexpr qint64 k_epoch_offset_us = 11644473600000000LL;

QString text(sqlite3_stmt *row, int column)
{
	const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
	return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(row, column)) : QString();
}

// How long a read waits for a commit of Chromium's to end; a commit takes
// milliseconds, and a journal left by a crash waits for Chromium to undo it.
constexpr qint64 k_commit_bound_ms = 2000;

// Chromium writes the database with a SQLite of its own in this process, so
// its locks are not seen here: a read during its commit finds that commit's
// journal, which a read-only connection cannot undo.
bool mid_commit(int code)
{
	return code == SQLITE_READONLY_ROLLBACK || (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// Null while a commit is under way.
std::optional<QList<QNetworkCookie>> read_once(const QByteArray &uri)
{
	QList<QNetworkCookie> cookies;
	sqlite3 *raw = nullptr;
	const int opened = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
	std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
	if (opened != SQLITE_OK)
		return mid_commit(opened) ? std::nullopt : std::make_optional(cookies);
	sqlite3_extended_result_codes(db.get(), 1);
	sqlite3_stmt *statement = nullptr;
	const char *query = "SELECT name, value, host_key, path, is_secure, is_httponly, expires_utc FROM cookies "
			    "WHERE is_persistent = 1";
	if (const int prepared = sqlite3_prepare_v2(db.get(), query, -1, &statement, nullptr); prepared != SQLITE_OK)
		return mid_commit(prepared) ? std::nullopt : std::make_optional(cookies);
	std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> rows(statement, sqlite3_finalize);
	const QDateTime now = QDateTime::currentDateTimeUtc();
	int step = SQLITE_OK;
	while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
		const QString name = text(rows.get(), 0);
		const QString value = text(rows.get(), 1);
		// An encrypted value (empty plain value) cannot be read here.
		if (name.isEmpty() || value.isEmpty())
			continue;
		const qint64 expires = sqlite3_column_int64(rows.get(), 6);
		const QDateTime expiry = QDateTime::fromMSecsSinceEpoch((expires - k_epoch_offset_us) / 1000, Qt::UTC);
		if (expiry <= now)
			continue;
		QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
		cookie.setDomain(text(rows.get(), 2));
		cookie.setPath(text(rows.get(), 3));
		cookie.setSecure(sqlite3_column_int(rows.get(), 4) != 0);
		cookie.setHttpOnly(sqlite3_column_int(rows.get(), 5) != 0);
		cookie.setExpirationDate(expiry);
		cookies.append(cookie);
	}
	if (mid_commit(step))
		return std::nullopt;
	return cookies;
}

} // namespace

QList<QNetworkCookie> readPersistentCookies(const QString &databaseFile)
{
	if (!QFile::exists(databaseFile))
		return {};
	const QByteArray uri =
		"file:" + QUrl::fromLocalFile(databaseFile).path(QUrl::FullyEncoded).toUtf8() + "?mode=ro";
	QElapsedTimer waited;
	waited.start();
	for (;;) {
		if (std::optional<QList<QNetworkCookie>> cookies = read_once(uri))
			return *cookies;
		if (waited.elapsed() >= k_commit_bound_ms)
			return {};
		QThread::msleep(5);
	}
}

} // namespace vto::webview
