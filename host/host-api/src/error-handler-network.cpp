#include "host-api/host-api.h"
#include "host-api/settings.h"

#include "error-texts.h"

#include <libjournal/journal.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>

namespace {

constexpr const char *k_module = "host-api/error-handler";

QString translated(const QString &key)
{
	return QString::fromUtf8(vto_translate(key.toUtf8().constData()));
}

QString code_text(const QJsonValue &value)
{
	if (value.isDouble())
		return QString::number(value.toInteger());
	return value.isString() ? value.toString().trimmed() : QString();
}

// The row's "buttons" ("Ok", "Cancel", "Yes", "No"); 0 when it names none.
int row_buttons(const QJsonObject &row)
{
	static const QMap<QString, int> known{
		{QStringLiteral("Ok"), 0x00000400},     // QDialogButtonBox::Ok
		{QStringLiteral("Cancel"), 0x00400000}, // QDialogButtonBox::Cancel
		{QStringLiteral("Yes"), 0x00004000},    // QDialogButtonBox::Yes
		{QStringLiteral("No"), 0x00010000},     // QDialogButtonBox::No
	};
	int buttons = 0;
	for (const QJsonValue &name : row.value(QStringLiteral("buttons")).toArray())
		buttons |= known.value(name.toString());
	return buttons;
}

// A refused or timed-out request to the configured back end: the network
// itself is fine, the service at that address is what does not answer.
bool backend_did_not_answer(const VTOErrorHandler::NetworkData &net)
{
	if (net.statusCode != 0 || (net.networkError != QNetworkReply::ConnectionRefusedError &&
				    net.networkError != QNetworkReply::TimeoutError))
		return false;
	const QUrl base(vto::settings::backendBaseUrl());
	if (!base.isValid() || base.host().isEmpty() || !net.url.isValid())
		return false;
	const int defaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
	return net.url.scheme() == base.scheme() && net.url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
	       net.url.port(defaultPort) == base.port(defaultPort);
}

QString backend_silence_text()
{
	const QUrl base(vto::settings::backendBaseUrl());
	const QHostAddress address(base.host());
	const bool local = base.host() == QLatin1String("localhost") || address.isLoopback();
	const QString text = translated(local ? QStringLiteral("Alert.Backend.Local.NoAnswer")
					      : QStringLiteral("Alert.Backend.NoAnswer"));
	return text.arg(base.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery));
}

// The local back end answers what it does not serve with 501 and the
// reason in "message": that reason is the user's, not a generic failure.
QString local_backend_refusal(const VTOErrorHandler::NetworkData &net)
{
	if (net.statusCode != 501)
		return {};
	const QUrl base(vto::settings::backendBaseUrl());
	const QHostAddress address(base.host());
	if (base.host() != QLatin1String("localhost") && !address.isLoopback())
		return {};
	if (net.url.isValid() && net.url.host().compare(base.host(), Qt::CaseInsensitive) != 0)
		return {};
	return QJsonDocument::fromJson(net.body).object().value(QStringLiteral("message")).toString().trimmed();
}

} // namespace

VTOErrorHandler::RetData VTOErrorHandler::getAlertString(const NetworkData &net, const QString &platformName,
							 const QString &customErrName, const ExtraData &extra) const
{
	RetData data = getAlertString(net.statusCode, net.networkError, net.body, platformName, customErrName);
	data.statusCode = net.statusCode;
	data.networkError = net.networkError;
	data.serviceName = platformName;
	data.urlPath = extra.urlPath;
	data.phase = extra.phase;
	data.requestName = extra.requestName;
	data.extraValues = extra.extraValues;

	const QString code =
		code_text(QJsonDocument::fromJson(net.body).object().value(vto::errors::code_key(platformName)));
	data.backendCode = code.toInt();
	if (data.veltoCode == 0)
		data.veltoCode = data.backendCode;
	if (data.veltoCode == k_velto_token_expired)
		data.errorType = k_error_type_expired_login;
	data.platforms = extra.platforms;
	data.alertFlag = true;
	if (customErrName.isEmpty() && backend_did_not_answer(net)) {
		data.isExactMatch = true;
		data.alertTitle = translated(QStringLiteral("Alert.Title"));
		data.alertMsg = backend_silence_text();
		return data;
	}
	if (const QString reason = local_backend_refusal(net); !reason.isEmpty()) {
		data.isExactMatch = true;
		data.alertTitle = translated(QStringLiteral("Alert.Title"));
		data.alertMsg = translated(QStringLiteral("Alert.Backend.Local.NotServed"));
		if (data.alertMsg.contains(QLatin1String("%2")))
			data.alertMsg = data.alertMsg.arg(platformName, reason);
		return data;
	}
	const bool answeredOk = net.networkError == 0 && net.statusCode >= 200 && net.statusCode < 300;
	QJsonObject row = vto::errors::row_before_custom(platformName, code, net.statusCode, data.errorKind == 1,
							 answeredOk, extra.phase);
	if (row.isEmpty())
		row = vto::errors::row_for_service_error(platformName, net.body, extra.phase);
	if (row.isEmpty() && !customErrName.isEmpty())
		return data;
	if (row.isEmpty())
		row = vto::errors::row_for_code(platformName, code, net.statusCode, extra.phase);
	// Services that answer without a code of their own are told apart by status.
	if (row.isEmpty())
		row = vto::errors::row_for_status(platformName, net.statusCode, data.errorKind == 1, extra.phase);
	if (row.isEmpty())
		return data;
	data.isExactMatch = true;
	data.errorCode = row.value(QStringLiteral("veltoCode")).toInt();
	if (row.value(QStringLiteral("errorType")).toInt(k_error_type_default) == k_error_type_expired_login)
		data.errorType = k_error_type_expired_login;
	data.alertTitle = translated(row.value(QStringLiteral("titleKey")).toString(QStringLiteral("Alert.Title")));
	data.alertMsg = translated(row.value(QStringLiteral("msgKey")).toString());
	// A row may name the service as its text does ("msgArg").
	if (data.alertMsg.contains(QLatin1String("%1")))
		data.alertMsg = data.alertMsg.arg(row.value(QStringLiteral("msgArg")).toString(platformName));
	data.buttons = row_buttons(row);
	// A row that reports nothing to alert (a success the caller read as failure).
	data.alertFlag = row.value(QStringLiteral("alert")).toBool(true);
	return data;
}

VTOErrorHandler::RetData VTOErrorHandler::showAlert(const NetworkData &net, const QString &platformName,
						    const QString &customErrName, const ExtraData &extra,
						    QWidget *parent)
{
	RetData data = getAlertString(net, platformName, customErrName, extra);
	const RetData shown = directShowAlert(data, parent, extra);
	data.clickedBtn = shown.clickedBtn;
	return data;
}

void VTOErrorHandler::printLog(const RetData &data, bool asError) const
{
	const QByteArray service = data.serviceName.toUtf8();
	const QByteArray path = data.urlPath.toUtf8();
	const QByteArray phase = data.phase.toUtf8();
	const QByteArray request = data.requestName.toUtf8();
	const QByteArray message = data.alertMsg.toUtf8();
	const auto log = asError ? vto_error : vto_warn;
	log(false, k_module, __FILE__, __LINE__, 11,
	    "error record of \"%s\" (path \"%s\", phase \"%s\", request \"%s\"): status %d, network error %d, "
	    "back-end code %d, error code %d, error type %d, alert: %s",
	    service.constData(), path.constData(), phase.constData(), request.constData(), data.statusCode,
	    data.networkError, data.backendCode, data.errorCode, data.errorType, message.constData());
}
