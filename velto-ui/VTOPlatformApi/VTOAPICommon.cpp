/*
 * Helpers shared by the streaming platforms' code: image downloads, masking of values in request
 * logs, conversion between time texts and epoch seconds, and a few lookups for pairs and labels.
 * The downloads share one path: image_request builds the request, cache_file_for picks the file
 * unless the caller names one, and image_call turns either outcome into a single answer. The time
 * readers return 0 for text they cannot read, and the formatters turn 0 or less into empty text,
 * so an unreadable time ends up blank on screen.
 */
#include "VTOAPICommon.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTimeZone>

#include <memory>

#include <host-api/settings.h>

namespace {

constexpr const char *k_module = "PlatformService";
constexpr int k_token_margin_secs = 180;
constexpr int k_kst_offset_secs = 9 * 3600;

// Leaves the target file open: callers must set saveFilePath before they send the request.
vto::http::Request image_request(const QString &url)
{
	vto::http::Request request(vto::http::Request::ExcludeDefaultHeaders);
	request.method(vto::http::Request::Get)
		.url(QUrl(url))
		.withLog([](const QString &masked) { return vto_masking_person_info(masked); })
		.forDownload(true);
	return request;
}

// Answers whatever the outcome, with what was saved.
vto::service::Call image_call(const QObject *receiver, const std::function<void(bool ok, const QString &path)> &answer)
{
	vto::service::Call call;
	call.receiver = receiver;
	call.timeoutMs = VTOAPICommon::downloadTimeoutMs();
	call.okReply = [answer](const vto::http::Reply &reply) {
		answer(reply.isDownloadOk(), reply.downloadFilePath());
	};
	// Both outcomes run the same function; isDownloadOk tells them apart, so the waiting side gets
	// its answer after a failure too.
	call.failReply = call.okReply;
	return call;
}

// Each address its own file: the last segment alone ("photo.jpg", "default")
// is shared by many users' images, which would overwrite one another. A
// plain extension stays, for the loaders that go by it.
QString cache_file_for(const QString &url)
{
	const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
	static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
	// The suffix comes from the path alone, so "photo.jpg?size=2" gives "jpg", while the hash
	// covers the whole address and keeps the sizes apart. A suffix over 8 characters or with other
	// signs is dropped.
	const QString suffix = QFileInfo(QUrl(url).path()).suffix();
	const QString extension = plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString();
	return getTmpCacheDir() + QLatin1Char('/') + QString::fromLatin1(hash) + extension;
}

// "Tue, 05 Mar 2024 09:00:00 GMT": English names whatever the user's locale,
// and the time in UTC, as the label says.
QByteArray http_date_now()
{
	const QDateTime now = QDateTime::currentDateTimeUtc();
	return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " GMT";
}

QString without_fraction(const QString &text)
{
	// "09:00:00.123Z" becomes "09:00:00Z". The strict "HH:mm:ss" pattern used below would reject
	// the fraction.
	static const QRegularExpression fraction(QStringLiteral("\\.[0-9]+"));
	QString plain = text;
	plain.remove(fraction);
	return plain;
}

// The wall clock of text in a zone of a fixed offset. Read as local time and
// corrected by today's local offset it came out an hour off whenever the
// text's date and today lay on different sides of a daylight-saving change;
// date and time are read on their own, so a time that the local zone skips
// is read too.
int wall_clock_secs(const QString &text, bool zulu, int zoneOffsetSecs)
{
	QString plain = without_fraction(text);
	if (zulu && !plain.endsWith(QLatin1Char('Z')))
		return 0;
	if (zulu)
		plain.chop(1);
	const QStringList parts = plain.split(QLatin1Char('T'));
	// Exactly one T must separate date and time. A zone ending that is still there makes the time
	// invalid, and the result is 0.
	if (parts.size() != 2)
		return 0;
	const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
	const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
	if (!date.isValid() || !time.isValid())
		return 0;
	// The offset says how far the text's clock runs ahead of UTC: "2024-03-05T09:00:00" with 32400
	// is midnight UTC, 1709596800.
	return int(QDateTime(date, time, QTimeZone(zoneOffsetSecs)).toSecsSinceEpoch());
}

} // namespace

// ---- Downloads ------------------------------------------------------------------------------

int VTOAPICommon::downloadTimeoutMs()
{
	return vto::settings::downloadTimeoutMs();
}

