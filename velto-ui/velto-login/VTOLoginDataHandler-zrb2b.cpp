// The cloud-B2B service: its sign-in (service name, service id, authorize
// URL, the cloud token of the browser's callback), and its configuration,
// images and the icon files made from them.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"
#include "VTOLoginReplies.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-wrappers.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <libassetkit/downloader.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOImages.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <memory>

namespace {

constexpr const char *k_zrb2b_login_module = "launcher/login";
constexpr const char *k_zrb2b_res_module = "VTOZRB2BServiceRes";
constexpr const char *k_zrb2b_platform = "TORVU Cloud B2B";
constexpr const char *k_zrb2b_login_error = "DEFAULT_B2BLoginFailedAgain";
// Beyond the token request's own time-out: its wait ends even when the
// library drops the callbacks while shutting down.
constexpr int k_zrb2b_wait_margin_ms = 5000;

QString zrb2b_url_path(const QUrl &url)
{
	return url.path(QUrl::FullyDecoded);
}

QString zrb2b_encoded(const QString &text)
{
	return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Answers on the main thread while receiver lives: the members are written where the UI reads them.
vto::service::Call zrb2b_call(const QObject *receiver)
{
	vto::service::Call call;
	call.receiver = receiver;
	call.mainThread = true;
	call.timeoutMs = veltoNetRequestTimeout();
	return call;
}

// The fixed order of the six images and the configuration field of each.
struct ZRB2BImage {
	const char *resource;
	const char *field;
};
constexpr ZRB2BImage k_zrb2b_images[] = {
	{"service_logo", "serviceLogoWithBackgroundPath"},
	{"service_nb_logo", "serviceLogoWithoutBackgroundPath"},
	{"service_big_color_logo", "serviceLogoForPcColorPath"},
	{"service_big_white_logo", "serviceLogoForPcWhitePath"},
	{"service_outro", "serviceOutroPath"},
	{"service_watermark", "serviceWatermarkPath"},
};

const char *zrb2b_bool_text(bool value)
{
	return value ? "true" : "false";
}

bool zrb2b_save_png(const QImage &image, const QString &path)
{
	return !image.isNull() && image.save(path, "PNG");
}

bool zrb2b_save_png(const QPixmap &pixmap, const QString &path)
{
	return !pixmap.isNull() && pixmap.save(path, "PNG");
}

QImage zrb2b_load(const QString &path)
{
	if (!QFileInfo(path).isFile())
		return {};
	QImageReader reader(path);
	return reader.read();
}

} // namespace

// ---- Sign-in ----

bool VTOLoginDataHandler::isSafeZRB2BServiceId(const QString &id)
{
	if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
		return false;
	for (const QChar c : id) {
		if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f ||
		    c.category() == QChar::Other_Control)
			return false;
	}
	return true;
}

void VTOLoginDataHandler::showZRB2BLoginFailedAlert(int statusCode, const QByteArray &body, int networkError,
						    const QString &urlPath)
{
	VTOErrorHandler::ExtraData extra;
	extra.phase = QLatin1String(VTOErrPhaseLogin);
	extra.urlPath = urlPath;
	extra.args.insert(QStringLiteral("logPlatformName"), QLatin1String(k_zrb2b_platform));
	VTOErrorHandler::instance()->showAlert({statusCode, networkError, body}, QLatin1String(k_zrb2b_platform),
					       QLatin1String(k_zrb2b_login_error), extra, nullptr);
}

void VTOLoginDataHandler::getZORPServiceId(const QString &serviceName, ZRB2BAuthUrlCallback ok, ZRB2BFailCallback fail)
{
	log_info(false, k_zrb2b_login_module, __FILE__, __LINE__, "start request zorp service id");
	zrb2bServiceName = serviceName;
	const QUrl url(VTONetUrlValues::VELTO_ZORP_SERVICE_ID_API_ACT().arg(vto_get_gpop_connection().apiBase,
									    zrb2b_encoded(serviceName)));
	QPointer<VTOLoginDataHandler> self(this);
	vto::http::Request request;
	request.method(vto::http::Request::Get).hmacUrl(url, gatewayHmacKey()).withLog();
	vto::service::Call call = zrb2b_call(this);
	call.ok = [self, ok, fail](const QByteArray &body) {
		// The whole body, newline and all: it goes into the next URL
		// percent-encoded.
		self->zrb2bServiceId = QString::fromUtf8(body);
		self->getZORPAuthUrl(ok, fail);
	};
	call.log = [](const QString &, const vto::http::Reply &) {
		log_info(false, k_zrb2b_login_module, __FILE__, __LINE__, "get zorp serviceid failed.");
	};
	call.fail = [self, url, fail](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		self->showZRB2BLoginFailedAlert(status, body, int(error), zrb2b_url_path(url));
		if (fail)
			fail(status, 0);
	};
	vto::service::send(request, call);
}

