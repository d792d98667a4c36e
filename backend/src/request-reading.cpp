/*
 * Turns a request's raw parts into the one record that the back end's answers read, and checks
 * separately whether its query, cookies and body are well formed. readRequest is lenient: it
 * reports nothing and leaves an unreadable JSON body as an empty object. The functions ending in
 * Fault work on the raw bytes instead and stop at the first problem, returning a phrase that
 * describes it, or an empty array when there is none. Nothing is kept between calls, so the checks
 * can run in any order.
 */
#include "velto-backend/request-reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

namespace vto::backend {

namespace {

bool reading_is_hex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool reading_is_control(unsigned char c)
{
	return c < 0x20 || c == 0x7f;
}

bool reading_is_utf8(const QByteArray &bytes)
{
	// Stateless: a sequence cut at the end is an error, not a wait for more.
	QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
	// Qt decodes only when the result is turned into a QString, so this otherwise unused variable
	// has to stay: without it hasError would be asked before a byte was read.
	const QString text = decoder.decode(bytes);
	return !decoder.hasError();
}

// RFC 7230's token: what a cookie's name may hold.
bool reading_is_token(const QByteArray &name)
{
	if (name.isEmpty())
		return false;
	for (const char c : name) {
		// Plain char may be signed; as unsigned, bytes from 0x80 up land above 0x7f and are
		// refused.
		const auto u = static_cast<unsigned char>(c);
		if (u <= 0x20 || u >= 0x7f || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c))
			return false;
	}
	return true;
}

// RFC 6265's cookie-octet, once the value's quotes are taken off.
bool reading_is_cookie_value(QByteArray value)
{
	// The size test keeps a lone quote from counting as both the opening and the closing one; it
	// stays in the value and is refused below.
	if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
		value = value.mid(1, value.size() - 2);
	for (const char c : value) {
		const auto u = static_cast<unsigned char>(c);
		if (u <= 0x20 || u >= 0x7f || c == '"' || c == ',' || c == ';' || c == '\\')
			return false;
	}
	return true;
}

bool reading_has_kind(const QJsonValue &value, JsonKind kind)
{
	switch (kind) {
	case JsonKind::Text:
		return value.isString();
	case JsonKind::Boolean:
		return value.isBool();
	case JsonKind::Number:
		return value.isDouble();
	case JsonKind::Array:
		return value.isArray();
	case JsonKind::ObjectArray: {
		if (!value.isArray())
			return false;
		// An empty array passes, as it has no item of another kind.
		for (const QJsonValue &item : value.toArray())
			if (!item.isObject())
				return false;
		return true;
	}
	case JsonKind::Object:
		return value.isObject();
	}
	return false;
}

const char *reading_kind_name(JsonKind kind)
{
	switch (kind) {
	case JsonKind::Text:
		return "text";
	case JsonKind::Boolean:
		return "true or false";
	case JsonKind::Number:
		return "a number";
	case JsonKind::Array:
		return "an array";
	case JsonKind::ObjectArray:
		return "an array of objects";
	case JsonKind::Object:
		return "an object";
	}
	return "";
}

} // namespace

ReceivedRequest readRequest(const QString &method, const QByteArray &encodedUrl,
			    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
	ReceivedRequest r;
	const QUrl url = QUrl::fromEncoded(encodedUrl);
	r.method = method;
	r.path = url.path();
	r.query = QUrlQuery(url);
	r.url = encodedUrl;
	// Names are compared without case and repeats are joined in order of arrival: "Accept: a" and
	// "accept: b" become "a, b" under "accept".
	for (const auto &[name, value] : headers) {
		const QString lower = QString::fromLatin1(name).toLower();
		auto it = r.headers.find(lower);
		if (it == r.headers.end())
			r.headers.insert(lower, value);
		else
			*it += ", " + value;
	}
	r.body = body;
	// A body that is empty, broken or a JSON array gives an empty object here, just as "{}" does;
	// jsonObjectFault can tell these apart.
	r.json = QJsonDocument::fromJson(r.body).object();
	return r;
}

