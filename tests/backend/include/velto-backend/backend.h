#pragma once
// A local stand-in for the studio's back end, for tests and first runs. It
// listens on 127.0.0.1 (a port the system picks), answers the requests the
// studio makes at start-up and its action records, checks the gateway
// signature of each with its key, and records everything it received.
//
// It serves from the event loop of the thread that calls start().

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::backend {

// The gateway key of tests. Not a production key.
QByteArray testGatewayKey();

// Whether a URL as sent carries a valid "msgpad"/"md" signature for key:
// md must be the HMAC-SHA1 (Base64) of the URL before the signature (its
// first 255 characters) followed by msgpad.
bool signatureValid(const QByteArray &urlText, const QByteArray &key);

struct ReceivedRequest {
	QString method;
	QString path;
	QUrlQuery query;
	QByteArray url;                    // as sent, signature included
	QMap<QString, QByteArray> headers; // lower-case names
	QByteArray body;
	QJsonObject json; // the body, when it is a JSON object
	bool signatureOk = false;
};

class Backend {
public:
	explicit Backend(const QByteArray &key = testGatewayKey());
	~Backend();
	Backend(const Backend &) = delete;
	Backend &operator=(const Backend &) = delete;

	// The port, 0 when it cannot listen.
	int start();
	void stop();
	QString baseUrl() const; // "http://127.0.0.1:<port>"

	// What "/appInit" answers.
	void setAppInitData(const QJsonObject &data);

	QList<ReceivedRequest> requests() const;
	QList<ReceivedRequest> requestsTo(const QString &path) const;

	// Writes a service-settings file that points the studio here with this
	// back end's key.
	bool writeServiceSettings(const QString &path) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::backend
