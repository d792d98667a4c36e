#include "VTOLiveInfoTorvuShoppingLIVEChecks.h"

#include "log/log-wrappers.hpp"

#include <host-api/language-match.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace shopping_liveinfo {
namespace {

constexpr const char *k_tsc_module = "VTOLiveInfoTorvuShoppingLIVE";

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

// TODO(VTOTorvuShoppingLIVEAPI): the client's formatTimestamp, formatDate and uploadImage and the platform's checks; these forward to them once they land.
void formatTimestamp(quint32 secs, QDate &date, QString &dateText, QString &hour, QString &minute, QString &amPm)
{
	const bool korean = vto_is_match_current_language(QLocale::Korean);
	const QDateTime value = tsc_wallClock(secs);
	const QString text = tsc_pickerLocale().toString(value, korean ? QStringLiteral("yyyy. MM. dd. ddd@hh@mm@AP")
								   : QStringLiteral("ddd, MMM dd, yyyy@hh@mm@AP"));
	const QStringList parts = text.split(QLatin1Char('@'));
	QString *targets[] = {&dateText, &hour, &minute, &amPm};
	for (int i = 0; i < 4 && i < parts.size(); ++i)
		*targets[i] = parts[i];
	date = value.date();
}

QString formatDateText(qint64 secs)
{
	const bool korean = vto_is_match_current_language(QLocale::Korean);
	return tsc_pickerLocale().toString(tsc_wallClock(secs),
				       korean ? QStringLiteral("yyyy. MM. dd. ddd") : QStringLiteral("ddd, MMM dd, yyyy"));
}

QStringList amPmTexts()
{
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

bool checkTermOfAgree(VTOPlatformTorvuShoppingLIVE *, bool)
{
	log_info(false, k_tsc_module, __FILE__, __LINE__, "terms check requested; not available yet");
	return true;
}

void checkPrecautionNotice(VTOPlatformTorvuShoppingLIVE *, bool)
{
	log_info(false, k_tsc_module, __FILE__, __LINE__, "precaution notice requested; not available yet");
}

bool checkGoLiveShoppingResolution(VTOPlatformTorvuShoppingLIVE *, const VTOPlatformTorvuShoppingLIVE::PrepareLiveInfo &)
{
	log_info(false, k_tsc_module, __FILE__, __LINE__, "resolution check requested; not available yet");
	return true;
}

void checkPushNotification(VTOPlatformTorvuShoppingLIVE *, const std::function<void()> &next)
{
	log_info(false, k_tsc_module, __FILE__, __LINE__, "push notification requested; not available yet");
	if (next)
		next();
}

} // namespace shopping_liveinfo