QByteArray queryFault(const QByteArray &encodedQuery)
{
	// Escapes are checked before decoding, which would not report a bad one. In "a=%4" the % is at
	// 2 and the size is 4, so its second digit is missing.
	for (qsizetype i = 0; i < encodedQuery.size(); ++i)
		if (encodedQuery[i] == '%' && (i + 2 >= encodedQuery.size() || !reading_is_hex(encodedQuery[i + 1]) ||
					       !reading_is_hex(encodedQuery[i + 2])))
			return "the query holds a % that is no escape";
	if (encodedQuery.isEmpty())
		return {};
	// Split before decoding, so that an escaped separator stays data: "a=b%26c" is one item whose
	// value is "b&c".
	for (const QByteArray &item : encodedQuery.split('&')) {
		if (item.isEmpty())
			continue;
		const qsizetype equals = item.indexOf('=');
		const QByteArray name = QByteArray::fromPercentEncoding(equals < 0 ? item : item.left(equals));
		const QByteArray value =
			equals < 0 ? QByteArray() : QByteArray::fromPercentEncoding(item.mid(equals + 1));
		if (name.isEmpty())
			return "a query item has no name";
		// Judged after decoding, since "%0A" is plain ASCII until then and a control character
		// after.
		for (const QByteArray &text : {name, value}) {
			if (!reading_is_utf8(text))
				return "the query is not UTF-8";
			for (const char c : text)
				if (reading_is_control(static_cast<unsigned char>(c)))
					return "the query holds a control character";
		}
	}
	return {};
}

QByteArray cookieHeaderFault(const QByteArray &header)
{
	for (const QByteArray &part : header.split(';')) {
		const QByteArray pair = part.trimmed();
		if (pair.isEmpty())
			continue;
		// The first = ends the name, so "a=b=c" is the cookie a with the value "b=c".
		const qsizetype equals = pair.indexOf('=');
		if (equals < 0)
			return "a cookie has no value";
		if (!reading_is_token(pair.left(equals).trimmed()))
			return "a cookie's name is not a token";
		if (!reading_is_cookie_value(pair.mid(equals + 1).trimmed()))
			return "a cookie's value holds a character a cookie may not";
	}
	return {};
}

QByteArray sessionCookieFault(const QByteArray &header)
{
	QMap<QByteArray, int> seen;
	for (const QByteArray &part : header.split(';')) {
		const QByteArray pair = part.trimmed();
		const qsizetype equals = pair.indexOf('=');
		if (equals <= 0)
			continue;
		const QByteArray name = pair.left(equals);
		const QByteArray value = pair.mid(equals + 1);
		if (name != "QUIB_SES" && name != "QUIB_CHK")
			continue;
		// A name not seen yet starts at 0, so the second occurrence is the one refused, even when
		// both values are the same.
		if (++seen[name] > 1)
			return name + " is sent more than once";
		if (value.isEmpty())
			return name + " is empty";
		// Catches a value stored together with its name, as in "QUIB_SES=QUIB_SES=abc".
		if (value.startsWith(name + '='))
			return name + " carries its name twice";
	}
	for (const char *name : {"QUIB_SES", "QUIB_CHK"})
		if (!seen.contains(name))
			return QByteArray(name) + " is missing";
	return {};
}

QByteArray jsonObjectFault(const QByteArray &body, std::initializer_list<JsonField> fields, bool emptyAllowed)
{
	if (body.isEmpty() && emptyAllowed)
		return {};
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return "the body is not a JSON object";
	const QJsonObject object = document.object();
	for (const JsonField &field : fields) {
		const QJsonValue value = object.value(QLatin1String(field.name));
		// A field that is absent passes, but an explicit null does not: it is a value, and of none
		// of the kinds. Fields the caller did not list are not looked at.
		if (!value.isUndefined() && !reading_has_kind(value, field.kind))
			return QByteArray(field.name) + " must be " + reading_kind_name(field.kind);
	}
	return {};
}

QByteArray jsonDocumentFault(const QByteArray &body)
{
	if (body.isEmpty())
		return {};
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || document.isNull())
		return "the body is not JSON";
	return {};
}

} // namespace vto::backend
