#pragma once
// What the local back end reads of a request besides its path and method:
// the query, the "Cookie" header and the body. Each is judged before an
// answer reads it, so that a request the back end cannot read is answered
// 400 with the reason, and no answer ever guesses at garbled input.

#include "velto-backend/backend.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

namespace vto::backend {

// The request as the back end keeps it, from its parts as sent: the method,
// the URL as encoded in the request line, the headers (repeated names joined
// with ", ") and the body.
ReceivedRequest readRequest(const QString &method, const QByteArray &encodedUrl,
			    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body);

// Why an encoded query cannot be read: an escape that is not "%" and two hex
// digits, an item without a name, a name or value that is not UTF-8 or holds
// a control character. Empty when it can.
QByteArray queryFault(const QByteArray &encodedQuery);

// Why a "Cookie" header is not a list of name=value pairs split by ";": a
// pair without "=", a name that is not a token, a value with a blank, a
// control character, a quote out of place, a comma, a backslash or a byte
// beyond ASCII. Empty when it is one (an empty value is a value).
QByteArray cookieHeaderFault(const QByteArray &header);

// Why the "Cookie" header does not carry the user's session: both "QUIB_SES"
// and "QUIB_CHK", each once, its value without its name again. Empty when
// it does.
QByteArray sessionCookieFault(const QByteArray &header);

// ObjectArray: an array whose items are all objects.
enum class JsonKind { Text, Boolean, Number, Array, ObjectArray, Object };
struct JsonField {
	const char *name;
	JsonKind kind;
};

// Why body is not a JSON object whose fields, where present, have the kinds
// given. An empty body passes as {} when emptyAllowed.
QByteArray jsonObjectFault(const QByteArray &body, std::initializer_list<JsonField> fields, bool emptyAllowed);

// Why body is no JSON document (object or array); an empty one passes.
QByteArray jsonDocumentFault(const QByteArray &body);

} // namespace vto::backend
