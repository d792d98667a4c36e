#pragma once
// What the services' sign-ins tell the user when a step fails.

#include <host-api/host-api.h>
#include <host-api/live-controls.h>

#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace vto::signin {

inline QString text(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

inline void tell_user(QWidget *parent, const QString &message)
{
	vto_alert_error_message(parent, text("Alert.Title"), message, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// A sign-in's answer when the studio's own back end answered 401: the
// add-channel flow shows this and sends the user to sign in again.
inline QHash<QString, QVariant> expiredSession(const QString &service)
{
	VTOErrorHandler::RetData expired;
	expired.errorKind = 2;
	expired.statusCode = 401;
	expired.veltoCode = VTOErrorHandler::k_velto_token_expired;
	expired.errorType = VTOErrorHandler::k_error_type_expired_login;
	expired.errorCode = VTOErrorHandler::k_code_expired_login;
	expired.isExactMatch = true;
	expired.serviceName = service;
	expired.alertTitle = text("Alert.Title");
	expired.alertMsg = text("Channels.SignIn.Expired").arg(service);
	return {{channel_data::g_expires_in, true}, {channel_data::g_errorRetdata, QVariant::fromValue(expired)}};
}

} // namespace vto::signin
