#include "error-texts.h"

#include "host-api/host-api.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace vto::errors {

namespace {

constexpr const char *k_module = "host-api/error-handler";
constexpr const char *k_builtin = ":/Configs/resource/DefaultResources/errorCode.json";
constexpr const char *k_library = "VeltoCast/resources/library/Library_Policy_PC/errorCode.json";

struct Table {
	std::mutex mutex;
	bool loaded = false;
	QJsonObject root;
	// Error code -> message key, for the translator's per-text lookup.
	QHash<QString, QString> codes;
};

Table &table()
{
	static Table instance;
	return instance;
}

QString text_of(const QJsonValue &value)
{
	return value.isDouble() ? QString::number(value.toInteger()) : value.toVariant().toString();
}

QHash<QString, QString> index_of(const QJsonObject &root)
{
	QHash<QString, QString> codes;
	for (auto section = root.begin(); section != root.end(); ++section) {
		for (const QJsonValue &row : section->toObject().value(QStringLiteral("data")).toArray()) {
			const QJsonObject err = row.toObject().value(QStringLiteral("err")).toObject();
			const QString code = text_of(err.value(QStringLiteral("veltoCode")));
			if (!code.isEmpty() && !codes.contains(code))
				codes.insert(code, err.value(QStringLiteral("msgKey")).toString());
		}
	}
	return codes;
}

// Reading may translate (Qt's file errors), and the translator asks this
// table: the files are read with no lock held, and such a nested ask on the
// reading thread gets no answer.
thread_local bool t_reading = false;

bool load(Table &t)
{
	QJsonObject root;
	bool ok = true;
	{
		t_reading = true;
		const QString library = vto_get_user_path(QString::fromLatin1(k_library));
		QJsonObject shipped;
		const bool haveShipped = vto_read_json(shipped, QString::fromLatin1(k_builtin));
		// A package older than the program must not hide texts its own table has gained; a
		// table that names no version (the developer tool's) is taken as it is.
		const auto older = [&shipped](const QJsonObject &o) {
			return o.contains(QStringLiteral("version")) &&
			       o.value(QStringLiteral("version")).toInt(0) <
				       shipped.value(QStringLiteral("version")).toInt(0);
		};
		if (library.isEmpty() || !vto_read_json(root, library) || root.isEmpty() ||
		    (haveShipped && older(root))) {
			root = shipped;
			ok = haveShipped;
		}
		t_reading = false;
	}
	if (!ok)
		vto_error(false, k_module, __FILE__, __LINE__, 1, "error table unreadable");
	QHash<QString, QString> codes = index_of(root);
	std::lock_guard lock(t.mutex);
	t.root = std::move(root);
	t.codes = std::move(codes);
	t.loaded = true;
	return ok;
}

void ensure_loaded(Table &t)
{
	{
		std::lock_guard lock(t.mutex);
		if (t.loaded)
			return;
	}
	load(t);
}

QJsonArray rows(const QString &section)
{
	Table &t = table();
	if (t_reading)
		return {};
	ensure_loaded(t);
	std::lock_guard lock(t.mutex);
	return t.root.value(section).toObject().value(QStringLiteral("data")).toArray();
}

} // namespace

QString code_key(const QString &section)
{
	Table &t = table();
	if (t_reading)
		return QStringLiteral("code");
	ensure_loaded(t);
	std::lock_guard lock(t.mutex);
	const QString key = t.root.value(section).toObject().value(QStringLiteral("codeKey")).toString();
	return key.isEmpty() ? QStringLiteral("code") : key;
}

bool reload()
{
	return load(table());
}

QString text_key_for(const QString &code)
{
	if (code.isEmpty())
		return {};
	Table &t = table();
	if (t_reading)
		return {};
	ensure_loaded(t);
	std::lock_guard lock(t.mutex);
	return t.codes.value(code);
}

AlertKeys alert_keys_for(const QString &apiKey, int code)
{
	const QString wanted = QString::number(code);
	QJsonObject exact;
	QJsonObject general;
	for (const QJsonValue &value : rows(apiKey)) {
		const QJsonObject row = value.toObject();
		const QJsonObject api = row.value(QStringLiteral("api")).toObject();
		if (api.isEmpty()) {
			if (general.isEmpty())
				general = row.value(QStringLiteral("err")).toObject();
		} else if (text_of(api.value(QStringLiteral("code"))) == wanted) {
			exact = row.value(QStringLiteral("err")).toObject();
			break;
		}
	}
	QJsonObject fallback = exact.isEmpty() ? general : exact;
	if (fallback.isEmpty()) {
		for (const QJsonValue &value : rows(QStringLiteral("default"))) {
			const QJsonObject row = value.toObject();
			if (row.value(QStringLiteral("api"))
				    .toObject()
				    .value(QStringLiteral("defaultKey"))
				    .toString() == QLatin1String("generic"))
				fallback = row.value(QStringLiteral("err")).toObject();
		}
	}
	AlertKeys keys;
	keys.title = fallback.value(QStringLiteral("titleKey")).toString(QStringLiteral("Alert.Title"));
	keys.text = fallback.value(QStringLiteral("msgKey")).toString();
	return keys;
}

