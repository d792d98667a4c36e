// What the studio hands the base when its library loads: the table every
// main window gets, and the application, lab and report services the base's
// steps call.

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOGeneralFrontendAPI.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "lab-modules.hpp"
#include "laboratory/VTOLaboratoryManage.h"
#include "log/action-log.hpp"
#include "log/source-content-action.hpp"
#include "log/studio-reports.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"
#include "main/analytics-report.hpp"
#include "main/restart-app.hpp"
#include "main/windows/VTOBlockDump.h"
#include "studio-app.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <libbasekit/basekit.h>

namespace {

class StudioAppServices final : public OBSStudioApp {
public:
	std::unique_ptr<OBSApp> createApp(int &argc, char **argv, profiler_name_store *store) override
	{
		return std::make_unique<VTOApp>(argc, argv, store);
	}
	int runProgram(OBSApp &app, int argc, char **argv, ProfilingScope &startupScope) override
	{
		// Made by createApp.
		auto *program = dynamic_cast<VTOApp *>(&app);
		if (!program)
			return static_cast<int>(VTOApp::reportInitFailure(VTOCode::common));
		return VTOApp::runProgram(*program, argc, argv, startupScope);
	}
	unsigned reportInitFailure(unsigned code) override { return VTOApp::reportInitFailure(code); }
	QWidget *mainView() const override { return VTOApp::getMainView(); }
	QWidget *visibleLaunchWizard() const override
	{
		VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing();
		return wizard && wizard->isVisible() ? wizard : nullptr;
	}
	void wakeUpLaunchWizard() override
	{
		if (VTOLaunchWizardView *wizard = VTOLaunchWizardView::instance())
			wizard->singletonWakeup();
	}
	void keepRestartArguments(int type, const QStringList &arguments) override
	{
		make_restart_app_arguments(type, arguments);
	}
	void blockDumpExit() override { VTOBlockDump::instance()->notifyExit(); }
	void blockDumpStop() override { VTOBlockDump::instance()->stop(); }
	vto_frontend_general_callbacks *generalCallbacks() override
	{
		// Plug-ins may report feature uses until the process ends.
		static auto *const general = new VTOGeneralFrontendAPI;
		return general;
	}
};

// The lab manager is made on first use, once the application exists.
class StudioLabModules final : public OBSLabModules {
public:
	bool isInsideLabTree(const QString &path) const override
	{
		return VTOLaboratoryManage::instance()->isInsideLabTree(path);
	}
	QString getLabPluginDir() const override { return VTOLaboratoryManage::instance()->getLabPluginDir(); }
	QString getLabPluginDataRoot() const override
	{
		return VTOLaboratoryManage::instance()->getLabPluginDataRoot();
	}
	bool isLabModuleAllowed(const QString &modulePath) override
	{
		return VTOLaboratoryManage::instance()->isLabModuleAllowed(modulePath);
	}
	void logStatus(const QString &message) override { VTOLaboratoryManage::instance()->logStatus(message); }
};

class StudioReportSink final : public OBSStudioReports {
public:
	void sendAnalytics(const QString &path, const QVariantMap &entries, bool environment) override
	{
		send_analytics(path, entries, environment);
	}
	void groupItemsAdded(const std::vector<QString> &names) override { send_group_items_added_action(names); }
	void sourceContentChanged(OBSSource source, OBSData oldSettings, OBSData newSettings, bool force) override
	{
		build_source_content_action(std::move(source), std::move(oldSettings), std::move(newSettings), force);
	}
};

OBSFrontendCallbacks *make_studio_table(OBSBasic *main)
{
	return new RUZOriravAPI(main);
}

// Every main window, the studio's and a bare base one alike, and the
// application object are made after the library is in.
// Never deleted: the base may call them until the process ends.
[[maybe_unused]] const bool g_studio_services_registered = [] {
	SetFrontendCallbacksFactory(make_studio_table);
	SetStudioApp(new StudioAppServices);
	SetLabModules(new StudioLabModules);
	SetStudioReports(new StudioReportSink);
	return true;
}();

} // namespace