void VTOAPICommon::downloadImageAsync(const QObject *receiver, const QString &url, const DownloadCallback &callback,
				      bool forceRefresh, const QString &saveFilePath)
{
	if (url.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__, "%s url is empty", "VTOAPICommon::downloadImageAsync");
		// An empty address is answered before this function returns, so callers must be ready for
		// the callback to run inside the call.
		if (callback)
			callback(false, QString());
		return;
	}
	vto::http::Request request = image_request(url);
	// The headers ask caches on the way for a fresh copy. The file's name does not depend on this
	// flag, so the new image takes the old one's path.
	if (forceRefresh)
		request.ignoreCache()
			.rawHeader("Cache-Control", "no-store, max-age=0")
			.rawHeader("If-Modified-Since", http_date_now());
	request.saveFilePath(saveFilePath.isEmpty() ? cache_file_for(url) : saveFilePath);
	vto::service::send(request, image_call(receiver, [callback](bool ok, const QString &path) {
				   if (callback)
					   callback(ok, path);
			   }));
}

// Blocks its caller but keeps handling events in a nested loop, so other code, even the caller's
// own slots, can run before it returns.
std::pair<bool, QString> VTOAPICommon::downloadImageSync(const QObject *receiver, const QString &url)
{
	if (url.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__, "%s url is empty", "VTOAPICommon::downloadImageSync");
		return {false, QString()};
	}
	// A reply after the call returned finds the holder, never the stack.
	struct Holder {
		QEventLoop loop;
		std::pair<bool, QString> result{false, QString()};
		bool done = false;
	};
	// The reply's function shares ownership, so the holder lives as long as either side needs it.
	auto holder = std::make_shared<Holder>();
	vto::http::Request request = image_request(url);
	request.saveFilePath(cache_file_for(url));
	vto::service::send(request, image_call(receiver, [holder](bool ok, const QString &path) {
				   holder->result = {ok, path};
				   holder->done = true;
				   holder->loop.quit();
			   }));
	// If the answer came during send, its quit met a loop that was not yet running and had no
	// effect; exec would then wait for a quit that has already been spent.
	if (!holder->done)
		holder->loop.exec();
	return holder->result;
}

void VTOAPICommon::downloadChannelImageAsync(const QString &platformName)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QList<QVariantMap> records = store->getAllChannelInfoByPlatform(platformName, channel_data::NoType);
	for (const QVariantMap &record : records) {
		const QString url = record.value(channel_data::g_userProfileImg).toString();
		if (url.isEmpty())
			continue;
		const QString cached = record.value(channel_data::g_userIconCachePath).toString();
		// A recorded path is not enough: if the file has gone from the cache folder, the image is
		// fetched again.
		if (!cached.isEmpty() && QFileInfo::exists(cached))
			continue;
		const QString uuid = record.value(channel_data::g_channelUUID).toString();
		downloadImageAsync(
			vto_get_main_view(), url,
			[uuid](bool ok, const QString &path) {
				if (!ok) {
					log_info(false, k_module, __FILE__, __LINE__, "download user icon failed");
					return;
				}
				// The channel is addressed by its uuid only now, since the records read at the
				// start are copies that may be outdated by the time the image arrives.
				VTOChannelDataAPI *channels = VTOChannelDataAPI::instance();
				if (channels->setChannelInfoValue(uuid, channel_data::g_userIconCachePath, path))
					emit channels->channelModified(uuid);
			},
			false);
	}
}

// Not the path cache_file_for gives for the same address: this one uses MD5 and has no extension.
// A file saved under one name is not found under the other.
QString getMd5ImagePath(const QString &url)
{
	const QByteArray md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
	return getTmpCacheDir() + QLatin1Char('/') + QString::fromLatin1(md5);
}

// ---- Log masking ----------------------------------------------------------------------------

QString maskValuesInText(const QString &text, const QStringList &texts)
{
	QString masked = text;
	for (const QString &secret : texts) {
		// Replacing an empty string would insert the mask between all characters of the text.
		if (!secret.isEmpty())
			masked.replace(secret, vto_masking_person_info(secret), Qt::CaseSensitive);
	}
	return masked;
}

void VTOAPICommon::maskingUrlKeys(vto::http::Request &request, const QStringList &texts)
{
	// The lambda keeps its own copy of the list, as it may run after the caller's has gone.
	request.withLog([texts](const QString &url) { return maskValuesInText(url, texts); });
}