namespace {

// The error part of the first row of a section whose phase is empty or this
// one and whose api part matches.
template<class Matches> QJsonObject first_row(const QString &section, const QString &phase, Matches matches)
{
	for (const QJsonValue &value : rows(section)) {
		const QJsonObject row = value.toObject();
		const QString rowPhase = row.value(QStringLiteral("phase")).toString();
		if ((rowPhase.isEmpty() || rowPhase == phase) &&
		    matches(row, row.value(QStringLiteral("api")).toObject()))
			return row.value(QStringLiteral("err")).toObject();
	}
	return {};
}

bool status_is(const QJsonObject &api, int status)
{
	const QString wantedStatus = text_of(api.value(QStringLiteral("$statusCode")));
	return !wantedStatus.isEmpty() && status != 0 && wantedStatus == QString::number(status);
}

// A row that names a code matches it, and its status too when it names one.
bool code_is(const QJsonObject &api, const QString &code, int status)
{
	const QString wantedStatus = text_of(api.value(QStringLiteral("$statusCode")));
	return !code.isEmpty() && text_of(api.value(QStringLiteral("code"))) == code &&
	       (wantedStatus.isEmpty() || wantedStatus == QString::number(status));
}

} // namespace

QJsonObject row_for_code(const QString &section, const QString &code, int status, const QString &phase)
{
	return first_row(section, phase,
			 [&](const QJsonObject &, const QJsonObject &api) { return code_is(api, code, status); });
}

QJsonObject row_before_custom(const QString &section, const QString &code, int status, bool noAnswer, bool ok,
			      const QString &phase)
{
	return first_row(section, phase, [&](const QJsonObject &row, const QJsonObject &api) {
		if (!row.value(QStringLiteral("beforeCustom")).toBool())
			return false;
		if (api.contains(QStringLiteral("code")))
			return code_is(api, code, status);
		if (api.value(QStringLiteral("$noAnswer")).toBool())
			return noAnswer;
		if (api.value(QStringLiteral("$ok")).toBool())
			return ok;
		return status_is(api, status);
	});
}

QJsonObject row_for_status(const QString &section, int status, bool noAnswer, const QString &phase)
{
	return first_row(section, phase, [&](const QJsonObject &, const QJsonObject &api) {
		if (api.contains(QStringLiteral("code")))
			return false;
		return (noAnswer && api.value(QStringLiteral("$noAnswer")).toBool()) || status_is(api, status);
	});
}

namespace {

// "190" matches 190 alone, "200-299" every code from 200 to 299.
bool code_matches(const QString &wanted, qint64 code)
{
	const int dash = wanted.indexOf(QLatin1Char('-'), 1);
	bool okFrom = false;
	bool okTo = false;
	if (dash < 0) {
		const qint64 only = wanted.toLongLong(&okFrom);
		return okFrom && only == code;
	}
	const qint64 from = wanted.left(dash).trimmed().toLongLong(&okFrom);
	const qint64 to = wanted.mid(dash + 1).trimmed().toLongLong(&okTo);
	return okFrom && okTo && from <= code && code <= to;
}

} // namespace

QJsonObject row_for_service_error(const QString &section, const QByteArray &body, const QString &phase)
{
	const QJsonValue error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error"));
	if (!error.isObject())
		return {};
	const QJsonObject errorObject = error.toObject();
	const QJsonValue codeValue = errorObject.value(QStringLiteral("code"));
	bool haveCode = codeValue.isDouble();
	qint64 code = codeValue.toInteger();
	if (codeValue.isString())
		code = codeValue.toString().trimmed().toLongLong(&haveCode);
	if (!haveCode)
		return {};
	const QString subcode = text_of(errorObject.value(QStringLiteral("error_subcode")));
	return first_row(section, phase, [&](const QJsonObject &, const QJsonObject &api) {
		const QString wanted = text_of(api.value(QStringLiteral("error.code")));
		const QString wantedSubcode = text_of(api.value(QStringLiteral("error.error_subcode")));
		return !wanted.isEmpty() && code_matches(wanted, code) &&
		       (wantedSubcode.isEmpty() || wantedSubcode == subcode);
	});
}

QJsonObject row_for_velto_code(int code, const QString &preferredSection)
{
	Table &t = table();
	if (t_reading)
		return {};
	ensure_loaded(t);
	QJsonObject root;
	{
		std::lock_guard lock(t.mutex);
		root = t.root;
	}
	const QString wanted = QString::number(code);
	// Services number their own rows: the caller's section has its say
	// first, then the shared one; another service's row only after both.
	for (const QString &name : {preferredSection, QStringLiteral("default")}) {
		if (name.isEmpty())
			continue;
		for (const QJsonValue &row : root.value(name).toObject().value(QStringLiteral("data")).toArray()) {
			const QJsonObject err = row.toObject().value(QStringLiteral("err")).toObject();
			if (text_of(err.value(QStringLiteral("veltoCode"))) == wanted)
				return err;
		}
	}
	for (auto section = root.begin(); section != root.end(); ++section) {
		for (const QJsonValue &row : section->toObject().value(QStringLiteral("data")).toArray()) {
			const QJsonObject err = row.toObject().value(QStringLiteral("err")).toObject();
			if (text_of(err.value(QStringLiteral("veltoCode"))) == wanted)
				return err;
		}
	}
	return {};
}

QJsonObject default_row(const QString &name)
{
	for (const QJsonValue &value : rows(QStringLiteral("default"))) {
		const QJsonObject row = value.toObject();
		if (row.value(QStringLiteral("api")).toObject().value(QStringLiteral("defaultKey")).toString() == name)
			return row.value(QStringLiteral("err")).toObject();
	}
	return {};
}

QString default_key(const QString &name)
{
	return default_row(name).value(QStringLiteral("msgKey")).toString();
}

} // namespace vto::errors
