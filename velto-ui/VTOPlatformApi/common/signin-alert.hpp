#pragma once
// What the services' sign-ins tell the user when a step fails.

#include <host-api/host-api.h>
#include <host-api/live-controls.h>

#include <QDialogButtonBox>
#include <QString>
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

} // namespace vto::signin
