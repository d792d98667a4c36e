#include "error-texts.h"

#include "host-api/host-api.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QHash>
#include <QJsonArray>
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

void index_locked(Table &t)
{
	t.codes.clear();
	for (auto section = t.root.begin(); section != t.root.end(); ++section) {
		for (const QJsonValue &row : section->toObject().value(QStringLiteral("data")).toArray()) {
			const QJsonObject err = row.toObject().value(QStringLiteral("err")).toObject();
			const QString code = text_of(err.value(QStringLiteral("veltoCode")));
			if (!code.isEmpty() && !t.codes.contains(code))
				t.codes.insert(code, err.value(QStringLiteral("msgKey")).toString());
		}
	}
}

bool load_locked(Table &t)
{
	t.loaded = true;
	t.codes.clear();
	QJsonObject object;
	const QString library = vto_get_user_path(QString::fromLatin1(k_library));
	if (!library.isEmpty() && vto_read_json(object, library) && !object.isEmpty()) {
		t.root = object;
		index_locked(t);
		return true;
	}
	if (vto_read_json(object, QString::fromLatin1(k_builtin))) {
		t.root = object;
		index_locked(t);
		return true;
	}
	vto_error(false, k_module, __FILE__, __LINE__, 1, "error table unreadable");
	t.root = {};
	return false;
}

QJsonArray rows(const QString &section)
{
	Table &t = table();
	std::lock_guard lock(t.mutex);
	if (!t.loaded)
		load_locked(t);
	return t.root.value(section).toObject().value(QStringLiteral("data")).toArray();
}

} // namespace

bool reload()
{
	Table &t = table();
	std::lock_guard lock(t.mutex);
	return load_locked(t);
}

QString text_key_for(const QString &code)
{
	if (code.isEmpty())
		return {};
	Table &t = table();
	std::lock_guard lock(t.mutex);
	if (!t.loaded)
		load_locked(t);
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

QString default_key(const QString &name)
{
	for (const QJsonValue &value : rows(QStringLiteral("default"))) {
		const QJsonObject row = value.toObject();
		if (row.value(QStringLiteral("api")).toObject().value(QStringLiteral("defaultKey")).toString() == name)
			return row.value(QStringLiteral("err")).toObject().value(QStringLiteral("msgKey")).toString();
	}
	return {};
}

} // namespace vto::errors
