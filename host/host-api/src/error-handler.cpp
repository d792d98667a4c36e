#include "host-api/host-api.h"

#include "alert-presenter.h"
#include "error-texts.h"

#include <libjournal/journal.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace {

constexpr const char *k_module = "host-api/error-handler";
constexpr int k_button_ok = 0x00000400; // QDialogButtonBox::Ok

std::mutex g_presenter_mutex;
VTOErrorHandler::AlertPresenter g_presenter;

QString translated(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

// A message may name the platform where it says %1.
void set_alert_text(VTOErrorHandler::RetData &data, const char *msgKey, const QString &platformName)
{
	data.alertTitle = translated("Alert.Title");
	data.alertMsg = translated(msgKey);
	if (data.alertMsg.contains(QLatin1String("%1")))
		data.alertMsg = data.alertMsg.arg(platformName);
}

// The presenter set for this process, else the alert sink; with neither
// (no widget library) the alert stays in the log.
void dispatch_alert(QWidget *parent, const vto::alerts::AlertRequest &request, VTOErrorHandler::RetData &data)
{
	VTOErrorHandler::AlertPresenter presenter;
	{
		std::lock_guard lock(g_presenter_mutex);
		presenter = g_presenter;
	}
	if (presenter) {
		data.clickedBtn = presenter(parent, request);
	} else if (const std::optional<int> answered = vto::alerts::answer(request)) {
		data.clickedBtn = *answered;
	} else {
		const QByteArray text = data.alertMsg.toUtf8();
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "no alert presenter, alert not shown: %s",
			 text.constData());
	}
}

// An alert with one OK button for the record's texts; "args" carries the
// caller's extra arguments for the sink.
vto::alerts::AlertRequest ok_alert(const QString &kind, const VTOErrorHandler::RetData &data,
				   const VTOErrorHandler::ExtraData &extra)
{
	vto::alerts::AlertRequest request;
	request.kind = kind;
	request.title = data.alertTitle;
	request.message = data.alertMsg;
	request.buttons = data.buttons ? data.buttons : k_button_ok;
	request.defaultButton = k_button_ok;
	QVariantMap args;
	for (auto it = extra.args.cbegin(); it != extra.args.cend(); ++it)
		args.insert(it.key(), it.value());
	request.properties.insert(QStringLiteral("args"), args);
	return request;
}

} // namespace

std::optional<int> vto::errors::present_alert(QWidget *parent, const vto::alerts::AlertRequest &request)
{
	VTOErrorHandler::AlertPresenter presenter;
	{
		std::lock_guard lock(g_presenter_mutex);
		presenter = g_presenter;
	}
	if (!presenter)
		return std::nullopt;
	return presenter(parent, request);
}

VTOErrorHandler *VTOErrorHandler::instance()
{
	static VTOErrorHandler handler;
	return &handler;
}

bool VTOErrorHandler::getTranslateString(const QString &key, QString &text) const
{
	const QString text_key = vto::errors::text_key_for(key);
	if (text_key.isEmpty())
		return false;
	text = QString::fromUtf8(vto_translate(text_key.toUtf8().constData()));
	return true;
}

bool VTOErrorHandler::loadJson()
{
	return vto::errors::reload();
}

VTOErrorHandler::RetData VTOErrorHandler::getAlertStringByErrCode(const QString &code, const QString &apiKey,
								  const QString &customErrName,
								  const ExtraData &extra) const
{
	Q_UNUSED(customErrName)
	const vto::errors::AlertKeys keys = vto::errors::alert_keys_for(apiKey, code.toInt());
	RetData data;
	data.alertTitle = translated(keys.title.toUtf8().constData());
	data.alertMsg = translated(keys.text.toUtf8().constData());

	if (extra.args.value(QStringLiteral("hasErrorCode")) == QLatin1String("1")) {
		const QString detail = extra.args.value(QStringLiteral("arg_lastError"));
		if (data.alertMsg.contains(QLatin1String("%1")))
			data.alertMsg = data.alertMsg.arg(detail);
		else if (!detail.isEmpty())
			data.alertMsg += QStringLiteral("\n\n") + detail;
	}
	const QString lastError = extra.args.value(QStringLiteral("lastError"));
	if (!lastError.isEmpty())
		data.alertMsg += QStringLiteral("\n\n") + lastError;
	return data;
}

