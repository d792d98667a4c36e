#include "channel-signin-web.h"

#include "host-api/channel-signin.h"
#include "host-api/host-api.h"
#include "host-api/live-controls.h"
#include "host-api/login-view.h"
#include "host-api/settings.h"

#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <vector>

namespace vto::signin::web {

namespace {

constexpr const char *k_module = "host-api/signin";

struct Field {
	const char *answer;
	const char *record;
};

struct WebLogin {
	const char *service;
	// The name the user reads.
	const char *display;
	const char *loginPageKey;
	const char *doneKey;
	// The login page's parameter naming the page to return to.
	const char *returnParam;
	const char *extraQuery;
	// Set by the service only once signed in.
	const char *ticketCookie;
	// Answers the account with the cookies; its fields become record values,
	// the first of them required.
	const char *accountKey;
	std::vector<Field> fields;
	// How the platform keeps the cookies in the record's "cookie".
	const char *cookieSeparator;
};

const std::vector<WebLogin> &logins()
{
	static const std::vector<WebLogin> table = {
		{"afreecaTV",
		 "AfreecaTV",
		 vto::settings::k_afreecatv_login_page_url,
		 vto::settings::k_afreecatv_login_done_url,
		 "request_uri",
		 "szFrom=full",
		 "PdboxTicket",
		 vto::settings::k_afreecatv_channel_info_url,
		 {{"user_id", "subChannelId"},
		  {"nickname", "nickName"},
		  {"nickname", "userName"},
		  {"profile_image", "userProfileImg"}},
		 "; "},
		// The maker's account: its channels are listed from these cookies.
		{"TORVU TV",
		 "TORVU TV",
		 vto::settings::k_torvutv_login_page_url,
		 vto::settings::k_torvutv_login_done_url,
		 "return_url",
		 "",
		 "KVID_SES",
		 vto::settings::k_torvutv_user_info_url,
		 {{"nick_name", "nickName"}, {"nick_name", "userName"}, {"image_url", "userProfileImg"}},
		 "\n"},
	};
	return table;
}

const WebLogin *login_of(const QString &service)
{
	for (const WebLogin &login : logins())
		if (service == QLatin1String(login.service))
			return &login;
	return nullptr;
}

QString text(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

void tell_user(QWidget *parent, const QString &message)
{
	vto_alert_error_message(parent, text("Alert.Title"), message, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void answer_later(const VTOLoginInfo::LoginCallback &callback, bool ok, const QHash<QString, QVariant> &record)
{
	QMetaObject::invokeMethod(
		QCoreApplication::instance(),
		[callback, ok, record] {
			if (callback)
				callback(ok, record);
		},
		Qt::QueuedConnection);
}

QString cookie_text(const QMap<QString, QString> &cookies, const char *separator)
{
	QStringList pairs;
	for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
		pairs << it.key() + QLatin1Char('=') + it.value();
	return pairs.join(QString::fromLatin1(separator));
}

QUrl account_url(const WebLogin &login)
{
	return QUrl(vto::settings::value(QLatin1String(login.accountKey)).trimmed());
}

// The account the cookies sign in: the sign-in counts only once the
// service answers it, so a half-made login adds no channel.
void ask_account(const WebLogin &login, const VTOLoginInfo::LoginCallback &callback,
		 const QMap<QString, QString> &cookies, QWidget *parent)
{
	const QString display = QString::fromUtf8(login.display);
	// Checked where the cookies leave too: the address is read again here.
	const QUrl url = account_url(login);
	if (!isSafeForSecrets(display, url, parent)) {
		answer_later(callback, false, {});
		return;
	}
	vto::http::Request request(vto::http::Request::ExcludeDefaultHeaders);
	request.url(url)
		.timeout(15000)
		.maxBodyBytes(k_max_reply_bytes)
		.rawHeader("Cookie", cookie_text(cookies, "; ").toUtf8())
		.workInMainThread();
	const QString cookie = cookie_text(cookies, login.cookieSeparator);
	const QPointer<QWidget> parentRef(parent);
	request.result([&login, callback, cookie, display, parentRef](const vto::http::Reply &reply) {
		const int status = reply.statusCode();
		const QJsonObject answer = reply.object().value_or(QJsonObject());
		QHash<QString, QVariant> record;
		if (reply.isSuccess() && status == 200) {
			for (const Field &field : login.fields) {
				const QJsonValue value = answer.value(QLatin1String(field.answer));
				if (value.isString() && !value.toString().isEmpty())
					record.insert(QLatin1String(field.record), value.toString());
				else if (value.isDouble())
					record.insert(QLatin1String(field.record), value.toVariant().toString());
			}
		}
		if (!record.contains(QLatin1String(login.fields.front().record))) {
			vto_warn(false, k_module, __FILE__, __LINE__, 3,
				 "%s sign-in: the account address answered %d without an account (%s)", login.service,
				 status, reply.errorString().toUtf8().constData());
			QString why;
			if (status == 200 && reply.isSuccess())
				why = text("Channels.SignIn.NoToken").arg(display);
			else if (status > 0)
				why = text("Channels.SignIn.TokenFailed").arg(display).arg(status);
			else
				why = text("Channels.SignIn.Unreachable").arg(display);
			tell_user(parentRef.data(), why);
			answer_later(callback, false, {});
			return;
		}
		record.insert(QStringLiteral("cookie"), cookie);
		record.insert(QStringLiteral("createTime"), QDateTime::currentDateTime());
		record.insert(QStringLiteral("channel_name"), QString::fromUtf8(login.service));
		vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in: signed in", login.service);
		answer_later(callback, true, record);
	});
	vto::http::request(request);
}

// Whether anything answers at the login page's address, with any status:
// only a page that cannot be reached at all is refused before the browser.
bool loginPageAnswers(const QUrl &page)
{
	constexpr int k_wait_ms = 8000;
	QEventLoop wait;
	bool done = false;
	bool answered = false;
	vto::http::Request request(vto::http::Request::ExcludeDefaultHeaders);
	request.method(QByteArrayLiteral("HEAD"))
		.url(page)
		.timeout(k_wait_ms)
		.maxBodyBytes(k_max_reply_bytes)
		.receiver(&wait)
		.result([&](const vto::http::Reply &reply) {
			done = true;
			answered = reply.statusCode() > 0;
			wait.quit();
		});
	vto::http::request(request);
	// A request the network thread drops at shut-down never answers.
	QTimer::singleShot(k_wait_ms + 2000, &wait, &QEventLoop::quit);
	if (!done)
		wait.exec(QEventLoop::ExcludeUserInputEvents);
	if (!done)
		request.abort();
	return answered;
}

} // namespace

bool isWebLogin(const QString &service)
{
	return login_of(service) != nullptr;
}

QStringList missingSettings(const QString &service)
{
	const WebLogin *login = login_of(service);
	if (!login)
		return {};
	QStringList missing;
	for (const char *key : {login->loginPageKey, login->doneKey, login->accountKey}) {
		if (!vto::settings::value(QLatin1String(key)).trimmed().isEmpty())
			continue;
		const QString name = QLatin1String(key);
		const int slash = name.indexOf(QLatin1Char('/'));
		missing << QStringLiteral("[%1] %2").arg(name.left(slash), name.mid(slash + 1));
	}
	return missing;
}

bool isConfigured(const QString &service)
{
	return login_of(service) && missingSettings(service).isEmpty();
}

void run(const VTOLoginInfo::LoginCallback &callback, const QString &service, QWidget *parent)
{
	const WebLogin *found = login_of(service);
	if (!found || !isConfigured(service)) {
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "sign-in asked for \"%s\", which has no login page",
			 service.toUtf8().constData());
		const QString display = found ? QString::fromUtf8(found->display) : service;
		const QString why = missingText(service, display);
		tell_user(parent, why.isEmpty() ? text("Channels.SignIn.NeedsRegistration").arg(display) : why);
		answer_later(callback, false, {});
		return;
	}
	const WebLogin &login = *found;
	const QString display = QString::fromUtf8(login.display);
	// The login cookies go to the account address: refused before any page opens.
	if (!isSafeForSecrets(display, account_url(login), parent)) {
		answer_later(callback, false, {});
		return;
	}
	// The page it returns to carries this sign-in's state: a return of an
	// earlier or a foreign sign-in ends nothing.
	const QString state = vto_oauth_random_state();
	QUrl done(vto::settings::value(QLatin1String(login.doneKey)).trimmed());
	QUrlQuery doneQuery(done);
	doneQuery.addQueryItem(QStringLiteral("state"), state);
	done.setQuery(doneQuery);
	QUrl url(vto::settings::value(QLatin1String(login.loginPageKey)).trimmed());
	QUrlQuery query(url);
	for (const auto &[key, value] : QUrlQuery(QString::fromUtf8(login.extraQuery)).queryItems())
		query.addQueryItem(key, value);
	query.addQueryItem(QLatin1String(login.returnParam),
			   QString::fromLatin1(QUrl::toPercentEncoding(done.toString(QUrl::FullyEncoded))));
	url.setQuery(query);
	vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in: opening the login page", login.service);

	struct Seen {
		QMap<QString, QString> cookies;
		bool forged = false;
		bool returned = false;
	};
	auto seen = std::make_shared<Seen>();
	const vto_result_checker check = [&login, done, state, seen](QHash<QString, QVariant> &, const QString &address,
								     const QMap<QString, QString> &cookies) {
		const QUrl at(address);
		if (!vto_is_oauth_redirect(at, done))
			return VTOResultCheckingContinue;
		if (QUrlQuery(at).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state) {
			vto_info(false, k_module, __FILE__, __LINE__, 2,
				 "%s sign-in: refused a return without this sign-in's state", login.service);
			seen->forged = true;
			return VTOResultCheckingReject;
		}
		seen->returned = true;
		if (cookies.value(QLatin1String(login.ticketCookie)).isEmpty())
			return VTOResultCheckingReject;
		seen->cookies = cookies;
		return VTOResultCheckingAccept;
	};
	// Offline, the browser would show its own "site can't be reached" page
	// blaming the connection: the user is told which page is missing instead.
	if (!loginPageAnswers(url)) {
		vto_warn(false, k_module, __FILE__, __LINE__, 3, "%s sign-in: the login page at %s does not answer",
			 login.service, url.host().toUtf8().constData());
		tell_user(parent, text("Channels.SignIn.LoginPageUnreachable").arg(display, url.host()));
		answer_later(callback, false, {});
		return;
	}
	// A session left in the store would sign in without asking.
	del_pannel_cookies(service);
	QHash<QString, QVariant> unused;
	if (!vto_browser_view(unused, url, {}, service, check, parent, true)) {
		if (seen->forged) {
			tell_user(parent, text("Channels.SignIn.WrongState").arg(display));
		} else if (seen->returned) {
			vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in: returned signed out",
				 login.service);
			tell_user(parent, text("Channels.SignIn.NoToken").arg(display));
		} else {
			vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in: the sign-in window was closed",
				 login.service);
			tell_user(parent, text("Channels.SignIn.Closed").arg(display));
		}
		answer_later(callback, false, {});
		return;
	}
	ask_account(login, callback, seen->cookies, parent);
}

} // namespace vto::signin::web