void VTOLoginDataHandler::getZORPAuthUrl(ZRB2BAuthUrlCallback ok, ZRB2BFailCallback fail)
{
	log_info(false, k_zrb2b_login_module, __FILE__, __LINE__, "start request zorp auth url");
	const QUrl url(VTONetUrlValues::VELTO_ZORP_AUTH_API_ACT().arg(vto_get_gpop_connection().apiBase,
								      zrb2b_encoded(zrb2bServiceId)));
	QPointer<VTOLoginDataHandler> self(this);
	vto::http::Request request;
	request.method(vto::http::Request::Get).hmacUrl(url, gatewayHmacKey()).withLog();
	vto::service::Call call = zrb2b_call(this);
	call.ok = [self, ok](const QByteArray &body) {
		self->zrb2bServiceAuthUrl = login_replies::readAuthorizeUrl(body);
		if (ok)
			ok(self->zrb2bServiceAuthUrl);
	};
	call.log = [](const QString &, const vto::http::Reply &) {
		log_info(false, k_zrb2b_login_module, __FILE__, __LINE__, "get zorp auth url failed.");
	};
	call.fail = [self, url, fail](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		self->showZRB2BLoginFailedAlert(status, body, int(error), zrb2b_url_path(url));
		if (fail)
			fail(status, 0);
	};
	vto::service::send(request, call);
}

bool VTOLoginDataHandler::getZORPAccessToken(const QString &callbackUrl)
{
	// The callback URL is asked with the gateway's signature: only the one
	// the service's authorize URL names may receive it.
	const QString authUrl = zrb2bServiceAuthUrl.isEmpty() ? VTOLoginUserInfo::instance()->getZORPServiceAuthUrl()
							      : zrb2bServiceAuthUrl;
	const QString redirect =
		QUrlQuery(QUrl(authUrl)).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
	const QUrl target(callbackUrl, QUrl::StrictMode);
	rememberOAuthSecrets(target);
	const QUrl expected(redirect, QUrl::StrictMode);
	const QString scheme = target.scheme().toLower();
	const bool secure = vto_is_safe_for_secrets(target);
	const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
	if (redirect.isEmpty() || !callbackUrl.startsWith(redirect) || !target.isValid() || target.host().isEmpty() ||
	    !secure || expected.scheme().toLower() != scheme ||
	    expected.host().compare(target.host(), Qt::CaseInsensitive) != 0 ||
	    expected.port(defaultPort) != target.port(defaultPort)) {
		log_error(false, k_zrb2b_login_module, __FILE__, __LINE__,
			  "zorp token request refused: the callback url is not the service's redirect uri");
		return false;
	}

	bool result = false;
	QEventLoop loop;
	QPointer<QEventLoop> waiting(&loop);
	QPointer<VTOLoginDataHandler> self(this);
	const int timeout = veltoNetRequestTimeout();
	vto::http::Request request;
	request.method(vto::http::Request::Get).hmacUrl(target, gatewayHmacKey()).withLog();
	vto::service::Call call;
	call.receiver = &loop;
	call.timeoutMs = timeout;
	call.ok = [self, &result, &loop](const QByteArray &body) {
		const login_replies::ServiceToken token = login_replies::readServiceToken(body);
		const qint64 expiry = QDateTime::currentSecsSinceEpoch() + token.expiresIn;
		const QString access = token.accessToken;
		const QString refresh = token.refreshToken;
		for (const QString &secret : {access, refresh})
			vto_log_add_secret(secret.toStdString());
		if (self)
			self->zrb2bTokenObject = token.object;
		VTOLoginUserInfo::instance()->setZRB2BTokenInfo(access, refresh, expiry);
		result = true;
		loop.quit();
	};
	call.fail = [self, target, waiting](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		log_info(false, k_zrb2b_login_module, __FILE__, __LINE__, "get zorp token failed.");
		if (self)
			self->showZRB2BLoginFailedAlert(status, body, int(error), zrb2b_url_path(target));
		if (waiting)
			waiting->quit();
	};
	// The wait ends with its answer even while the application exits.
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);

	QTimer guard;
	guard.setSingleShot(true);
	QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] {
		log_warn(false, k_zrb2b_login_module, __FILE__, __LINE__,
			 "the zorp token request ended without an answer");
		loop.quit();
	});
	guard.start(timeout + k_zrb2b_wait_margin_ms);
	loop.exec();
	return result;
}