VTOErrorHandler::RetData VTOErrorHandler::showAlertByErrCode(const QString &code, const QString &apiKey,
							     const QString &customErrName, const ExtraData &extra,
							     QWidget *parent)
{
	RetData data = getAlertStringByErrCode(code, apiKey, customErrName, extra);

	vto::alerts::AlertRequest request = ok_alert(QStringLiteral("critical"), data, extra);
	request.properties.insert(QStringLiteral("errorCode"), code);
	request.properties.insert(QStringLiteral("apiKey"), apiKey);
	request.properties.insert(QStringLiteral("customErrName"), customErrName);
	request.properties.insert(QStringLiteral("outputLabel"), extra.outputLabel);

	const QByteArray label = extra.outputLabel.toUtf8();
	const QByteArray key = apiKey.toUtf8();
	const QByteArray codeText = code.toUtf8();
	vto_info(false, k_module, __FILE__, __LINE__, 3, "error alert of %s: code %s (%s)", key.constData(),
		 codeText.constData(), label.constData());

	dispatch_alert(parent, request, data);
	return data;
}

void VTOErrorHandler::setAlertPresenter(AlertPresenter presenter)
{
	std::lock_guard lock(g_presenter_mutex);
	g_presenter = std::move(presenter);
}

VTOErrorHandler::RetData VTOErrorHandler::getAlertString(int statusCode, int networkError, const QByteArray &body,
							 const QString &platformName, const QString &customKey) const
{
	RetData data;
	const QJsonObject answer = QJsonDocument::fromJson(body).object();
	data.veltoCode = answer.value(QStringLiteral("code")).toInt(0);
	data.resultCode = answer.value(QStringLiteral("resultCode")).toInt(-1);
	// No HTTP status and a transport error: the request never got an answer.
	data.errorKind = (statusCode == 0 && networkError != 0) ? 1 : (statusCode >= 400 || networkError ? 2 : 0);

	// A custom name is a row of the table's "default" section or a locale key itself.
	QString key = customKey;
	if (!customKey.isEmpty()) {
		const QString row = vto::errors::default_key(customKey);
		if (!row.isEmpty())
			key = row;
	} else {
		key = vto::errors::default_key(data.veltoCode == k_velto_token_expired ? QStringLiteral("tokenExpired")
					       : data.errorKind == 1                   ? QStringLiteral("networkError")
								     : QStringLiteral("requestFailed"));
	}
	const QByteArray keyText = key.toUtf8();
	data.isExactMatch = !customKey.isEmpty() || data.veltoCode == k_velto_token_expired || data.errorKind == 1;
	if (data.veltoCode == k_velto_token_expired)
		data.errorType = k_error_type_expired_login;
	set_alert_text(data, keyText.constData(), platformName);
	return data;
}

namespace {

// Records cached before errorType and errorCode were kept begin with the
// bool isExactMatch (0 or 1); later ones with this marker and a version.
constexpr quint8 k_stream_marker = 0xE7;
constexpr quint8 k_stream_version = 2;

} // namespace

QDataStream &operator<<(QDataStream &out, const VTOErrorHandler::RetData &data)
{
	return out << k_stream_marker << k_stream_version << data.isExactMatch << data.errorKind << data.veltoCode
		   << data.resultCode << data.alertTitle << data.alertMsg << data.clickedBtn << data.errorType
		   << data.errorCode;
}

QDataStream &operator>>(QDataStream &in, VTOErrorHandler::RetData &data)
{
	quint8 first = 0;
	in >> first;
	if (first != k_stream_marker) {
		// The first record layout: no marker, no errorType, no errorCode.
		data.isExactMatch = first != 0;
		in >> data.errorKind >> data.veltoCode >> data.resultCode >> data.alertTitle >> data.alertMsg >>
			data.clickedBtn;
		data.errorType = data.veltoCode == VTOErrorHandler::k_velto_token_expired
					 ? VTOErrorHandler::k_error_type_expired_login
					 : VTOErrorHandler::k_error_type_default;
		data.errorCode = VTOErrorHandler::k_no_error_code;
		return in;
	}
	quint8 version = 0;
	in >> version >> data.isExactMatch >> data.errorKind >> data.veltoCode >> data.resultCode >> data.alertTitle >>
		data.alertMsg >> data.clickedBtn >> data.errorType >> data.errorCode;
	if (version != k_stream_version)
		in.setStatus(QDataStream::ReadCorruptData);
	return in;
}

// ---- Named alerts of the live session ----

