/*
 * Turns start times into the texts of the dialog's pickers and passes pre-start checks on to the
 * platform. The texts come in two forms, Korean and US English, both chosen by the current UI
 * language. The checks accept a null platform, and each settles what that means for its caller.
 */
#include "VTOLiveInfoTorvuShoppingLIVEChecks.h"

#include "log/log-wrappers.hpp"

#include <host-api/language-match.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace shopping_liveinfo {
namespace {

constexpr const char *k_tsc_module = "VTOLiveInfoTorvuShoppingLIVE";

// Any language other than Korean gets US English, so day, month and AM/PM names match the English
// pattern.
QLocale tsc_pickerLocale()
{
	return vto_is_match_current_language(QLocale::Korean) ? QLocale(QLocale::Korean, QLocale::SouthKorea)
							      : QLocale(QLocale::English, QLocale::UnitedStates);
}

// The local wall-clock time of secs, read as if it were UTC, so that the
// formatting shows it unchanged.
QDateTime tsc_wallClock(qint64 secs)
{
	QDateTime local = QDateTime::fromSecsSinceEpoch(secs);
	QDateTime marked(local.date(), local.time(), QTimeZone::utc());
	return marked;
}

} // namespace

// TODO(VTOTorvuShoppingLIVEAPI): the client's formatTimestamp, formatDate and uploadImage; these forward to them once they land.
void formatTimestamp(quint32 secs, QDate &date, QString &dateText, QString &hour, QString &minute, QString &amPm)
{
	// One formatted string is cut at '@' into the four outputs. A local start of 5 March 2024,
	// 19:30 gives "Tue, Mar 05, 2024@07@30@PM" in English; with AP in the pattern, hh counts in 12
	// hours.
	const bool korean = vto_is_match_current_language(QLocale::Korean);
	const QDateTime value = tsc_wallClock(secs);
	const QString text = tsc_pickerLocale().toString(value, korean ? QStringLiteral("yyyy. MM. dd. ddd@hh@mm@AP")
								       : QStringLiteral("ddd, MMM dd, yyyy@hh@mm@AP"));
	const QStringList parts = text.split(QLatin1Char('@'));
	// The order has to match the fields of the pattern; an output without a part keeps its old
	// value.
	QString *targets[] = {&dateText, &hour, &minute, &amPm};
	for (int i = 0; i < 4 && i < parts.size(); ++i)
		*targets[i] = parts[i];
	date = value.date();
}

// Uses the same date patterns as formatTimestamp; change both together, or the same day will read
// differently.
QString formatDateText(qint64 secs)
{
	const bool korean = vto_is_match_current_language(QLocale::Korean);
	return tsc_pickerLocale().toString(tsc_wallClock(secs), korean ? QStringLiteral("yyyy. MM. dd. ddd")
								       : QStringLiteral("ddd, MMM dd, yyyy"));
}

QStringList amPmTexts()
{
	// Index 0 is AM and index 1 is PM.
	const QLocale locale = tsc_pickerLocale();
	return {locale.amText(), locale.pmText()};
}

void uploadImage(VTOPlatformTorvuShoppingLIVE *, const QString &, const UploadCallback &callback, const QObject *,
		 const VTOPlatformTorvuShoppingLIVE::AliveCheck &)
{
	log_warn(false, k_tsc_module, __FILE__, __LINE__, "thumbnail upload requested; not available yet");
	if (callback)
		callback(VTOFailed, QString(), QByteArray());
}

QString uploadUrlKey()
{
	return {};
}

// A null platform counts as not agreed.
bool checkTermOfAgree(VTOPlatformTorvuShoppingLIVE *platform, bool goLive)
{
	return platform && platform->checkTorvuShoppingTermOfAgree(goLive);
}

void checkPrecautionNotice(VTOPlatformTorvuShoppingLIVE *platform, bool goLive)
{
	if (platform)
		platform->checkPrecautionNotice(goLive);
}

// A null platform counts as a failed check.
bool checkGoLiveShoppingResolution(VTOPlatformTorvuShoppingLIVE *platform,
				   const VTOPlatformTorvuShoppingLIVE::PrepareLiveInfo &info)
{
	return platform && platform->checkGoLiveShoppingResolution(info);
}

void checkPushNotification(VTOPlatformTorvuShoppingLIVE *platform, const std::function<void()> &next)
{
	// Without a platform there is nothing to ask, so next runs at once and the caller's flow goes
	// on; otherwise the platform receives next.
	if (platform)
		platform->checkPushNotification(next);
	else if (next)
		next();
}

} // namespace shopping_liveinfo
