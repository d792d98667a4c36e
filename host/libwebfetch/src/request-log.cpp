#include "request-log.h"
#include "request-data.h"

#include "libwebfetch/webfetch.h"

#include <libjournal/journal.h>

#include <QMetaEnum>

namespace vto::http::detail {

namespace {

constexpr const char *kModule = "libwebfetch";

void write(vto_log_level_t level, const QString &message)
{
	// argument_count 0: a '%' in a URL is text, not a format.
	vto_log(false, level, kModule, __FILE__, __LINE__, 0, message.toUtf8().constData());
}

} // namespace

QString logTextFor(const Request &request, const QNetworkRequest &sent)
{
	const RequestData &d = RequestAccess::data(request);
	if (!d.log)
		return {};
	if (!d.logText.isEmpty())
		return d.logText;
	const QString masked = maskedUrlForLog(sent.url());
	return d.logTextFunction ? d.logTextFunction(masked) : masked;
}

void logSent(const Request &request, const QString &text)
{
	if (!request.isLogged())
		return;
	write(VTO_LOG_INFO, QString::fromLatin1(request.method()) + u' ' + text);
}

void logFinished(const Request &request, const Reply &reply, const QString &text)
{
	if (!request.isLogged())
		return;
	// Error strings are left out: Qt puts the full URL into them.
	// One arg() pass: the text may hold "%20" and the like.
	const QString method = QString::fromLatin1(request.method());
	const QString status = QString::number(reply.statusCode());
	const QString elapsed = QString::number(reply.elapsedMs());
	QString line;
	if (reply.isSuccess()) {
		line = QStringLiteral("%1 %2: %3 in %4 ms, %5 bytes")
			       .arg(method, text, status, elapsed, QString::number(reply.data().size()));
	} else {
		line = QStringLiteral("%1 %2 failed: status %3, %4%5 in %6 ms")
			       .arg(method, text, status, QString::fromLatin1(errorName(reply.error())),
				    reply.isTimeout() ? QStringLiteral(" (timed out)") : QString(), elapsed);
	}
	const RequestData &d = RequestAccess::data(request);
	if (d.afterLogText) {
		const QString extra = d.afterLogText(reply);
		if (!extra.isEmpty())
			line += QStringLiteral("; ") + extra;
	}
	if (d.afterLogInclude & Request::AfterLogBody) {
		constexpr qsizetype k_body_limit = 1024;
		const QByteArray body = reply.data();
		line += QStringLiteral("; body: ") + QString::fromUtf8(body.left(k_body_limit));
		if (body.size() > k_body_limit)
			line += QStringLiteral("...");
	}
	write(reply.isSuccess() ? VTO_LOG_INFO : VTO_LOG_WARN, line);
}

const char *errorName(QNetworkReply::NetworkError error)
{
	const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
	return name ? name : "UnknownError";
}

} // namespace vto::http::detail
