#pragma once
// The error table: sections of errorCode.json, each a list of rows matching
// reply values to an error code and the locale keys of its alert.

#include <QJsonObject>
#include <QString>

namespace vto::errors {

// Reads the table again: the downloaded policy copy when it is a readable
// table that names no "version" below the shipped one's, else the one that
// ships. False when neither could be read.
bool reload();

// The locale key of the text for an error code or name, empty when unknown.
QString text_key_for(const QString &code);

struct AlertKeys {
	QString title;
	QString text;
};
// Locale keys of the alert for an output error code under an API key; a
// code the table does not list gets its key's general alert.
AlertKeys alert_keys_for(const QString &apiKey, int code);
// The field of a section's answers that holds the service's own code: the
// section's "codeKey", else "code".
QString code_key(const QString &section);
// The "err" object of the first row of a section whose "api" "code" is code
// (and "$statusCode" the status, when the row names one) and whose
// "phase", when the row has one, is phase; empty when none matches.
QJsonObject row_for_code(const QString &section, const QString &code, int status, const QString &phase);
// A row of section that names no "code": one whose "$statusCode" is status,
// or, for a request that got no answer (noAnswer), one marked "$noAnswer".
// Its "phase", when it has one, must be phase. Empty when none is.
QJsonObject row_for_status(const QString &section, int status, bool noAnswer, const QString &phase);

// A row of section matched by the error object a service answered with
// ({"error": {"code": ..., "error_subcode": ...}}, as the Graph API does):
// its "api" "error.code" is the code or a range "from-to", and its
// "error.error_subcode", when it names one, the subcode. Its "phase", when
// it has one, must be phase. Empty when none matches or the body has no
// such error object.
// A row of the section that decides before a caller's custom name (marked
// "beforeCustom"): by the answer's "code" (and status, when the row names
// one), by "$noAnswer", by "$statusCode", or by "$ok" (a 2xx answer).
QJsonObject row_before_custom(const QString &section, const QString &code, int status, bool noAnswer, bool ok,
			      const QString &phase);
QJsonObject row_for_service_error(const QString &section, const QByteArray &body, const QString &phase);

// The "err" object of the first row whose own "veltoCode" is code: in the
// preferred section, else in "default", else in any section; empty when
// none lists it.
QJsonObject row_for_velto_code(int code, const QString &preferredSection = {});

// The message key of a "default" row by its "defaultKey", empty when none.
QString default_key(const QString &name);
// The "err" object of a "default" row by its "defaultKey", empty when none.
QJsonObject default_row(const QString &name);

} // namespace vto::errors
