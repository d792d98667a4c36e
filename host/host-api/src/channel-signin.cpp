#include "host-api/channel-signin.h"
#include "host-api/channel-signin-loopback.h"

#include "channel-signin-web.h"

#include "host-api/gpop-connection.h"
#include "host-api/host-api.h"
#include "host-api/live-controls.h"
#include "host-api/login-view.h"
#include "host-api/settings.h"

#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QUuid>

#include <memory>
#include <vector>

namespace vto::signin {

namespace {

constexpr const char *k_module = "host-api/signin";
constexpr int k_request_timeout_ms = 15000;

enum class Grant {
	// The token comes in the redirect's fragment; the token address
	// validates it (the grant of apps without a server of their own).
	Implicit,
	// An authorization code, exchanged at the token address.
	Code,
	// No OAuth: the service's own login page, its cookies kept.
	WebLogin,
};

// Which field of the token (or validation) answer becomes which record value.
struct Field {
	const char *answer;
	const char *record;
};

struct Dialect {
	const char *service;
	const char *group;
	Grant grant;
	bool pkce;
	const char *authorizeUrl;
	const char *tokenUrl;
	const char *scopes;
	// Added to the authorize address as they stand.
	const char *extraQuery;
	// How the token address is asked with the access token (implicit grant).
	const char *tokenAuthScheme;
	std::vector<Field> fields;
	// A plug-in registers the login of this service; the table only names it.
	bool byPlugin = false;
	// The redirect most app registrations of the service name.
	const char *redirectUrl = "";
	// The one setting a plug-in's sign-in needs, where it is not an app
	// registration; "<group>/<key>" names one of another group.
	const char *neededKey = nullptr;
	// The plug-in module that registers the sign-in, when one does.
	const char *module = nullptr;
	// Its sign-in reads "[<group>] redirect_url" and has no default.
	bool needsRedirect = false;
};

const std::vector<Dialect> &dialects()
{
	static const std::vector<Dialect> table = {
		{"Twitch",
		 "twitch",
		 Grant::Implicit,
		 false,
		 "https://id.twitch.tv/oauth2/authorize",
		 "https://id.twitch.tv/oauth2/validate",
		 "channel:read:stream_key channel:manage:broadcast user:read:email",
		 "force_verify=true",
		 "OAuth",
		 // The platform asks Helix with "broadcast_id", the store's refresh with "broadcastID".
		 {{"expires_in", "expires_in"},
		  {"user_id", "broadcastID"},
		  {"user_id", "broadcast_id"},
		  {"login", "userName"}},
		 false,
		 "http://localhost"},
		// Signed in by their plug-ins, from the same settings.
		{"Facebook",
		 "facebook",
		 Grant::Implicit,
		 false,
		 "https://www.facebook.com",
		 "",
		 "",
		 "",
		 "",
		 {},
		 true,
		 "",
		 nullptr,
		 "facebook-signin"},
		{"GAVO", "gavo", Grant::Code, false, "", "", "", "", "", {}, true, "", nullptr, "Gavo-login", true},
		// Its login page hands over the ID service's cookies or a token: no client id.
		{"Torvu Shopping LIVE",
		 "torvushopping",
		 Grant::Implicit,
		 false,
		 "",
		 "",
		 "",
		 "",
		 "",
		 {},
		 true,
		 "",
		 "torvu_login_url",
		 "torvu-shopping-live-login"},
		// Signed in with the studio's own account at the studio's API: its
		// address is all it needs.
		{"ZIBBO",
		 "zibbo",
		 Grant::Implicit,
		 false,
		 "",
		 "",
		 "",
		 "",
		 "",
		 {},
		 true,
		 "",
		 vto::settings::k_backend_api_base},
		// Signed in on their login pages (channel-signin-web.cpp).
		{"afreecaTV", "afreecatv", Grant::WebLogin, false, "", "", "", "", "", {}},
		{"TORVU TV", "torvutv", Grant::WebLogin, false, "", "", "", "", "", {}},
	};
	return table;
}

const Dialect *dialect_of(const QString &service)
{
	for (const Dialect &d : dialects()) {
		if (service == QLatin1String(d.service))
			return &d;
	}
	return nullptr;
}

QString setting(const Dialect &d, const char *key, const char *fallback = "")
{
	const QString value =
		vto::settings::value(QLatin1String(d.group) + QLatin1Char('/') + QLatin1String(key)).trimmed();
	return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

QString text(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

void tell_user(QWidget *parent, const QString &message)
{
	vto_alert_error_message(parent, text("Alert.Title"), message, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

QString random_verifier()
{
	QByteArray raw(32, Qt::Uninitialized);
	for (char &c : raw)
		c = char(QRandomGenerator::system()->bounded(256));
	return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challenge_of(const QString &verifier)
{
	return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
					   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// One sign-in in flight: the callback is answered once, on the main thread.
struct Attempt {
	VTOLoginInfo::LoginCallback callback;
	bool answered = false;

	void answer(bool ok, const QHash<QString, QVariant> &result)
	{
		if (answered)
			return;
		answered = true;
		QMetaObject::invokeMethod(
			QCoreApplication::instance(),
			[callback = callback, ok, result] {
				if (callback)
					callback(ok, result);
			},
			Qt::QueuedConnection);
	}
};

void log_line(const Dialect &d, const char *what)
{
	vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in: %s", d.service, what);
}

// The record values of a token answer: what the service named, with the
// token's age counted from now.
bool record_from_answer(const Dialect &d, const QJsonObject &answer, const QString &token,
			QHash<QString, QVariant> &record)
{
	const QString access = token.isEmpty() ? answer.value(QLatin1String("access_token")).toString() : token;
	if (access.isEmpty())
		return false;
	record.insert(QStringLiteral("access_token"), access);
	const QString refresh = answer.value(QLatin1String("refresh_token")).toString();
	if (!refresh.isEmpty())
		record.insert(QStringLiteral("refresh_token"), refresh);
	if (answer.contains(QLatin1String("expires_in")))
		record.insert(QStringLiteral("expires_in"), answer.value(QLatin1String("expires_in")).toInt());
	for (const Field &field : d.fields) {
		const QJsonValue value = answer.value(QLatin1String(field.answer));
		if (value.isString())
			record.insert(QLatin1String(field.record), value.toString());
		else if (value.isDouble())
			record.insert(QLatin1String(field.record), value.toVariant());
	}
	record.insert(QStringLiteral("createTime"), QDateTime::currentDateTime());
	record.insert(QStringLiteral("channel_name"), QString::fromUtf8(d.service));
	return true;
}

void finish_with_token(const Dialect &d, const std::shared_ptr<Attempt> &attempt, const QString &token,
		       const QString &code, const QString &redirect, const QString &verifier, const QString &store,
		       QWidget *parent)
{
	const QString service = QString::fromUtf8(d.service);
	// The service's own address: the studio's default headers stay at home.
	vto::http::Request request(vto::http::Request::ExcludeDefaultHeaders);
	request.url(QUrl(setting(d, "token_url", d.tokenUrl)))
		.timeout(k_request_timeout_ms)
		.maxBodyBytes(k_max_reply_bytes)
		.workInMainThread();
	if (d.grant == Grant::Implicit) {
		request.rawHeader("Authorization", QByteArray(d.tokenAuthScheme) + ' ' + token.toUtf8());
	} else {
		QVariantMap form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
				 {QStringLiteral("code"), code},
				 {QStringLiteral("redirect_uri"), redirect},
				 {QStringLiteral("client_id"), setting(d, "client_id")}};
		if (!verifier.isEmpty())
			form.insert(QStringLiteral("code_verifier"), verifier);
		request.method(vto::http::Request::Post).form(form);
	}
	const QPointer<QWidget> parentRef(parent);
	request.result([&d, attempt, token, service, store, parentRef](const vto::http::Reply &reply) {
		const int status = reply.statusCode();
		const QJsonObject answer = reply.object().value_or(QJsonObject());
		QHash<QString, QVariant> record;
		if (reply.isSuccess() && status == 200 && record_from_answer(d, answer, token, record)) {
			record.insert(QLatin1String(k_cookie_store_key), store);
			log_line(d, "signed in");
			attempt->answer(true, record);
			return;
		}
		vto_warn(false, k_module, __FILE__, __LINE__, 3, "%s sign-in: the token address answered %d (%s)",
			 d.service, status, reply.errorString().toUtf8().constData());
		const QString why = status > 0 ? text("Channels.SignIn.TokenFailed").arg(service).arg(status)
					       : text("Channels.SignIn.Unreachable").arg(service);
		tell_user(parentRef.data(), why);
		attempt->answer(false, {});
	});
	vto::http::request(request);
}

} // namespace

bool isSafeForSecrets(const QString &service, const QUrl &url, QWidget *parent)
{
	if (vto_is_safe_for_secrets(url))
		return true;
	const QString where =
		url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
	vto_warn(false, k_module, __FILE__, __LINE__, 1,
		 "%s sign-in refused: %s is neither https nor this computer, no secret sent",
		 service.toUtf8().constData(), where.toUtf8().constData());
	tell_user(parent, text("Channels.SignIn.UnsafeAddress").arg(service, where.isEmpty() ? url.toString() : where));
	return false;
}

QStringList services()
{
	QStringList names;
	for (const Dialect &d : dialects())
		names << QString::fromUtf8(d.service);
	return names + loopback::services();
}

bool isKnown(const QString &service)
{
	return dialect_of(service) != nullptr || loopback::handles(service);
}

QString settingsGroup(const QString &service)
{
	if (loopback::handles(service))
		return loopback::settingsGroup(service);
	const Dialect *d = dialect_of(service);
	return d ? QString::fromUtf8(d->group) : QString();
}

QStringList missingSettings(const QString &service)
{
	if (loopback::handles(service))
		return loopback::missingSettings(service);
	const Dialect *d = dialect_of(service);
	if (!d)
		return {};
	if (d->grant == Grant::WebLogin)
		return web::missingSettings(service);
	const auto named = [d](const QString &key) {
		const int slash = key.indexOf(QLatin1Char('/'));
		return slash < 0 ? QStringLiteral("[%1] %2").arg(QLatin1String(d->group), key)
				 : QStringLiteral("[%1] %2").arg(key.left(slash), key.mid(slash + 1));
	};
	QStringList missing;
	if (d->neededKey) {
		const QString key = QLatin1String(d->neededKey);
		QString value = key.contains(QLatin1Char('/')) ? vto::settings::value(key).trimmed()
							       : setting(*d, d->neededKey);
		// The studio's API address is a template of the back end's own base.
		if (key == QLatin1String(vto::settings::k_backend_api_base) && value.contains(QLatin1String("%1")))
			value = vto_get_gpop_connection().apiBase.trimmed().isEmpty() ? QString() : value;
		const bool set = !value.isEmpty();
		if (!set)
			missing << named(key);
		return missing;
	}
	if (setting(*d, "client_id").isEmpty())
		missing << named(QStringLiteral("client_id"));
	if (setting(*d, "authorize_url", d->authorizeUrl).isEmpty())
		missing << named(QStringLiteral("authorize_url"));
	const bool redirectNeeded = d->byPlugin ? d->needsRedirect : true;
	if (redirectNeeded && setting(*d, "redirect_url", d->byPlugin ? "" : d->redirectUrl).isEmpty())
		missing << named(QStringLiteral("redirect_url"));
	return missing;
}

bool isConfigured(const QString &service)
{
	return isKnown(service) && missingSettings(service).isEmpty();
}

QString missingText(const QString &service, const QString &display)
{
	if (!isKnown(service))
		return {};
	const QStringList missing = missingSettings(service);
	if (!missing.isEmpty())
		return text("Channels.SignIn.MissingSettings").arg(display, missing.join(QStringLiteral(", ")));
	// Configured, but the module that signs in never registered.
	const Dialect *d = dialect_of(service);
	if (d && d->module && !vto_get_login_info(service))
		return text("Channels.SignIn.ModuleNotLoaded").arg(display, QLatin1String(d->module));
	return {};
}

void run(const VTOLoginInfo::LoginCallback &callback, const QString &service, QWidget *parent)
{
	if (loopback::handles(service)) {
		loopback::run(callback, service, parent);
		return;
	}
	auto attempt = std::make_shared<Attempt>();
	attempt->callback = callback;
	const Dialect *found = dialect_of(service);
	if (found && found->grant == Grant::WebLogin) {
		web::run(callback, service, parent);
		return;
	}
	if (!found || found->byPlugin || !isConfigured(service)) {
		const QByteArray name = service.toUtf8();
		// A plug-in's service reaches here only when its module registered nothing.
		QString why = missingText(service, service);
		if (why.isEmpty())
			why = text("Channels.SignIn.NeedsRegistration").arg(service);
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "sign-in asked for \"%s\", which cannot run: %s",
			 name.constData(),
			 found && found->byPlugin && isConfigured(service) ? "its module registered no sign-in"
									   : "it has no app registration");
		tell_user(parent, why);
		attempt->answer(false, {});
		return;
	}
	const Dialect &d = *found;
	// The token travels to the token address: refused before anything opens.
	if (!isSafeForSecrets(service, QUrl(setting(d, "token_url", d.tokenUrl)), parent)) {
		attempt->answer(false, {});
		return;
	}
	const QString redirect = setting(d, "redirect_url", d.redirectUrl);
	const QString state = vto_oauth_random_state();
	const QString verifier = d.pkce ? random_verifier() : QString();

	QUrl url(setting(d, "authorize_url", d.authorizeUrl));
	QUrlQuery query(url);
	query.addQueryItem(QStringLiteral("client_id"), setting(d, "client_id"));
	query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
	query.addQueryItem(QStringLiteral("response_type"),
			   d.grant == Grant::Implicit ? QStringLiteral("token") : QStringLiteral("code"));
	query.addQueryItem(QStringLiteral("scope"), setting(d, "scopes", d.scopes));
	query.addQueryItem(QStringLiteral("state"), state);
	if (d.pkce) {
		query.addQueryItem(QStringLiteral("code_challenge"), challenge_of(verifier));
		query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
	}
	for (const auto &[key, value] : QUrlQuery(QString::fromUtf8(d.extraQuery)).queryItems())
		query.addQueryItem(key, value);
	url.setQuery(query);
	log_line(d, "opening the authorize page");

	// What the redirect brought: the checker runs inside the browser's loop.
	struct Seen {
		QString token, code, error, description;
		bool forged = false;
		bool reached = false;
	};
	auto seen = std::make_shared<Seen>();
	const QUrl expected(redirect);
	const vto_result_checker check = [&d, expected, state, seen](QHash<QString, QVariant> &, const QString &address,
								     const QMap<QString, QString> &) {
		const QUrl at(address);
		if (!vto_is_oauth_redirect(at, expected))
			return VTOResultCheckingContinue;
		// The implicit grant answers in the fragment, errors and codes in the query.
		QUrlQuery items(at.query(QUrl::FullyEncoded));
		for (const auto &[key, value] : QUrlQuery(at.fragment(QUrl::FullyEncoded)).queryItems())
			items.addQueryItem(key, value);
		if (items.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state) {
			log_line(d, "refused a redirect without this sign-in's state");
			seen->forged = true;
			return VTOResultCheckingReject;
		}
		seen->reached = true;
		seen->error = items.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
		seen->description = items.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
		seen->token = items.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
		seen->code = items.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
		const bool got = d.grant == Grant::Implicit ? !seen->token.isEmpty() : !seen->code.isEmpty();
		return seen->error.isEmpty() && got ? VTOResultCheckingAccept : VTOResultCheckingReject;
	};
	// A store of this channel's own: the service's other channels keep theirs.
	const QString store = service + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
	del_pannel_cookies(store);
	QHash<QString, QVariant> unused;
	const bool reached = vto_browser_view(unused, url, {}, store, check, parent, false);
	if (!reached) {
		QString why;
		if (seen->forged)
			why = text("Channels.SignIn.WrongState").arg(service);
		else if (seen->error == QLatin1String("access_denied"))
			why = text("Channels.SignIn.Denied").arg(service);
		else if (!seen->error.isEmpty())
			why = text("Channels.SignIn.Refused")
				      .arg(service, seen->description.isEmpty() ? seen->error : seen->description);
		else if (seen->reached)
			why = text("Channels.SignIn.NoToken").arg(service);
		else
			why = text("Channels.SignIn.Closed").arg(service);
		if (!seen->error.isEmpty() || seen->forged) {
			const QByteArray error = seen->forged ? QByteArray("a wrong state") : seen->error.toUtf8();
			vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in ended without a channel: %s",
				 d.service, error.constData());
		} else {
			log_line(d, "the sign-in window was closed");
		}
		if (!why.isEmpty())
			tell_user(parent, why);
		attempt->answer(false, {});
		return;
	}
	finish_with_token(d, attempt, seen->token, seen->code, redirect, verifier, store, parent);
}

} // namespace vto::signin