// ---- Configuration ----

void VTOLoginDataHandler::getZRB2BServiceResFromRemote(ZRB2BConfigCallback ok, ZRB2BConfigFailCallback fail,
						       QObject *receiver)
{
	const VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	const QString serviceId = store->getZORPServiceId();
	vto::service::Call call = zrb2b_call(receiver);
	if (!isSafeZRB2BServiceId(serviceId)) {
		log_error(false, k_zrb2b_login_module, __FILE__, __LINE__,
			  serviceId.isEmpty() ? "service id is empty" : "service id refused: it cannot name a file");
		call.fail = [fail](int, const QByteArray &, QNetworkReply::NetworkError) {
			if (!fail)
				return;
			VTOErrorHandler::RetData failed;
			failed.veltoCode = -1;
			failed.backendCode = -1;
			failed.errorCode = -1;
			fail(QJsonObject(), failed);
		};
		vto::service::failWithoutSending(call, QNetworkReply::ProtocolInvalidOperationError);
		return;
	}
	const QString configUrl = VTONetUrlValues::VELTO_ZORP_SERVICE_CONFIG_API_ACT().arg(
		vto_get_gpop_connection().apiBase, zrb2b_encoded(serviceId));
	const QUrl url(configUrl);
	QPointer<VTOLoginDataHandler> self(this);
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.hmacUrl(url, gatewayHmacKey())
		.rawHeader("Cookie", store->getSessionCookie())
		.additional([](QNetworkRequest &sent) {
			// The stored session alone, not the jar's cookies of earlier replies.
			sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
			sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
		})
		.withLog();
	call.ok = [self, ok](const QByteArray &body) {
		const QJsonObject object = login_replies::readServiceConfig(body);
		if (self)
			self->zrb2bServiceConfig = object;
		if (ok)
			ok(object);
	};
	call.log = [](const QString &, const vto::http::Reply &) {
		log_error(false, k_zrb2b_login_module, __FILE__, __LINE__, "get zorp service data failed.");
	};
	call.fail = [url, fail](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		VTOErrorHandler::ExtraData extra;
		extra.urlPath = zrb2b_url_path(url);
		const VTOErrorHandler::RetData record =
			vto::service::failureRecord(status, body, int(error), QLatin1String(k_zrb2b_platform), extra);
		if (fail)
			fail(login_replies::readServiceConfig(body), record);
	};
	vto::service::send(request, call);
}

void VTOLoginDataHandler::reDownloadWaterMark()
{
	QPointer<VTOLoginDataHandler> self(this);
	getZRB2BServiceResFromRemote(
		[self](const QJsonObject &) {
			if (self)
				self->downloadZRB2BServiceRes(false);
		},
		{}, this);
}

QString VTOLoginDataHandler::getZRB2BServiceLogoUrl() const
{
	if (zrb2bServiceConfig.isEmpty()) {
		log_warn(false, k_zrb2b_res_module, __FILE__, __LINE__, "m_ZRB2BServiceConfigObj is null");
		return {};
	}
	return zrb2bServiceConfig.value(QLatin1String("serviceLogoWithBackgroundPath")).toString();
}

// ---- Paths ----

QString VTOLoginDataHandler::zrb2bPolicyFolder()
{
	QString folder = vto_get_user_path(QStringLiteral("VeltoCast/resources/library/Library_Policy_PC/"));
	if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
		folder += QLatin1Char('/');
	return folder;
}

QString VTOLoginDataHandler::getZRB2BServiceResPath(const QString &fileName)
{
	// Without a user folder there is no place for the files (not the root).
	const QString folder = zrb2bPolicyFolder();
	if (folder.isEmpty())
		return {};
	return QDir::cleanPath(folder + QStringLiteral("../zorp_service_res/") + fileName);
}

QString VTOLoginDataHandler::zrb2bResourcePath(const char *resource) const
{
	QString id = VTOLoginUserInfo::instance()->getZORPServiceId();
	if (id.isEmpty())
		id = zrb2bServiceId;
	if (!isSafeZRB2BServiceId(id))
		return {};
	return getZRB2BServiceResPath(QStringLiteral("%1_%2.png").arg(id, QLatin1String(resource)));
}

QString VTOLoginDataHandler::getZRB2BServiceLogoPath() const
{
	return zrb2bResourcePath("service_logo");
}

QString VTOLoginDataHandler::getZRB2BServiceNoBackgroundLogoPath() const
{
	return zrb2bResourcePath("service_nb_logo");
}

QString VTOLoginDataHandler::getZRB2BServiceBigColorLogoPath() const
{
	return zrb2bResourcePath("service_big_color_logo");
}

