// The service's times as the live-information form shows them, in the UI's language.

#include "VTOTorvuShoppingLIVEAPI.h"

#include <host-api/language-match.h>

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace {

// The wall-clock time of secs here, formatted in the UI's language.
QString local_time_text(qint64 secs, const QString &english, const QString &korean)
{
	QDateTime wallClock = QDateTime::fromSecsSinceEpoch(secs);
	// setTimeZone keeps the clock reading and changes only the zone attached to it, so the text
	// shows the local hour.
	wallClock.setTimeZone(QTimeZone::utc());
	const bool isKorean = vto_is_match_current_language(QLocale::Korean);
	const QLocale locale(isKorean ? QLocale::Korean : QLocale::English);
	return locale.toString(wallClock, isKorean ? korean : english);
}

} // namespace

void VTOTorvuShoppingLIVEAPI::formatTimestamp(quint32 secs, QDate &date, QString &dateText, QString &hour,
					      QString &minute, QString &amPm)
{
	// All four parts come from one formatted string, so they agree with each other. In English,
	// 15:07 on 5 January 2026 gives "Mon, Jan 05, 2026@03@07@PM", cut at each @.
	const QStringList parts = local_time_text(secs, QStringLiteral("ddd, MMM dd, yyyy@hh@mm@AP"),
						  QStringLiteral("yyyy. MM. dd. ddd@hh@mm@AP"))
					  .split(QLatin1Char('@'));
	date = QDateTime::fromSecsSinceEpoch(secs).date();
	// An output whose part is missing keeps the caller's value.
	if (parts.size() > 0)
		dateText = parts[0];
	if (parts.size() > 1)
		hour = parts[1];
	if (parts.size() > 2)
		minute = parts[2];
	if (parts.size() > 3)
		amPm = parts[3];
}

void VTOTorvuShoppingLIVEAPI::formatDate(qint64 secs, QString &dateText)
{
	// These patterns match the date part of formatTimestamp; change both together so the form
	// shows dates alike.
	dateText = local_time_text(secs, QStringLiteral("ddd, MMM dd, yyyy"), QStringLiteral("yyyy. MM. dd. ddd"));
}
