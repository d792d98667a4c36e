#include "libwebfetch/webfetch.h"

#include <libjournal/journal.h>

#include <QStringList>

namespace vto::http {

namespace {

bool isSecretParam(const QString &name)
{
	// msgpad is no secret alone, but with md it lets a signature be replayed.
	if (name.compare(QLatin1String("msgpad"), Qt::CaseInsensitive) == 0 ||
	    name.compare(QLatin1String("md"), Qt::CaseInsensitive) == 0 ||
	    name.compare(QLatin1String("sign"), Qt::CaseInsensitive) == 0)
		return true;
	return vto_log_is_sensitive_key(name.toStdString());
}

} // namespace

QString maskedUrlForLog(const QUrl &url)
{
	QUrl shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::RemoveQuery);
	if (!url.hasQuery())
		return shown.toString(QUrl::FullyEncoded);

	QStringList parts = url.query(QUrl::FullyEncoded).split(u'&');
	for (QString &part : parts) {
		const qsizetype equals = part.indexOf(u'=');
		const QString name = QUrl::fromPercentEncoding(part.left(equals < 0 ? part.size() : equals).toUtf8());
		if (equals >= 0 && isSecretParam(name))
			part = part.left(equals + 1) + QStringLiteral("****");
	}
	return shown.toString(QUrl::FullyEncoded) + u'?' + parts.join(u'&');
}

} // namespace vto::http
