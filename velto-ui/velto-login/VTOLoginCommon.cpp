#include "VTOLoginCommon.h"
#include "VTOLoginReplies.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "common/VTOLoadingEvent.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/app-version.hpp"
#include "shortcut-filter.hpp"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/velto-paths.h>
#include <libjournal/journal.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <optional>

namespace {

constexpr const char *k_startup_module = "launcher/startup";
constexpr const char *k_update_group = "UpdateMessageInfo";
constexpr const char *k_loading_style =
	"#loadingBG{background-color: rgba(39, 39, 39, 0.8);}#loadingTipsLabel{font-size: 14px; font-weight: "
	"normal; background-color: transparent; padding-left: 20px; padding-right: 20px;}#loadingBtn{"
	"background-color: transparent;}";

QString gateway_path(const char *path)
{
	return QStringLiteral("%1/%2").arg(gatewayHost(), QLatin1String(path));
}

QVector<int> version_numbers()
{
	QVector<int> numbers;
	for (const int n : QVersionNumber::fromString(QLatin1String(k_app_version)).segments())
		numbers.append(n);
	while (numbers.size() < 4)
		numbers.append(0);
	return numbers;
}

QString update_ini_path()
{
	return QDir(dataSubPath(QStringLiteral("updates"), QString())).filePath(QStringLiteral("update.ini"));
}

} // namespace

QString gatewayHost()
{
	// The host the global configuration's connection names too.
	return vto::settings::apiGatewayBaseUrl();
}

QByteArray gatewayHmacKey()
{
	return vto::settings::valueFor(vto::settings::k_backend_gateway_key, vto_is_dev_server()).toUtf8();
}

QString gatewayRootUrl()
{
	return gateway_path("velto_pc");
}

QString gatewayAuthUrl()
{
	return gateway_path(vto_is_dev_server() ? "velto_pc/auth-api" : "velto_pc/velto-auth-api");
}

QString gatewaySyncUrl()
{
	return gateway_path(vto_is_dev_server() ? "velto_pc/sync-api" : "velto_pc/velto-sync-api");
}

QString gpopConnectionsUrl()
{
	return gatewayHost() + QStringLiteral("/gpop/v1/connections.json");
}

QString appVersionText()
{
	const QVector<int> n = version_numbers();
	return QStringLiteral("%1.%2.%3").arg(n[0]).arg(n[1]).arg(n[2]);
}

QString appVersionFullText()
{
	const QVector<int> n = version_numbers();
	return QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

QString localeLanguage()
{
	static const QRegularExpression separator(QStringLiteral("\\W+"));
	const QString locale = vto_velto_get_locale();
	const QRegularExpressionMatch match = separator.match(locale);
	return match.hasMatch() ? locale.left(match.capturedStart()) : locale;
}

int veltoNetRequestTimeout()
{
	return vto::settings::netRequestTimeoutMs();
}

QString dataSubPath(const QString &subFolder, const QString &fileName)
{
	QString path = vto_get_velto_subpath(subFolder, true);
	if (!path.isEmpty() && !QDir(path).exists())
		QDir().mkpath(path);
	if (!path.isEmpty() && !fileName.isEmpty())
		path += QLatin1Char('/') + fileName;
	return path;
}

bool dataSubPathExists(const QString &subFolder)
{
	const QString path = dataSubPath(subFolder, QString());
	return !path.isEmpty() && QDir(path).exists();
}

QVariantMap readUpdateMessageInfo(const QStringList &keys)
{
	QSettings file(update_ini_path(), QSettings::IniFormat);
	file.beginGroup(QLatin1String(k_update_group));
	QVariantMap values;
	for (const QString &key : keys)
		values.insert(key, file.value(key));
	file.endGroup();
	return values;
}

void writeUpdateMessageInfo(const QVariantMap &values)
{
	QSettings file(update_ini_path(), QSettings::IniFormat);
	file.beginGroup(QLatin1String(k_update_group));
	for (auto it = values.cbegin(); it != values.cend(); ++it)
		file.setValue(it.key(), it.value());
	file.endGroup();
	file.sync();
}

bool isSignInReply(const vto::http::Reply &reply)
{
	return login_replies::readSignIn(reply.statusCode(), reply.data()).record.has_value();
}

void own_cookies_only(QNetworkRequest &request)
{
	request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
	request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

bool status_is_200(const vto::http::Reply &reply)
{
	return reply.statusCode() == 200;
}

void rememberOAuthSecrets(const QUrl &redirect)
{
	for (const QUrlQuery &part :
	     {QUrlQuery(redirect.query(QUrl::FullyEncoded)), QUrlQuery(redirect.fragment(QUrl::FullyEncoded))}) {
		for (const auto &[key, value] : part.queryItems(QUrl::FullyDecoded)) {
			if (value.isEmpty())
				continue;
			if (key == QLatin1String("code") || key == QLatin1String("state") ||
			    vto_log_is_sensitive_key(key.toStdString())) {
				vto_log_add_secret(value.toStdString());
				// As it stands in the address, too.
				vto_log_add_secret(QUrl::toPercentEncoding(value).toStdString());
			}
		}
	}
}

void showEnumDeviceTimeoutAlert(const QString &deviceName)
{
	const QByteArray name = deviceName.toUtf8();
	vto_logex(false, VTO_LOG_WARN, "main/main-frame", __FILE__, __LINE__, {{"enumTimeOut", name.constData()}}, 1,
		  "Enumerate device '%s' timeout.", name.constData());
	VTOAlertView::warning(vto_get_main_view(), lookup_text("Alert.Title"),
			      lookup_text("main.property.velto.enume.device.timeout").arg(deviceName),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

QWidget *showLoadingTip(QWidget *parent, const QString &text)
{
	return VTOUIFunc::showLoadingView(parent, text);
}

void VTOLoginFunc::sendAction(const QByteArray &body)
{
	const QString root = gatewayRootUrl();
	if (gatewayHost().isEmpty()) {
		log_info(false, k_startup_module, __FILE__, __LINE__, "no back end configured; action record not sent");
		return;
	}
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.jsonContentType()
		.withLog()
		.body(body)
		.hmacUrl(QUrl(QStringLiteral("%1%2").arg(root, QLatin1String("/velto-log-api/log/action"))),
			 gatewayHmacKey());
	vto::service::Call call;
	call.timeoutMs = veltoNetRequestTimeout();
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_error(false, k_startup_module, __FILE__, __LINE__, "send action log failed error = %d",
			  int(reply.error()));
	};
	vto::service::send(request, call);
}

QWidget *VTOUIFunc::showLoadingView(QWidget *parent, const QString &tips)
{
	if (!parent)
		parent = vto_get_main_view();
	if (!parent)
		return nullptr;

	auto *overlay = new QWidget(parent);
	overlay->setObjectName(QStringLiteral("loadingBG"));
	overlay->setGeometry(QRect(QPoint(0, 0), parent->size()));
	overlay->show();

	auto *loading = new VTOLoadingEvent(overlay);
	QPushButton *button = fill_loading_overlay(overlay, tips);
	button->show();
	loading->startLoadingTimer(button, 100);
	overlay->setStyleSheet(QLatin1String(k_loading_style));

	QPointer<QWidget> guard(overlay);
	auto *filter = new OBSEventFilter(
		[guard, parent](QObject *watched, QEvent *event) {
			if (watched == parent && event->type() == QEvent::Resize && guard)
				guard->setGeometry(QRect(QPoint(0, 0), parent->size()));
			return false;
		},
		parent);
	parent->installEventFilter(filter);
	return guard.data();
}