QString VTOLoginDataHandler::getZRB2BServiceBigWhiteLogoPath() const
{
	return zrb2bResourcePath("service_big_white_logo");
}

QString VTOLoginDataHandler::getZRB2BServiceOutroPath() const
{
	return zrb2bResourcePath("service_outro");
}

QString VTOLoginDataHandler::getZRB2BServiceWatermarkPath() const
{
	return zrb2bResourcePath("service_watermark");
}

// ---- Images ----

void VTOLoginDataHandler::downloadZRB2BServiceRes(bool force)
{
	if (zrb2bServiceConfig.isEmpty() && !force)
		return;
	zrb2bResList.clear();
	const QString serviceId = zrb2bServiceConfig.value(QLatin1String("serviceId")).toString();
	if (!isSafeZRB2BServiceId(serviceId)) {
		log_error(false, k_zrb2b_res_module, __FILE__, __LINE__,
			  "b2b service res not downloaded: the service id cannot name a file");
		// Told after the caller's own step, as an answer would be.
		QMetaObject::invokeMethod(
			this, [this] { showZRB2BLoginFailedAlert(0, {}, 0, QString()); }, Qt::QueuedConnection);
		return;
	}
	for (const ZRB2BImage &image : k_zrb2b_images) {
		vto::rsm::UrlAndHowSave entry;
		const QString address = zrb2bServiceConfig.value(QLatin1String(image.field)).toString();
		entry.url = QUrl(address);
		entry.savePath = getZRB2BServiceResPath(QStringLiteral("%1_%2.png").arg(serviceId, image.resource));
		entry.keyPrefix = address;
		zrb2bResList.push_back(entry);
	}
	QPointer<VTOLoginDataHandler> self(this);
	vto::rsm::getDownloader()->downloadBatch(
		zrb2bResList, this, vto_get_qobject_id(this),
		[self, force](const std::list<vto::rsm::DownloadResult> &results) {
			for (const vto::rsm::DownloadResult &result : results) {
				const QByteArray shown = vto::http::maskedUrlForLog(QUrl(result.url)).toUtf8();
				if (result.ok)
					log_info(false, k_zrb2b_res_module, __FILE__, __LINE__,
						 "b2b service res down success, res = %s", shown.constData());
				else
					log_error(false, k_zrb2b_res_module, __FILE__, __LINE__,
						  "b2b service res down failed, res = %s", shown.constData());
			}
			if (force)
				return;
			QCoreApplication *app = QCoreApplication::instance();
			const quint64 appId = vto_get_qobject_id(app);
			vto_async_invoke(app, [self, app, appId] {
				if (vto_check_qobject_id(app, appId) && self)
					self->makeZRB2BIcons();
			});
		});
}

QString VTOLoginDataHandler::zrb2bIconKey(const QString &serviceName)
{
	QString key = QString::fromLatin1(serviceName.toUtf8().toBase64());
	key.replace(QLatin1Char('/'), QLatin1Char('-'));
	return key;
}

void VTOLoginDataHandler::initZRB2BServiceIcons()
{
	const QString name = VTOLoginUserInfo::instance()->getZORPServiceName();
	const QString key = zrb2bIconKey(name);
	const auto icon = [&key](const char *pattern) { return QString::fromLatin1(pattern).arg(key); };
	zrb2bServiceIcons = QJsonObject{
		{"platform", QLatin1String(k_zrb2b_platform)},
		{"name", name},
		{"serviceName", name},
		{"tagIcon", icon("images/B2B_%1_tagIcon.png")},
		{"dashboardButtonIcon", icon("images/B2B_%1_addch_logo.png")},
		{"addChannelButtonIcon", icon("images/B2B_%1_addch_logo_off.png")},
		{"addChannelButtonConnectedIcon", icon("images/B2B_%1_addch_logo_on.png")},
		{"channelSettingBigIcon", icon("images/B2B_%1_addch_logo_large.png")},
		{"chatIcon", QJsonObject{{"offNormal", icon("images/chat/btn-tab-%1-off-normal.png")},
					 {"offHover", icon("images/chat/btn-tab-%1-off-over.png")},
					 {"offClick", icon("images/chat/btn-tab-%1-off-click.png")},
					 {"offDisable", icon("images/chat/btn-tab-%1-off-disable.png")},
					 {"onNormal", icon("images/chat/btn-tab-%1-on-normal.png")},
					 {"onHover", icon("images/chat/btn-tab-%1-on-over.png")},
					 {"onClick", icon("images/chat/btn-tab-%1-on-click.png")},
					 {"webIcon", icon("images/chat/web-%1.png")}}},
	};
}

