#pragma once
// Analytics reports posted to the back end, and the runtime statistics that
// describe back-end requests.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <map>
#include <string>

// The fields every report carries; the environment adds the CPU, GPU and
// memory.
void add_analytics_common_fields(QJsonObject &json, bool environment);

struct AnalyticsReport {
	QJsonObject json;
	// ("analog_" + key, text) for each entry, in key order.
	QList<QPair<QByteArray, QByteArray>> logFields;
};
// The report for a set of entries, as send_analytics logs and posts it.
AnalyticsReport build_analytics_report(const QVariantMap &entries, bool environment);

// Builds, logs and posts a report; returns at once.
void send_analytics(const QString &path, const QVariantMap &entries, bool environment);

// The flat map that describes a request to the runtime statistics.
std::map<std::string, std::string> request_runtime_stats_map(const QNetworkRequest &request);
void report_request_runtime_stats(int type, const std::chrono::steady_clock::time_point &time,
				  const QNetworkRequest &request);
// For the "/veltopc/runtime" request (built, not sent).
void report_runtime_stats(int type, const std::chrono::steady_clock::time_point &time);
