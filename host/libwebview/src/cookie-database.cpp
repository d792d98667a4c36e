#include "cookie-database.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <sqlite3.h>

#include <memory>

namespace vto::webview {

namespace {

// Chromium counts microseconds from 1601-01-01.
constexpr qint64 k_epoch_offset_us = 11644473600000000LL;

QString text(sqlite3_stmt *row, int column)
{
	const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
	return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(row, column)) : QString();
}

} // namespace

QList<QNetworkCookie> readPersistentCookies(const QString &databaseFile)
{
	QList<QNetworkCookie> cookies;
	if (!QFile::exists(databaseFile))
		return cookies;
	const QByteArray uri =
		"file:" + QUrl::fromLocalFile(databaseFile).path(QUrl::FullyEncoded).toUtf8() + "?mode=ro";
	sqlite3 *raw = nullptr;
	if (sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
		sqlite3_close(raw);
		return cookies;
	}
	std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
	sqlite3_stmt *statement = nullptr;
	const char *query = "SELECT name, value, host_key, path, is_secure, is_httponly, expires_utc FROM cookies "
			    "WHERE is_persistent = 1";
	if (sqlite3_prepare_v2(db.get(), query, -1, &statement, nullptr) != SQLITE_OK)
		return cookies;
	std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> rows(statement, sqlite3_finalize);
	const QDateTime now = QDateTime::currentDateTimeUtc();
	while (sqlite3_step(rows.get()) == SQLITE_ROW) {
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
	return cookies;
}

} // namespace vto::webview
