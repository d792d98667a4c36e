/*
 * Keeps one process-wide reporter pointer in an atomic and forwards reports to it. Each forwarding
 * call loads the pointer once, so the object it tests is the object it calls, even if another
 * thread swaps the pointer in between.
 */
#include "studio-reports.hpp"

#include <atomic>

namespace {
std::atomic<OBSStudioReports *> g_reports{nullptr};
} // namespace

void SetStudioReports(OBSStudioReports *reports)
{
	g_reports.store(reports);
}

OBSStudioReports *StudioReports()
{
	return g_reports.load();
}

void report_analytics(const QString &path, const QVariantMap &entries, bool environment)
{
	if (OBSStudioReports *reports = StudioReports())
		reports->sendAnalytics(path, entries, environment);
}

void report_group_items_added(const std::vector<QString> &names)
{
	if (OBSStudioReports *reports = StudioReports())
		reports->groupItemsAdded(names);
}

void report_source_content(OBSSource source, OBSData oldSettings, OBSData newSettings, bool force)
{
	if (OBSStudioReports *reports = StudioReports())
		reports->sourceContentChanged(std::move(source), std::move(oldSettings), std::move(newSettings), force);
}
