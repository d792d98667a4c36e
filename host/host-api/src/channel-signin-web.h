#pragma once
// The channel sign-in of services that have no OAuth for apps: the user
// signs in on the service's own login page in the modal browser, and the
// channel keeps the login cookies the page set.

#include "host-api/login-info.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace vto::signin::web {

// Whether the service signs in on its login page.
bool isWebLogin(const QString &service);
// Whether its login page and the page it returns to are configured.
bool isConfigured(const QString &service);
// Those of its addresses it lacks ("[afreecatv] login_page_url").
QStringList missingSettings(const QString &service);
// As vto::signin::run, for a web-login service.
void run(const VTOLoginInfo::LoginCallback &callback, const QString &service, QWidget *parent);

} // namespace vto::signin::web
