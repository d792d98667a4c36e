#include "host-api/channel-signin-loopback.h"

#include "host-api/channel-signin.h"
#include "host-api/host-api.h"
#include "host-api/login-view.h"
#include "host-api/settings.h"

#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace vto::signin::loopback {

namespace {

constexpr const char *k_module = "host-api/signin";
// Applies while no time-out above zero has been set.
constexpr std::chrono::milliseconds k_default_timeout = std::chrono::minutes(5);
// A browser's redirect is one short GET; anything longer is not one.
constexpr qsizetype k_max_request_bytes = 8192;
constexpr int k_idle_socket_ms = 5000;
// Limits the token request and the profile request separately.
constexpr int k_request_timeout_ms = 15000;

using ProfileReader = bool (*)(const QJsonObject &answer, QHash<QString, QVariant> &record);

// One row per service. The addresses and client values are functions, so they are read at each use
// and not once when the table is built.
struct Service {
	const char *service;
	// Prefix of the service's settings: "youtube" with "scopes" gives the key "youtube/scopes".
	const char *group;
	// This and scopes are defaults; a non-empty setting "authorize_url" or "scopes" replaces them.
	const char *authorizeUrl;
	const char *scopes;
	// Added to the authorize address as they stand.
	const char *extraQuery;
	// The platform's token renewal reads the same client and address.
	QString (*tokenUrl)();
	QString (*clientId)();
	QByteArray (*clientSecret)();
	QString (*profileUrl)();
	ProfileReader readProfile;
};

// Follows the keys down nested objects. A missing or non-object step turns into an empty object,
// so a broken path gives an empty string: {"snippet", "title"} on {"snippet": {}} returns "".
QString json_text(const QJsonObject &object, std::initializer_list<const char *> path)
{
	QJsonValue value = object;
	for (const char *key : path)
		value = value.toObject().value(QLatin1String(key));
	return value.toString();
}

// The channel of "channels?part=snippet&mine=true"; false when the account has none.
bool read_youtube_profile(const QJsonObject &answer, QHash<QString, QVariant> &record)
{
	// An empty or absent "items" yields an empty object here, and so an empty id below.
	const QJsonObject channel = answer.value(QLatin1String("items")).toArray().first().toObject();
	const QString id = channel.value(QLatin1String("id")).toString();
	if (id.isEmpty())
		return false;
	QString picture;
	// Tries the sizes in this order and keeps the first address found; the picture stays empty
	// when none has one.
	for (const char *size : {"high", "medium", "default"}) {
		picture = json_text(channel, {"snippet", "thumbnails", size, "url"});
		if (!picture.isEmpty())
			break;
	}
	record.insert(QStringLiteral("subChannelId"), id);
	record.insert(QStringLiteral("nickName"), json_text(channel, {"snippet", "title"}));
	record.insert(QStringLiteral("profileThumbnailUrl"), picture);
	record.insert(QStringLiteral("shareUrl"), vto::settings::youtubeDashboardBaseUrl() + "/channel/" + id);
	return true;
}

// Built on first use and constant afterwards, so the pointers from service_of and the reference in
// a Flow stay valid while it runs.
const std::vector<Service> &table()
{
	static const std::vector<Service> services = {
		{"YouTube", "youtube", "https://accounts.google.com/o/oauth2/v2/auth",
		 "https://www.googleapis.com/auth/youtube",
		 // A refresh token, and the account picker for a second channel.
		 "access_type=offline&prompt=select_account%20consent", vto::settings::youtubeTokenUrl,
		 vto::settings::youtubeClientId, vto::settings::youtubeClientSecret,
		 [] { return vto::settings::youtubeApiHost() + QStringLiteral("/channels?part=snippet&mine=true"); },
		 read_youtube_profile},
	};
	return services;
}

// The match is exact and case-sensitive: "youtube" is the settings group, not the service name,
// and gives null.
const Service *service_of(const QString &name)
{
	for (const Service &s : table())
		if (name == QLatin1String(s.service))
			return &s;
	return nullptr;
}

// A value of nothing but spaces counts as unset and gives way to the fallback.
QString setting(const Service &s, const char *key, const char *fallback = "")
{
	const QString value =
		vto::settings::value(QLatin1String(s.group) + QLatin1Char('/') + QLatin1String(key)).trimmed();
	return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

QString text(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

// Guards g_browser and g_timeout.
QMutex g_mutex;
Browser g_browser;
// Zero or less selects k_default_timeout.
std::chrono::milliseconds g_timeout{0};

// The hook is copied and then called unlocked, because it may itself call setBrowser or
// setAnswerTimeout. Without a hook the desktop's default browser is used.
bool open_in_browser(const QUrl &url)
{
	Browser browser;
	{
		QMutexLocker lock(&g_mutex);
		browser = g_browser;
	}
	return browser ? browser(url) : QDesktopServices::openUrl(url);
}

// RFC 7636: 32 bytes of the system's CSPRNG, base64url.
QByteArray random_verifier()
{
	QByteArray raw(32, Qt::Uninitialized);
	// Fills eight 32-bit words, 32 / 4, which make 43 characters of unpadded base64url, the
	// shortest verifier the RFC allows.
	QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
	return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The S256 challenge hashes the verifier's text as sent, not the 32 raw bytes behind it. The
// padding must go, since the service compares it with its own unpadded result.
QByteArray challenge_of(const QByteArray &verifier)
{
	return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
		.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Whole values encoded: "+" in a form body would arrive as a space.
QByteArray form_of(const QList<std::pair<const char *, QString>> &fields)
{
	QByteArray body;
	for (const auto &[key, value] : fields) {
		if (!body.isEmpty())
			body += '&';
		body += QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
	}
	return body;
}

QByteArray page(const QString &title, const QString &message)
{
	// Both texts are escaped before they enter the markup, and the two-argument arg() fills %1 and
	// %2 in one pass, so a "%2" inside the title is not replaced.
	const QString html =
		QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>VeltoCast</title>"
			       "<meta name=\"viewport\" content=\"width=device-width\">"
			       "<style>body{font-family:sans-serif;background:#1b1c20;color:#f2f2f2;margin:0;"
			       "display:flex;align-items:center;justify-content:center;min-height:100vh}"
			       "main{max-width:32em;padding:2em;text-align:center}h1{font-size:1.4em}"
			       "p{color:#c8c8cc;line-height:1.5}</style></head>"
			       "<body><main><h1>%1</h1><p>%2</p></main></body></html>")
			.arg(title.toHtmlEscaped(), message.toHtmlEscaped());
	return html.toUtf8();
}

QByteArray http_answer(int status, const QByteArray &body)
{
	// Any status other than 200 and 404 is sent with the reason "Bad Request".
	const char *reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
	return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
	       "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
	       "Referrer-Policy: no-referrer\r\nConnection: close\r\nContent-Length: " +
	       QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One sign-in: it ends once, by an answer, a Cancel or the time-out.
class Flow : public QObject {
public:
	// The application owns the flow, not the parent window, so the sign-in can still finish and
	// report after that window is gone.
	Flow(const Service &service, VTOLoginInfo::LoginCallback callback, QWidget *parent)
		: QObject(QCoreApplication::instance()), m_service(service), m_name(QString::fromUtf8(service.service)),
		  m_callback(std::move(callback)), m_parent(parent)
	{
	}

	// The dialog is a child of the parent window, or of nothing, so it does not go with the flow
	// by itself.
	~Flow() override
	{
		if (m_dialog)
			m_dialog->deleteLater();
	}

	void start()
	{
		m_server = new QTcpServer(this);
		// Only this machine may answer; the port is the system's choice.
		if (!m_server->listen(QHostAddress::LocalHost, 0)) {
			log("could not listen on 127.0.0.1");
			finish(false, text("Channels.SignIn.Browser.NoListener").arg(m_name));
			return;
		}
		connect(m_server, &QTcpServer::newConnection, this, &Flow::onConnection);
		m_redirect = QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
		m_state = vto_oauth_random_state();
		m_verifier = random_verifier();

		QUrl url(setting(m_service, "authorize_url", m_service.authorizeUrl));
		// Starts from the address's own query, so parameters in a configured authorize_url are
		// kept.
		QUrlQuery query(url);
		const auto add = [&query](const QString &key, const QString &value) {
			query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
		};
		add(QStringLiteral("response_type"), QStringLiteral("code"));
		add(QStringLiteral("client_id"), m_service.clientId());
		add(QStringLiteral("redirect_uri"), m_redirect);
		add(QStringLiteral("scope"), setting(m_service, "scopes", m_service.scopes));
		add(QStringLiteral("state"), m_state);
		add(QStringLiteral("code_challenge"), QString::fromLatin1(challenge_of(m_verifier)));
		add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
		// These items are already encoded and are copied in that form; through add, the "%20" in
		// the prompt value would become "%2520".
		for (const auto &[key, value] :
		     QUrlQuery(QString::fromUtf8(m_service.extraQuery)).queryItems(QUrl::FullyEncoded))
			query.addQueryItem(key, value);
		url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);

		// The listener, the dialog and the timer are all in place before the browser opens, so a
		// quick answer or a failed launch finds them ready.
		showWaiting();
		m_timer.setSingleShot(true);
		connect(&m_timer, &QTimer::timeout, this, [this] {
			log("no answer came from the browser in time");
			// If an answer with a wrong state came in meanwhile, that is the reason given, rather
			// than the time-out.
			finish(false, m_forged ? wrongState() : text("Channels.SignIn.Browser.TimedOut").arg(m_name));
		});
		m_timer.start(answerTimeout());
		const QByteArray port = QByteArray::number(m_server->serverPort());
		vto_info(false, k_module, __FILE__, __LINE__, 2,
			 "%s sign-in: the browser opens its authorize page; the answer is awaited on 127.0.0.1:%s",
			 m_service.service, port.constData());
		if (!open_in_browser(url)) {
			log("no browser took the authorize page");
			finish(false, text("Channels.SignIn.Browser.NoBrowser").arg(m_name));
		}
	}

private:
	void log(const char *what) const
	{
		vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in: %s", m_service.service, what);
	}

	QString wrongState() const { return text("Channels.SignIn.WrongState").arg(m_name); }

	void showWaiting()
	{
		auto *dialog = new QDialog(m_parent);
		dialog->setObjectName(QLatin1String(k_waiting_dialog_name));
		dialog->setWindowTitle(text("Channels.SignIn.Browser.Title").arg(m_name));
		auto *layout = new QVBoxLayout(dialog);
		m_label = new QLabel(text("Channels.SignIn.Browser.Waiting").arg(m_name), dialog);
		m_label->setObjectName(QStringLiteral("waitingText"));
		m_label->setWordWrap(true);
		layout->addWidget(m_label);
		auto *buttons = new QDialogButtonBox(dialog);
		QPushButton *cancel = buttons->addButton(text("Cancel"), QDialogButtonBox::RejectRole);
		cancel->setObjectName(QStringLiteral("cancelButton"));
		layout->addWidget(buttons);
		connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
		// The window's close button is a Cancel too.
		connect(dialog, &QDialog::rejected, this, [this] {
			if (m_done)
				return;
			log("cancelled in the studio");
			// A plain Cancel passes no text, so the callback reports failure without an alert.
			finish(false, m_forged ? wrongState() : QString());
		});
		m_dialog = dialog;
		dialog->resize(420, dialog->sizeHint().height());
		// Returns at once; the sign-in goes on in the event loop while the dialog is shown.
		dialog->open();
	}

	void onConnection()
	{
		// One signal may stand for several waiting connections, so the queue is emptied.
		while (QTcpSocket *socket = m_server->nextPendingConnection()) {
			connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
			// Each socket's bytes live and die with its own handler: a
			// socket that closes mid-request leaves nothing for the next.
			auto buffer = std::make_shared<QByteArray>();
			connect(socket, &QTcpSocket::readyRead, this,
				[this, socket, buffer] { readRequest(socket, *buffer); });
			// Counted from the connection, not from the last byte received: a socket still there
			// after five seconds is dropped. With the socket as context, the timer ends when the
			// socket is deleted.
			QTimer::singleShot(k_idle_socket_ms, socket, [socket] { socket->abort(); });
		}
	}

	static void respond(QTcpSocket *socket, int status, const QByteArray &body)
	{
		// Bytes that arrive after the answer must not start a second reading of the same request.
		socket->disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
		// The page outlives the sign-in that ends with it; it goes once written.
		socket->setParent(QCoreApplication::instance());
		socket->write(http_answer(status, body));
		socket->disconnectFromHost();
	}

	// Runs for each arriving piece and collects until the blank line that ends the headers; until
	// then it returns and waits for more.
	void readRequest(QTcpSocket *socket, QByteArray &buffer)
	{
		buffer += socket->readAll();
		if (buffer.size() > k_max_request_bytes) {
			socket->abort();
			return;
		}
		if (!buffer.contains("\r\n\r\n"))
			return;
		// "GET /?code=a&state=b HTTP/1.1" splits into three parts, and the middle one gives the
		// path "/" and the query.
		const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
		const QUrl target(QStringLiteral("http://127.0.0.1") +
				  (line.size() == 3 ? QString::fromLatin1(line[1]) : QString()));
		// A browser's own extra requests, such as /favicon.ico, get a 404 and leave the sign-in
		// waiting.
		if (line.size() != 3 || line[0] != "GET" || target.path() != QLatin1String("/") || m_done) {
			respond(socket, 404, page(text("Channels.SignIn.Page.Unknown.Title"), QString()));
			return;
		}
		const QUrlQuery query(target);
		const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
		if (state != m_state) {
			// Another page or program may knock: only this sign-in's answer ends it.
			log("refused an answer without this sign-in's state");
			// Remembered only to explain a later Cancel or time-out; the sign-in stays open for
			// the right answer.
			m_forged = true;
			if (m_label)
				m_label->setText(text("Channels.SignIn.Browser.Refused").arg(m_name));
			respond(socket, 400,
				page(text("Channels.SignIn.Page.Failed.Title"),
				     text("Channels.SignIn.Page.WrongState")));
			return;
		}
		// Ends the listening only: this socket stays connected and still receives its page below.
		m_server->close();
		const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
		const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
		// An answer with neither an error nor a code counts as a failure too.
		if (!error.isEmpty() || code.isEmpty()) {
			const bool denied = error == QLatin1String("access_denied");
			const QString description =
				query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
			respond(socket, 200,
				page(text("Channels.SignIn.Page.Failed.Title"),
				     denied ? text("Channels.SignIn.Page.Denied").arg(m_name)
					    : text("Channels.SignIn.Page.Refused").arg(m_name)));
			// The service's error text is cut to 64 characters for the log.
			const QByteArray said = error.isEmpty() ? QByteArray("no code") : error.left(64).toUtf8();
			vto_info(false, k_module, __FILE__, __LINE__, 2, "%s sign-in ended without a channel: %s",
				 m_service.service, said.constData());
			if (denied)
				finish(false, text("Channels.SignIn.Denied").arg(m_name));
			else if (error.isEmpty())
				finish(false, text("Channels.SignIn.NoToken").arg(m_name));
			else
				finish(false, text("Channels.SignIn.Refused")
						      .arg(m_name, description.isEmpty() ? error : description));
			return;
		}
		respond(socket, 200,
			page(text("Channels.SignIn.Page.Done.Title").arg(m_name),
			     text("Channels.SignIn.Page.Done").arg(m_name)));
		if (m_label)
			m_label->setText(text("Channels.SignIn.Browser.Finishing").arg(m_name));
		exchange(code);
	}

	// A request to the service: its own address, no studio headers, a
	// bounded reply, answered here unless this sign-in is gone.
	vto::http::Request serviceRequest(const QUrl &url)
	{
		vto::http::Request request(vto::http::Request::ExcludeDefaultHeaders);
		request.url(url).timeout(k_request_timeout_ms).maxBodyBytes(k_max_reply_bytes).receiver(this);
		return request;
	}

	void send(const vto::http::Request &request)
	{
		// Kept so that finish can abort whichever request is under way.
		m_request = request;
		vto::http::request(request);
	}

	void exchange(const QString &code)
	{
		// redirect_uri must equal the one sent to the authorize page, and code_verifier must hash
		// to the challenge sent there; otherwise the service rejects the code.
		QVariantMap fields = {
			{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
			{QStringLiteral("code"), code},
			{QStringLiteral("redirect_uri"), m_redirect},
			{QStringLiteral("client_id"), m_service.clientId()},
			{QStringLiteral("code_verifier"), QString::fromLatin1(m_verifier)},
		};
		// Google's installed-app clients have a secret too; it goes nowhere else.
		const QByteArray secret = m_service.clientSecret();
		if (!secret.isEmpty())
			fields.insert(QStringLiteral("client_secret"), QString::fromUtf8(secret));
		const QUrl url(m_service.tokenUrl());
		if (!isSafeForSecrets(m_name, url, m_parent.data())) {
			// No text is passed, so finish adds no alert of its own.
			finish(false, QString());
			return;
		}
		vto::http::Request request = serviceRequest(url);
		request.method(vto::http::Request::Post).form(fields).result([this](const vto::http::Reply &reply) {
			// The sign-in may have been cancelled or timed out while the request was under way.
			if (m_done)
				return;
			// A body that is no JSON object becomes an empty one, so the missing access token
			// below makes it a failure.
			const QJsonObject answer = reply.object().value_or(QJsonObject());
			const QString access = answer.value(QLatin1String("access_token")).toString();
			if (!succeeded(reply) || access.isEmpty()) {
				failed("the token address", reply);
				return;
			}
			m_record.insert(QStringLiteral("access_token"), access);
			const QString refresh = answer.value(QLatin1String("refresh_token")).toString();
			if (!refresh.isEmpty())
				m_record.insert(QStringLiteral("refresh_token"), refresh);
			const QString type = answer.value(QLatin1String("token_type")).toString();
			// The profile request builds its header from this value, so it needs a default when
			// the service names no type.
			m_record.insert(QStringLiteral("token_type"), type.isEmpty() ? QStringLiteral("Bearer") : type);
			// The expiry is its start and its lifetime, as the platform's renewal keeps it.
			m_record.insert(QStringLiteral("createTime"), QDateTime::currentDateTime());
			if (answer.contains(QLatin1String("expires_in")))
				m_record.insert(QStringLiteral("expires_in"),
						answer.value(QLatin1String("expires_in")).toInt());
			profile();
		});
		send(request);
	}

	void profile()
	{
		// The tokens are held only in m_record until the profile is read; if that fails, the
		// caller gets none of them.
		const QUrl url(m_service.profileUrl());
		if (!isSafeForSecrets(m_name, url, m_parent.data())) {
			finish(false, QString());
			return;
		}
		vto::http::Request request = serviceRequest(url);
		// Gives "Bearer abc" for type "Bearer" and token "abc".
		request.rawHeader("Authorization", (m_record.value(QStringLiteral("token_type")).toString() + ' ' +
						    m_record.value(QStringLiteral("access_token")).toString())
							   .toUtf8());
		request.result([this](const vto::http::Reply &reply) {
			if (m_done)
				return;
			if (!succeeded(reply)) {
				failed("the profile address", reply);
				return;
			}
			const QJsonObject answer = reply.object().value_or(QJsonObject());
			// Adds the channel's fields to the tokens already in m_record.
			if (!m_service.readProfile(answer, m_record)) {
				log("the account has no channel");
				finish(false, text("Channels.SignIn.NoChannel").arg(m_name));
				return;
			}
			m_record.insert(QStringLiteral("channel_name"), m_name);
			log("signed in");
			finish(true, QString());
		});
		send(request);
	}

	static bool succeeded(const vto::http::Reply &reply) { return reply.isSuccess() && reply.statusCode() == 200; }

	void failed(const char *where, const vto::http::Reply &reply)
	{
		const int status = reply.statusCode();
		const QByteArray error = reply.errorString().toUtf8();
		vto_warn(false, k_module, __FILE__, __LINE__, 3, "%s sign-in: %s answered %d (%s)", m_service.service,
			 where, status, error.constData());
		// A status of zero or less means no HTTP answer came, so the text speaks of an unreachable
		// service instead of quoting a number.
		finish(false, status > 0 ? text("Channels.SignIn.TokenFailed").arg(m_name).arg(status)
					 : text("Channels.SignIn.Unreachable").arg(m_name));
	}

	// Ends the sign-in: the alert, if any, then the callback, each once and
	// after this turn of the event loop (a socket's or a reply's signal may
	// be on the stack).
	void finish(bool ok, const QString &why)
	{
		if (m_done)
			return;
		// Must come before the dialog is closed, whose rejected signal would otherwise finish the
		// sign-in a second time.
		m_done = true;
		m_timer.stop();
		if (m_server)
			m_server->close();
		m_request.abort();
		if (m_dialog)
			m_dialog->close();
		// A failed sign-in hands over an empty record, even when tokens had already arrived.
		QHash<QString, QVariant> record = ok ? m_record : QHash<QString, QVariant>();
		// Queued on the application and given copies of all it needs, because the flow itself may
		// be deleted before the lambda ends.
		QMetaObject::invokeMethod(
			QCoreApplication::instance(),
			[callback = m_callback, ok, record, why, parent = m_parent] {
				if (!why.isEmpty())
					vto_alert_error_message(parent.data(), text("Alert.Title"), why,
								QDialogButtonBox::Ok, QDialogButtonBox::Ok);
				if (callback)
					callback(ok, record);
			},
			Qt::QueuedConnection);
		deleteLater();
	}

	// Refers to a row of the static table, which outlives the flow.
	const Service &m_service;
	const QString m_name;
	VTOLoginInfo::LoginCallback m_callback;
	// Becomes null if the window is destroyed while the browser is open; the alert then has no
	// parent.
	QPointer<QWidget> m_parent;
	QTcpServer *m_server = nullptr;
	QString m_redirect;
	QString m_state;
	QByteArray m_verifier;
	QPointer<QDialog> m_dialog;
	QPointer<QLabel> m_label;
	QTimer m_timer;
	vto::http::Request m_request;
	// Filled in two steps, the tokens by exchange and the channel by profile, and delivered only
	// on success.
	QHash<QString, QVariant> m_record;
	bool m_forged = false;
	bool m_done = false;
};

} // namespace

QStringList services()
{
	QStringList names;
	for (const Service &s : table())
		names << QString::fromUtf8(s.service);
	return names;
}

bool handles(const QString &service)
{
	return service_of(service) != nullptr;
}

QString settingsGroup(const QString &service)
{
	const Service *s = service_of(service);
	return s ? QString::fromUtf8(s->group) : QString();
}

QStringList missingSettings(const QString &service)
{
	const Service *s = service_of(service);
	if (!s)
		return {};
	// Gives names such as "[youtube] client_id".
	const auto named = [s](const char *key) { return QStringLiteral("[%1] %2").arg(QLatin1String(s->group), key); };
	QStringList missing;
	if (s->clientId().isEmpty())
		missing << named("client_id");
	// Missing only when both the setting and the table's default are empty. The client secret is
	// not checked, as exchange leaves out an empty one.
	if (setting(*s, "authorize_url", s->authorizeUrl).isEmpty())
		missing << named("authorize_url");
	if (s->tokenUrl().isEmpty())
		missing << named("token_url");
	return missing;
}

bool isConfigured(const QString &service)
{
	// The first test is needed: missingSettings returns an empty list for an unknown service as
	// well.
	return service_of(service) && missingSettings(service).isEmpty();
}

namespace {

// The caller hears of a refused sign-in after run returns, as of any other.
void fail_later(const VTOLoginInfo::LoginCallback &callback)
{
	QMetaObject::invokeMethod(
		QCoreApplication::instance(),
		[callback] {
			if (callback)
				callback(false, {});
		},
		Qt::QueuedConnection);
}

} // namespace

// Returns before the outcome is known; the callback comes later through the event loop, on refusal
// too. The flow it starts deletes itself when it finishes, so no pointer to it is kept.
void run(const VTOLoginInfo::LoginCallback &callback, const QString &service, QWidget *parent)
{
	const Service *s = service_of(service);
	if (!s || !isConfigured(service)) {
		const QByteArray name = service.toUtf8();
		vto_warn(false, k_module, __FILE__, __LINE__, 1,
			 "sign-in asked for \"%s\", which has no app registration", name.constData());
		const QString why = missingText(service, service);
		vto_alert_error_message(parent, text("Alert.Title"),
					why.isEmpty() ? text("Channels.SignIn.NeedsRegistration").arg(service) : why,
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		fail_later(callback);
		return;
	}
	// The code, the verifier, the client secret and the bearer all leave
	// for these two: refused before the browser opens.
	if (!isSafeForSecrets(service, QUrl(s->tokenUrl()), parent) ||
	    !isSafeForSecrets(service, QUrl(s->profileUrl()), parent)) {
		fail_later(callback);
		return;
	}
	(new Flow(*s, callback, parent))->start();
}

void setBrowser(Browser browser)
{
	QMutexLocker lock(&g_mutex);
	g_browser = std::move(browser);
}

// Affects sign-ins started afterwards; a running one has already set its timer. Zero or a negative
// value restores the default.
void setAnswerTimeout(std::chrono::milliseconds timeout)
{
	QMutexLocker lock(&g_mutex);
	g_timeout = timeout;
}

// With 2000 ms set it returns 2000 ms, with 0 it returns five minutes.
std::chrono::milliseconds answerTimeout()
{
	QMutexLocker lock(&g_mutex);
	return g_timeout.count() > 0 ? g_timeout : k_default_timeout;
}

} // namespace vto::signin::loopback
