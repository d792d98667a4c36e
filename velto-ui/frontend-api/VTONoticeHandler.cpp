#include "VTONoticeHandler.h"

#include "VTONoticeList.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>
#include <QVariantList>

namespace {

constexpr const char *k_module = "VTONoticeHandler";
constexpr const char *k_request_module = "launcher/login";
constexpr const char *k_head_module = "vto notice";
constexpr int k_timeout_ms = 15000;

// The region part of a locale such as "ko-KR"; empty without one.
QByteArray country_of_locale(const QString &locale)
{
	const qsizetype dash = locale.indexOf(QLatin1Char('-'));
	if (dash < 0)
		return {};
	return locale.mid(dash + 1).section(QLatin1Char('-'), 0, 0).toUtf8();
}

void log_request_head(const vto::http::Reply &reply)
{
	const QNetworkRequest sent = reply.request().request();
	const QString head = QStringLiteral("%1 = %2\n%3 = %4")
				     .arg(QStringLiteral("X-velto-os"),
					  QString::fromUtf8(sent.rawHeader(QByteArrayLiteral("X-velto-os"))),
					  QStringLiteral("X-velto-appversion"),
					  QString::fromUtf8(sent.rawHeader(QByteArrayLiteral("X-velto-appversion"))));
	log_info(false, k_head_module, __FILE__, __LINE__, "notice request api head: %s", head.toUtf8().constData());
}

// Hands getNewNotice()'s answer to the callback later, on the application's
// thread, if the application and the receiver are both still there.
void post_new_notice(const vto::QObjectPtr<QObject> &receiver, const VTONoticeHandler::NoticeCallback &callback)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || !callback)
		return;
	vto_async_call(app, [receiver, callback] {
		if (!receiver)
			return;
		callback(VTONoticeHandler::instance()->getNewNotice());
	});
}

} // namespace

VTONoticeHandler *VTONoticeHandler::instance()
{
	static VTONoticeHandler handler;
	return &handler;
}

void VTONoticeHandler::resetForTesting()
{
	instance()->notices.clear();
	instance()->shown.clear();
}

QString VTONoticeHandler::noticeCachePath()
{
	return vto_get_app_data_dir(QStringLiteral("VeltoCast/user")) + QStringLiteral("/notice.bin");
}

void VTONoticeHandler::getNoticeInfoFromRemote(const QObject *receiver, const QString &url, const QString &hmacKey,
					       NoticeCallback callback)
{
	// Replies and the posted call only ever read through this guard.
	auto *target = const_cast<QObject *>(receiver);
	const vto::QObjectPtr<QObject> guarded(target);
	if (!guarded)
		return;

	const QUrl address(url, QUrl::StrictMode);
	if (!address.isValid() || address.host().isEmpty() ||
	    (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
		log_error(false, k_request_module, __FILE__, __LINE__,
			  "get notice info failed: no valid notice address configured.");
		post_new_notice(guarded, callback);
		return;
	}

	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.hmacUrl(address, hmacKey.toUtf8())
		.jsonContentType()
		.rawHeader(QByteArrayLiteral("X-velto-cc"), country_of_locale(vto_velto_get_locale()))
		.rawHeader(QByteArrayLiteral("X-velto-apptype"), QByteArrayLiteral("VELTO_CAST"))
		.withLog();
	vto::service::Call call;
	call.receiver = target;
	call.timeoutMs = k_timeout_ms;
	// Whatever the outcome, the caller hears of the newest notice known.
	call.okReply = [this, guarded, callback](const vto::http::Reply &reply) {
		log_info(false, k_request_module, __FILE__, __LINE__, "get notice info success.");
		log_request_head(reply);
		parseNotices(reply.data());
		post_new_notice(guarded, callback);
	};
	call.fail = [guarded, callback](int, const QByteArray &, QNetworkReply::NetworkError) {
		post_new_notice(guarded, callback);
	};
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_request_head(reply);
		switch (reply.statusCode()) {
		case 404:
			log_info(false, k_request_module, __FILE__, __LINE__, "get notice is empty.");
			break;
		case 500:
			log_info(false, k_request_module, __FILE__, __LINE__,
				 "notice request api x-velto-os is empty.");
			break;
		default:
			log_error(false, k_request_module, __FILE__, __LINE__, "get notice info failed.");
			break;
		}
	};
	vto::service::send(request, call);
}

void VTONoticeHandler::parseNotices(const QByteArray &body)
{
	const QMap<int, QVariantMap> parsed = parseNoticeList(body);
	for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
		notices.insert(it.key(), it.value());
}

void VTONoticeHandler::readNoticeCache()
{
	QFile file(noticeCachePath());
	if (!file.open(QIODevice::ReadOnly))
		return;
	const QStringList pieces = QString::fromUtf8(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
	for (const QString &piece : pieces)
		shown.insert(piece.toInt(nullptr, 10));
}

QVariantMap VTONoticeHandler::getNewNotice()
{
	log_info(false, k_module, __FILE__, __LINE__, "get new notice");
	QString passed;
	readNoticeCache();

	QVariantMap chosen;
	const qint64 now = QDateTime::currentMSecsSinceEpoch();
	for (auto it = notices.constEnd(); it != notices.constBegin();) {
		--it;
		if (shown.contains(it.key()))
			continue;
		passed += QLatin1Char(' ') + QString::number(it.key());
		// Also kept here, so that a cache that cannot be written does not
		// bring the same notice back in this run.
		shown.insert(it.key());
		const QVariant until = it.value().value(QStringLiteral("validUntilAt"));
		if (!until.isValid() || until.isNull() || until.toLongLong() >= now) {
			chosen = it.value();
			break;
		}
	}

	if (!passed.isEmpty()) {
		// Rewritten whole rather than appended, so that a crash mid-write
		// never leaves half a number behind. A cache that is there but
		// cannot be read is left alone rather than replaced.
		const QString path = noticeCachePath();
		QFile old(path);
		const bool exists = old.exists();
		if (!exists || old.open(QIODevice::ReadOnly)) {
			const QByteArray text = (exists ? old.readAll() : QByteArray()) + passed.toUtf8();
			old.close();
			if (QDir().mkpath(QFileInfo(path).absolutePath()))
				vto_write_data(path, text);
		}
	}
	log_info(false, k_module, __FILE__, __LINE__, "get new notice finished");
	return chosen;
}
