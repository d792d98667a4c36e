#pragma once
// What the base reports to the studio's analytics and action log. The
// studio's layer registers its reporter when its library loads; without one
// nothing is reported.

#include <obs.hpp>

#include <QString>
#include <QVariantMap>

#include <vector>

class OBSStudioReports {
public:
	virtual ~OBSStudioReports() = default;
	// Builds, logs and posts an analytics report; returns at once.
	virtual void sendAnalytics(const QString &path, const QVariantMap &entries, bool environment) = 0;
	// A group gained items by a drop: its items' type names after it.
	virtual void groupItemsAdded(const std::vector<QString> &names) = 0;
	// A source's content as set, against what it was.
	virtual void sourceContentChanged(OBSSource source, OBSData oldSettings, OBSData newSettings, bool force) = 0;
};

// Null clears it; the reporter must live as long as the process.
void SetStudioReports(OBSStudioReports *reports);
OBSStudioReports *StudioReports();

// Through the registered reporter, or nothing.
void report_analytics(const QString &path, const QVariantMap &entries, bool environment);
void report_group_items_added(const std::vector<QString> &names);
void report_source_content(OBSSource source, OBSData oldSettings, OBSData newSettings, bool force);