namespace {

VTOErrorHandler::RetData present(VTOErrorHandler::RetData data, const VTOErrorHandler::ExtraData &extra,
				 QWidget *parent, const QString &customErrName)
{
	vto::alerts::AlertRequest request = ok_alert(QStringLiteral("warning"), data, extra);
	request.properties.insert(QStringLiteral("customErrName"), customErrName);
	request.properties.insert(QStringLiteral("veltoCode"), data.veltoCode);
	request.properties.insert(QStringLiteral("outputLabel"), extra.outputLabel);
	// The table row's code, k_no_error_code when no row matched.
	request.properties.insert(QStringLiteral("errorCode"), data.errorCode);

	dispatch_alert(parent, request, data);
	return data;
}

} // namespace

VTOErrorHandler::RetData VTOErrorHandler::getAlertStringByCustomErrName(const QString &customErrName,
									const QString &platformName,
									const ExtraData &extra) const
{
	RetData data;
	data.requestName = extra.requestName;
	const QJsonObject err = vto::errors::default_row(customErrName);
	const QString row = err.value(QStringLiteral("msgKey")).toString();
	const QByteArray key = (row.isEmpty() ? customErrName : row).toUtf8();
	if (!err.isEmpty())
		data.errorCode = err.value(QStringLiteral("veltoCode")).toInt(k_no_error_code);
	data.isExactMatch = true;
	set_alert_text(data, key.constData(), platformName);
	return data;
}

VTOErrorHandler::RetData VTOErrorHandler::showAlertByCustomErrName(const QString &customErrName,
								   const QString &platformName, const ExtraData &extra,
								   QWidget *parent)
{
	return present(getAlertStringByCustomErrName(customErrName, platformName, extra), extra, parent, customErrName);
}

VTOErrorHandler::RetData VTOErrorHandler::directShowAlert(const RetData &data, QWidget *parent, const ExtraData &extra)
{
	return present(data, extra, parent, QString());
}

VTOErrorHandler::RetData VTOErrorHandler::showAlert(int statusCode, int networkError, const QByteArray &body,
						    const QString &platformName, const QString &customKey,
						    const ExtraData &extra, QWidget *parent)
{
	return present(getAlertString(statusCode, networkError, body, platformName, customKey), extra, parent,
		       customKey);
}

namespace {

// A code of the tables' expired-login rows: the general one and the back
// end's session row.
bool is_expired_login_code(int code)
{
	const auto code_of = [](const QJsonObject &err) {
		return err.value(QStringLiteral("veltoCode")).toInt(VTOErrorHandler::k_no_error_code);
	};
	return code == code_of(vto::errors::default_row(QStringLiteral("tokenExpired"))) ||
	       code == code_of(vto::errors::row_for_code(QStringLiteral("VELTO"),
							 QString::number(VTOErrorHandler::k_velto_token_expired), 0,
							 {}));
}

} // namespace

VTOErrorHandler::RetData VTOErrorHandler::getAlertStringByVeltoCode(int veltoCode, const QString &platformName,
								    const QString &customErrName,
								    const ExtraData &extra) const
{
	const QJsonObject err =
		veltoCode == 0 ? QJsonObject() : vto::errors::row_for_velto_code(veltoCode, platformName);
	if (err.isEmpty()) {
		RetData data = getAlertStringByCustomErrName(
			customErrName.isEmpty() ? QStringLiteral("requestFailed") : customErrName, platformName, extra);
		data.isExactMatch = false;
		data.errorCode = veltoCode == 0 ? k_no_error_code : veltoCode;
		data.urlPath = extra.urlPath;
		data.extraValues = extra.extraValues;
		return data;
	}
	RetData data;
	data.requestName = extra.requestName;
	data.urlPath = extra.urlPath;
	data.extraValues = extra.extraValues;
	data.serviceName = platformName;
	data.isExactMatch = true;
	data.errorKind = 2;
	data.errorCode = veltoCode;
	if (is_expired_login_code(veltoCode) ||
	    err.value(QStringLiteral("errorType")).toInt(k_error_type_default) == k_error_type_expired_login)
		data.errorType = k_error_type_expired_login;
	data.alertTitle = translated(
		err.value(QStringLiteral("titleKey")).toString(QStringLiteral("Alert.Title")).toUtf8().constData());
	data.alertMsg = translated(err.value(QStringLiteral("msgKey")).toString().toUtf8().constData());
	if (data.alertMsg.contains(QLatin1String("%1")))
		data.alertMsg = data.alertMsg.arg(platformName);
	return data;
}

VTOErrorHandler::RetData VTOErrorHandler::showAlertByVeltoCode(int veltoCode, const QString &platformName,
							       const QString &customErrName, const ExtraData &extra,
							       QWidget *parent)
{
	return present(getAlertStringByVeltoCode(veltoCode, platformName, customErrName, extra), extra, parent,
		       customErrName);
}
