/*
 * Turns a map of entries into two forms, a JSON body to post and text fields for the log, and
 * flattens network requests into string maps for the runtime statistics. send_analytics builds the
 * report once and uses it for both log and post. The reports and the request maps draw on the same
 * common fields, so a field added there reaches both.
 */
#include "analytics-report.hpp"

#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"
#include "main/host-info.hpp"
#include "main/main-window-services.hpp"

#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal-qt.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <util/platform.h>

namespace {

constexpr const char *k_version = "4.4.2.618";

QByteArray compact(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array)
{
	return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// One entry in both forms: json goes into the posted body, text into the log field.
struct Converted {
	QJsonValue json;
	QByteArray text;
};

Converted convert(const QVariant &value)
{
	switch (value.typeId()) {
	case QMetaType::QStringList: {
		// A string list is posted as one string, not as an array: "a" and "b" become "a;b" in both
		// forms.
		const QString joined = value.toStringList().join(QLatin1Char(';'));
		return {joined, joined.toUtf8()};
	}
	case QMetaType::QJsonArray: {
		const QJsonArray array = value.toJsonArray();
		return {array, compact(array)};
	}
	case QMetaType::QJsonObject: {
		const QJsonObject object = value.toJsonObject();
		return {object, compact(object)};
	}
	case QMetaType::QByteArray:
		return {QJsonValue::fromVariant(value), value.toByteArray()};
	// QVariant has no string form for a map, so the log text is made from its JSON.
	case QMetaType::QVariantMap:
		return {QJsonValue::fromVariant(value), compact(QJsonObject::fromVariantMap(value.toMap()))};
	default:
		return {QJsonValue::fromVariant(value), value.toString().toUtf8()};
	}
}

// Items are joined with commas: [1, "a"] gives "1,a".
QString array_text(const QJsonArray &array)
{
	QStringList items;
	for (const QJsonValue &item : array)
		items << item.toVariant().toString();
	return items.join(QLatin1Char(','));
}

} // namespace

void add_analytics_common_fields(QJsonObject &json, bool environment)
{
	json["hashMac"] = QString::fromStdString(machine_hash(vto_get_local_mac()));
	json["hashUserID"] = VTOLoginUserInfo::instance()->getHashedUserCode();
	json["gcc"] = QString::fromStdString(country_code());
	json["ver"] = k_version;
	json["unixTime"] = QDateTime::currentMSecsSinceEpoch();
	json["envOsVer"] = get_windows_version_string();
	// The fields below are added only on request; the runtime statistics leave them out.
	if (!environment)
		return;
	json["envCpu"] = cpu_name();
	json["envGpu"] = QString::fromStdString(current_adapter_name());
	// Bytes to whole megabytes by integer division: 17179869184 gives "16384MB".
	json["envMem"] = QStringLiteral("%1MB").arg(os_get_sys_total_size() / 1048576);
}

AnalyticsReport build_analytics_report(const QVariantMap &entries, bool environment)
{
	AnalyticsReport report;
	// The common fields go in first, so an entry with the same key, such as "ver", replaces the
	// common value in the body.
	add_analytics_common_fields(report.json, environment);
	for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
		Converted converted = convert(it.value());
		report.json[it.key()] = converted.json;
		// Stands in for text that came out empty, whether the type has no string form or the
		// string itself is empty. Only the log field changes; the body keeps the converted value.
		if (converted.text.isEmpty())
			converted.text = "other type data";
		report.logFields.append({"analog_" + it.key().toUtf8(), converted.text});
	}
	return report;
}

void send_analytics(const QString &path, const QVariantMap &entries, bool environment)
{
	const AnalyticsReport report = build_analytics_report(entries, environment);
	log_ex(false, VTO_LOG_INFO, "Analog", __FILE__, __LINE__, vto_to_fields(report.logFields),
	       "report analog fields");
	VTOPlatformVelto::instance()->sendAnalog(path, QJsonDocument(report.json).toJson(QJsonDocument::Indented),
						 true);
}

// Each key's prefix tells where its value comes from: "header-" for a request header,
// "body-string-", "body-array-" or "body-int-" for a field and its kind.
std::map<std::string, std::string> request_runtime_stats_map(const QNetworkRequest &request)
{
	std::map<std::string, std::string> map;
	map["url"] = request.url().toString(QUrl::FullyEncoded).toStdString();
	for (const QByteArray &name : request.rawHeaderList())
		map["header-" + name.toStdString()] = request.rawHeader(name).toStdString();

	QJsonObject common;
	add_analytics_common_fields(common, false);
	// Only strings and arrays are copied. unixTime is a number and passes through neither branch,
	// which is why it is added by hand below; a new numeric common field would need the same.
	for (auto it = common.constBegin(); it != common.constEnd(); ++it) {
		if (it.value().isString())
			map["body-string-" + it.key().toStdString()] = it.value().toString().toStdString();
		else if (it.value().isArray())
			map["body-array-" + it.key().toStdString()] = array_text(it.value().toArray()).toStdString();
	}
	map["body-string-sessionId"] = logging_session_id();
	map["body-int-unixTime"] = std::to_string(QDateTime::currentMSecsSinceEpoch());
	return map;
}

void report_request_runtime_stats(int type, const std::chrono::steady_clock::time_point &time,
				  const QNetworkRequest &request)
{
	vto_runtime_stats(type, time, request_runtime_stats_map(request));
}

void report_runtime_stats(int type, const std::chrono::steady_clock::time_point &time)
{
	report_request_runtime_stats(type, time,
				     VTOPlatformVelto::instance()->createAnalogRequest("/veltopc/runtime").request());
}