QImage VTOLoginDataHandler::scaleImageToCover(const QImage &image, const QSize &size)
{
	return fitZRB2BImage(image, size.width(), size.height());
}

QImage VTOLoginDataHandler::fitZRB2BImage(const QImage &image, int width, int height)
{
	if (image.isNull() || width <= 0 || height <= 0)
		return {};
	const QSize target(int(std::lround(3.0 * width)), int(std::lround(3.0 * height)));
	const double sourceRatio = double(image.width()) / double(image.height());
	const double targetRatio = double(target.width()) / double(target.height());
	const QImage scaled = sourceRatio < targetRatio
				      ? image.scaledToWidth(target.width(), Qt::SmoothTransformation)
				      : image.scaledToHeight(target.height(), Qt::SmoothTransformation);
	if (scaled.size() == target)
		return scaled;
	return scaled.copy((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2,
			   target.width(), target.height());
}

QImage VTOLoginDataHandler::scaleZRB2BAlpha(const QImage &image, double factor)
{
	QImage out = image.convertToFormat(QImage::Format_ARGB32);
	for (int y = 0; y < out.height(); ++y) {
		auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
		for (int x = 0; x < out.width(); ++x) {
			const QRgb pixel = line[x];
			line[x] = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), int(qAlpha(pixel) * factor));
		}
	}
	return out;
}

void VTOLoginDataHandler::makeZRB2BIcons()
{
	const QString policy = zrb2bPolicyFolder();
	if (policy.isEmpty()) {
		log_error(false, k_zrb2b_res_module, __FILE__, __LINE__, "b2b icons not made: no user folder");
		emit updateZRB2BIcon();
		return;
	}
	const auto target = [&policy](const QJsonValue &name) { return policy + name.toString(); };
	QDir().mkpath(policy + QStringLiteral("images"));
	QDir().mkpath(policy + QStringLiteral("images/chat"));

	const QImage logo = zrb2b_load(getZRB2BServiceLogoPath());
	if (!logo.isNull()) {
		QPixmap tag = QPixmap::fromImage(fitZRB2BImage(logo, 34, 34));
		tag = vto_shared_circle_mask_image(tag);
		const bool saved = zrb2b_save_png(tag, target(zrb2bServiceIcons.value(QLatin1String("tagIcon"))));
		log_info(false, k_zrb2b_res_module, __FILE__, __LINE__, "save tagIcon is %s", zrb2b_bool_text(saved));
	}

	const QImage noBackground = zrb2b_load(getZRB2BServiceNoBackgroundLogoPath());
	if (!noBackground.isNull()) {
		const QJsonObject chat = zrb2bServiceIcons.value(QLatin1String("chatIcon")).toObject();
		for (const char *key :
		     {"offNormal", "offHover", "offClick", "offDisable", "onNormal", "onHover", "onClick", "webIcon"}) {
			const bool saved = zrb2b_save_png(noBackground, target(chat.value(QLatin1String(key))));
			log_info(false, k_zrb2b_res_module, __FILE__, __LINE__, "save chatIcon %s is %s", key,
				 zrb2b_bool_text(saved));
		}
	}

	const QImage white = zrb2b_load(getZRB2BServiceBigWhiteLogoPath());
	if (!white.isNull()) {
		const struct {
			const char *key;
			int width, height;
			double alpha;
		} buttons[] = {
			{"dashboardButtonIcon", 95, 33, 0.68},
			{"addChannelButtonIcon", 115, 40, 0.7},
			{"channelSettingBigIcon", 170, 59, 0.68},
		};
		for (const auto &button : buttons) {
			const QImage icon =
				scaleZRB2BAlpha(fitZRB2BImage(white, button.width, button.height), button.alpha);
			const bool saved =
				zrb2b_save_png(icon, target(zrb2bServiceIcons.value(QLatin1String(button.key))));
			log_info(false, k_zrb2b_res_module, __FILE__, __LINE__, "save %s is %s", button.key,
				 zrb2b_bool_text(saved));
		}
	}

	const QImage color = zrb2b_load(getZRB2BServiceBigColorLogoPath());
	if (!color.isNull()) {
		const bool saved =
			zrb2b_save_png(fitZRB2BImage(color, 115, 40),
				       target(zrb2bServiceIcons.value(QLatin1String("addChannelButtonConnectedIcon"))));
		log_info(false, k_zrb2b_res_module, __FILE__, __LINE__, "save addChannelButtonConnectedIcon is %s",
			 zrb2b_bool_text(saved));
	}

	emit updateZRB2BIcon();
}
