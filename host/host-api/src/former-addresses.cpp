/*
 * Moves stored addresses from a former backend base to the one in use now. Each public call builds
 * a fresh list of former bases from the settings, then swaps a matching base at the start of a
 * text and keeps what follows it. The JSON form applies the same swap to strings at any depth.
 * With no current base or no usable former one, the input comes back as it was.
 */
#include "host-api/former-addresses.h"
#include "host-api/settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace vto::settings {

namespace {

struct Rebase {
	QStringList former;
	QString current;
};

QString former_without_slash(QString url)
{
	while (url.endsWith(QLatin1Char('/')))
		url.chop(1);
	return url;
}

// With no current base the list of former ones stays empty, which the callers read as "nothing to
// move".
Rebase current_rebase()
{
	Rebase rebase;
	rebase.current = apiGatewayBaseUrl();
	if (rebase.current.isEmpty())
		return rebase;
	for (const QString &one : value(k_backend_former_base_urls).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
		const QString former = former_without_slash(one.trimmed());
		const QUrl parsed(former);
		// Only whole addresses of a web server, never the current one.
		if (former != rebase.current && parsed.isValid() && !parsed.host().isEmpty() &&
		    (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https")))
			rebase.former.append(former);
	}
	return rebase;
}

QString rebased(const Rebase &rebase, const QString &url)
{
	for (const QString &former : rebase.former) {
		if (!url.startsWith(former))
			continue;
		// "http://127.0.0.1:4000" is not the start of "http://127.0.0.1:40001/".
		const QChar next = url.size() > former.size() ? url.at(former.size()) : QChar();
		if (next.isNull() || next == QLatin1Char('/') || next == QLatin1Char('?') || next == QLatin1Char('#'))
			return rebase.current + url.mid(former.size());
	}
	return url;
}

QJsonValue rebased_value(const Rebase &rebase, const QJsonValue &value)
{
	if (value.isString())
		return rebased(rebase, value.toString());
	if (value.isArray()) {
		QJsonArray array = value.toArray();
		for (qsizetype i = 0; i < array.size(); ++i)
			array[i] = rebased_value(rebase, array.at(i));
		return array;
	}
	if (value.isObject()) {
		QJsonObject object = value.toObject();
		// Only values are rewritten; a key that looks like an address stays.
		for (auto it = object.begin(); it != object.end(); ++it)
			it.value() = rebased_value(rebase, it.value());
		return object;
	}
	return value;
}

} // namespace

QString withCurrentAddress(const QString &url)
{
	const Rebase rebase = current_rebase();
	return rebase.former.isEmpty() ? url : rebased(rebase, url);
}

QUrl withCurrentAddress(const QUrl &url)
{
	const QString text = url.toString(QUrl::FullyEncoded);
	const QString moved = withCurrentAddress(text);
	// An address that did not move is returned as the caller's own object, not parsed a second
	// time.
	return moved == text ? url : QUrl(moved, QUrl::StrictMode);
}

QJsonValue withCurrentAddresses(const QJsonValue &value)
{
	const Rebase rebase = current_rebase();
	return rebase.former.isEmpty() ? value : rebased_value(rebase, value);
}

} // namespace vto::settings