void VTOAPICommon::maskingAfterUrlKeys(vto::http::Request &request, const QStringList &texts)
{
	// The reply's body stays out: a token answer would carry a fresh token
	// that no list names yet.
	request.withAfterLog([texts](const vto::http::Reply &reply) {
		// The general URL masking runs first and the listed values are then replaced in what it
		// leaves.
		return maskValuesInText(vto::http::maskedUrlForLog(reply.url()), texts);
	});
}

// ---- Time -----------------------------------------------------------------------------------

void VTOAPICommon::setClockForTesting(std::function<qint64()> secsSinceEpoch)
{
	vto::clock::setNowForTesting(std::move(secsSinceEpoch));
}

int getCurrentSecsSinceEpoch()
{
	// Read through vto::clock, so a time set by setClockForTesting also governs isTokenStillValid.
	return int(vto::clock::nowSecs());
}

bool isTokenStillValid(int expiresAtSecs)
{
	// The margin leaves time to use the token. At time 1000 one that expires at 1180 is already
	// refused, while 1181 passes.
	return expiresAtSecs - getCurrentSecsSinceEpoch() > k_token_margin_secs;
}

int isoTextToSecs(const QString &text)
{
	if (text.isEmpty())
		return 0;
	// A "Z" or an offset in the text is honoured; without one Qt takes the text as local time,
	// unlike the two fixed-zone readers below.
	const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
	return time.isValid() ? int(time.toSecsSinceEpoch()) : 0;
}

int kstTextToSecs(const QString &text)
{
	if (text.isEmpty())
		return 0;
	return wall_clock_secs(text, false, k_kst_offset_secs);
}

int utcTextToSecs(const QString &text)
{
	if (text.isEmpty())
		return 0;
	// The true makes the closing "Z" compulsory: a text without it gives 0 rather than being taken
	// for UTC.
	return wall_clock_secs(text, true, 0);
}

QString formatShortTime(int secs)
{
	if (secs <= 0)
		return {};
	return QLocale(QLocale::English)
		.toString(QDateTime::fromSecsSinceEpoch(secs), QStringLiteral("MM/dd hh:mm AP"));
}

QString formatTimeWithUtcOffset(qint64 secs)
{
	if (secs <= 0)
		return {};
	const QDateTime time = QDateTime::fromSecsSinceEpoch(secs);
	// The offset on that date, not today's, so summer dates show summer time. A negative number
	// brings its own sign: -18000 seconds gives "UTC-5", and 32400 gives "UTC+9".
	const int hours = time.offsetFromUtc() / 3600;
	return QLocale(QLocale::English).toString(time, QStringLiteral("MM/dd/yyyy hh:mm AP")) +
	       QStringLiteral(" UTC%1%2").arg(hours >= 0 ? QStringLiteral("+") : QString()).arg(hours);
}

QString formatUtcIsoTime(int secs)
{
	if (secs <= 0)
		return {};
	// In UTC itself: today's local offset is not the one of every date.
	const QDateTime time = QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc());
	// The quotes make T and Z plain letters. 1709596800 gives "2024-03-05T00:00:00Z", which
	// utcTextToSecs reads back to the same number.
	return QLocale(QLocale::English).toString(time, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// ---- Other helpers --------------------------------------------------------------------------

QString getPairedValue(const std::vector<std::pair<QString, QString>> &pairs, const QString &text, bool matchFirst,
		       bool caseInsensitive)
{
	const Qt::CaseSensitivity rule = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
	for (const auto &[first, second] : pairs) {
		// Searches either side and returns the other. The first match wins where a text occurs
		// twice, and no match gives an empty string.
		if (QString::compare(matchFirst ? first : second, text, rule) == 0)
			return matchFirst ? second : first;
	}
	return {};
}

int getFormRowIndex(QLabel *label, QFormLayout *layout)
{
	if (!label || !layout)
		return -1;
	for (int row = 0; row < layout->rowCount(); ++row) {
		// A row without a label, such as one whose widget spans both columns, has no item in this
		// role.
		QLayoutItem *item = layout->itemAt(row, QFormLayout::LabelRole);
		if (item && item->widget() == label)
			return row;
	}
	return -1;
}

int getWrappedTextWidth(QLabel *label)
{
	if (!label || label->text().isEmpty())
		return 0;
	QTextLayout layout(label->text(), label->font());
	layout.beginLayout();
	qreal widest = 0;
	for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
		// The width has to be set before the next createLine, because it decides how much text
		// this line takes. naturalTextWidth is then the part really filled, so the result can be
		// narrower than the label.
		line.setLineWidth(label->width());
		widest = std::max(widest, line.naturalTextWidth());
	}
	layout.endLayout();
	return int(widest);
}
