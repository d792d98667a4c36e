// Any bytes as one request to the local back end, written as an HTTP head
// ("METHOD target", header lines, a blank line) and a body: the back end
// answers it, with a JSON body, and never reads past what it was given.
#include "fuzz-support.h"

#include "velto-backend/backend.h"
#include "velto-backend/email-accounts.h"
#include "velto-backend/request-reading.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include <cstdint>
#include <cstdlib>

namespace {

// The gateway's signature as the studio appends it, so that inputs reach
// the answers behind it.
QByteArray backend_fuzz_signed(const QByteArray &url)
{
	const QByteArray pad = "1700000000000";
	const QByteArray md = QMessageAuthenticationCode::hash(url.left(255) + pad, vto::backend::testGatewayKey(),
							       QCryptographicHash::Sha1)
				      .toBase64()
				      .toPercentEncoding();
	return url + (url.contains('?') ? "&" : "?") + "msgpad=" + pad + "&md=" + md;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::app();
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
	const qsizetype headEnd = input.indexOf("\n\n");
	const QByteArray body = headEnd < 0 ? QByteArray() : input.mid(headEnd + 2);
	QList<QByteArray> lines = (headEnd < 0 ? input : input.left(headEnd)).split('\n');
	const QByteArray line = lines.takeFirst();
	const qsizetype space = line.indexOf(' ');
	const QByteArray method = space < 0 ? line : line.left(space);
	const QByteArray target = space < 0 ? QByteArray("/") : line.mid(space + 1);
	QList<QPair<QByteArray, QByteArray>> headers;
	for (const QByteArray &header : lines) {
		const qsizetype colon = header.indexOf(':');
		if (colon > 0)
			headers.append({header.left(colon), header.mid(colon + 1).trimmed()});
	}
	QByteArray url = "http://127.0.0.1:1" + target;
	if (!target.contains("msgpad="))
		url = backend_fuzz_signed(url);

	vto::backend::Backend backend;
	backend.setPasswordIterations(1);
	// An account the inputs can log in to.
	backend.accounts().signUp(
		QJsonObject{{"email", "fuzz@example.org"}, {"password", "Fuzz-pass1"}, {"agreement", true}});
	const vto::backend::ScriptedReply reply =
		backend.reply(vto::backend::readRequest(QString::fromLatin1(method), url, headers, body));
	if (reply.status < 200 || reply.status > 599 || reply.silent || reply.delayMs > 0)
		std::abort();
	if (QJsonDocument::fromJson(reply.body).isNull())
		std::abort(); // every answer of its own is JSON
	if (reply.status == 400 && QJsonDocument::fromJson(reply.body).object().value("message").toString().isEmpty())
		std::abort(); // a refusal says why
	return 0;
}
