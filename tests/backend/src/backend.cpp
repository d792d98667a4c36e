/*
 * Serves a local HTTP back end on a free loopback port and records what it was asked. start()
 * gives the server one catch-all handler, Impl::answer, which records a request, checks its URL
 * signature and then answers a few fixed paths. The record and the /appInit data are shared by
 * that handler and the public methods, so both are read and written under the mutex. The port is
 * known only after start(), so baseUrl() and writeServiceSettings() are of use from then until
 * stop().
 */
#include "velto-backend/backend.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

namespace vto::backend {

namespace {

constexpr int k_signed_prefix = 255;

QString method_name(QHttpServerRequest::Method method)
{
	// Qt's enumerator names are mixed case, so "Get" becomes "GET", the form answer() compares
	// with. A value without a name gives a null key.
	const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
	return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

QJsonObject ok_answer()
{
	return QJsonObject{{"code", 0}, {"message", "ok"}};
}

} // namespace

QByteArray testGatewayKey()
{
	return QByteArrayLiteral("velto-local-test-gateway-key");
}

bool signatureValid(const QByteArray &urlText, const QByteArray &key)
{
	// The signature is always the last two parameters.
	qsizetype at = urlText.lastIndexOf("msgpad=");
	if (at <= 0 || (urlText[at - 1] != '?' && urlText[at - 1] != '&'))
		return false;
	const QByteArray unsignedUrl = urlText.left(at - 1);
	const QByteArray rest = urlText.mid(at + 7);
	const qsizetype amp = rest.indexOf("&md=");
	if (amp <= 0)
		return false;
	const QByteArray msgpad = rest.left(amp);
	const QByteArray md = QByteArray::fromPercentEncoding(rest.mid(amp + 4));
	bool number = false;
	msgpad.toULongLong(&number);
	if (!number || md.isEmpty())
		return false;

	// The URL is cut to 255 bytes before msgpad is appended, so msgpad is covered however long the
	// URL is. A signer must cut at the same place.
	const QByteArray message = unsignedUrl.left(k_signed_prefix) + msgpad;
	const QByteArray expected = QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toBase64();
	return md == expected;
}

struct Backend::Impl {
	QByteArray key;
	std::unique_ptr<QHttpServer> server;
	int port = 0;
	mutable QMutex mutex;
	QList<ReceivedRequest> received;
	QJsonObject appInit{{"countryCode", "KR"},
			    {"globalConfig", QJsonObject{{"connection", "local"}}},
			    {"ingests", QJsonArray{}},
			    {"update", QJsonObject{}}};

	void answer(const QHttpServerRequest &request, QHttpServerResponder &&responder)
	{
		ReceivedRequest r;
		r.method = method_name(request.method());
		r.path = request.url().path();
		r.query = QUrlQuery(request.url());
		r.url = request.url().toEncoded();
		for (const auto &[name, value] : request.headers()) {
			const QString lower = QString::fromLatin1(name).toLower();
			auto it = r.headers.find(lower);
			// A repeated header is joined with a comma, so two values "1" and "2" are kept as "1,
			// 2".
			if (it == r.headers.end())
				r.headers.insert(lower, value);
			else
				*it += ", " + value;
		}
		r.body = request.body();
		r.json = QJsonDocument::fromJson(r.body).object();
		r.signatureOk = signatureValid(r.url, key);

		QJsonObject reply;
		{
			QMutexLocker lock(&mutex);
			// Recorded before the signature is judged, so requests() also shows refused requests,
			// with signatureOk false.
			received.append(r);
			reply = appInit;
		}

		if (!r.signatureOk) {
			responder.write(QJsonDocument(QJsonObject{{"code", 401}, {"message", "bad signature"}}),
					QHttpServerResponder::StatusCode::Unauthorized);
			return;
		}
		if (r.path == QLatin1String("/appInit") && r.method == QLatin1String("GET"))
			responder.write(QJsonDocument(reply));
		else if ((r.path == QLatin1String("/veltopc/runapp") || r.path == QLatin1String("/veltopc/runtime") ||
			  r.path == QLatin1String("/veltopc/action")) &&
			 r.method == QLatin1String("POST"))
			responder.write(QJsonDocument(ok_answer()));
		else
			responder.write(QHttpServerResponder::StatusCode::NotFound);
	}
};

Backend::Backend(const QByteArray &key) : d(std::make_unique<Impl>())
{
	d->key = key;
}

Backend::~Backend()
{
	// Ends the server while Impl's mutex and record still live. Left to Impl, they would be
	// destroyed first, being declared after the server.
	stop();
}

int Backend::start()
{
	if (d->server)
		return d->port;
	auto server = std::make_unique<QHttpServer>();
	server->setMissingHandler(
		[impl = d.get()](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
			impl->answer(request, std::move(responder));
		});
	// Port 0 lets the system choose a free port, so several back ends can run at once.
	const int port = server->listen(QHostAddress::LocalHost, 0);
	if (port <= 0)
		return 0;
	d->server = std::move(server);
	d->port = port;
	return port;
}

void Backend::stop()
{
	d->server.reset();
	d->port = 0;
}

QString Backend::baseUrl() const
{
	return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void Backend::setAppInitData(const QJsonObject &data)
{
	QMutexLocker lock(&d->mutex);
	d->appInit = data;
}

QList<ReceivedRequest> Backend::requests() const
{
	QMutexLocker lock(&d->mutex);
	return d->received;
}

QList<ReceivedRequest> Backend::requestsTo(const QString &path) const
{
	QList<ReceivedRequest> matching;
	// Works on a copy, so the lock is not held during the search.
	for (const ReceivedRequest &r : requests()) {
		if (r.path == path)
			matching.append(r);
	}
	return matching;
}

bool Backend::writeServiceSettings(const QString &path) const
{
	if (!QDir().mkpath(QFileInfo(path).absolutePath()))
		return false;
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	// The key is a secret, even a test one: owner only.
	file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
	const QByteArray text = "[backend]\nbase_url=" + baseUrl().toUtf8() + "\ngateway_key=" + d->key + "\n";
	// QSaveFile puts the new file in place only at commit(), so a failed write leaves an earlier
	// file as it was.
	return file.write(text) == text.size() && file.commit();
}

} // namespace vto::backend
