#include "VTOBasic.h"
#include "scene-collection/scene-collection-handover.hpp"

#include "VTOApp.h"
#include "VTOMainView.h"
#include "log/log-wrappers.hpp"

#include "platform-helpers.hpp"

#include <libbasekit/basekit.h>

#include <QCoreApplication>

#include <atomic>
#include <shared_mutex>

namespace {

constexpr const char *k_module = "main/main-frame";

std::atomic<VTOBasic *> g_instance{nullptr};
// Held shared by calls from libobs threads, exclusively while the window
// goes away.
std::shared_mutex g_instanceMutex;

} // namespace

VTOBasic::VTOBasic(QWidget *parent) : OBSBasic(parent)
{
	std::unique_lock lock(g_instanceMutex);
	g_instance = this;
}

VTOBasic::~VTOBasic()
{
	// First: an output thread may be inside a call to this window; later
	// ones find no window.
	{
		std::unique_lock lock(g_instanceMutex);
		VTOBasic *self = this;
		g_instance.compare_exchange_strong(self, nullptr);
	}
	{
		std::lock_guard lock(outputMutex);
		for (auto &[output, alive] : aliveOutputs)
			obs_weak_output_release(alive.weak);
		aliveOutputs.clear();
	}
}

VTOBasic *VTOBasic::instance()
{
	return g_instance.load();
}

void VTOBasic::withInstance(const std::function<void(VTOBasic &)> &fn)
{
	std::shared_lock lock(g_instanceMutex);
	if (VTOBasic *window = g_instance.load())
		fn(*window);
}

VTOMainView *VTOBasic::getMainView() const
{
	return mainFrame.data();
}

RUZOriravAPI *VTOBasic::getApi() const
{
	return api;
}

void VTOBasic::OnSideBarButtonClicked(int id)
{
	log_info(false, k_module, __FILE__, __LINE__, "side bar button clicked: %d", id);
}

void VTOBasic::singletonWakeup()
{
	log_info(false, k_module, __FILE__, __LINE__, "singleton instance wakeup");
	if (vto_get_app_exiting())
		return;

	const auto *app = qobject_cast<VTOApp *>(QCoreApplication::instance());
	if (!app || !app->started) {
		log_info(false, k_module, __FILE__, __LINE__, "application is starting, don't wakeup");
		return;
	}

	// Opening the handed-over collection comes with scene-collection
	// management; until then the path is taken so it is not handed twice.
	const QString handed = take_handed_over_scene_collection_path();
	if (!handed.isEmpty()) {
		const QByteArray path = handed.toUtf8();
		log_info(true, k_module, __FILE__, __LINE__, "scene collection handed over: %s", path.constData());
	}

	if (closing)
		return;
	log_info(false, k_module, __FILE__, __LINE__, "wakeup main window");
	bring_window_to_front(window());
}

void VTOBasic::onPopupSettingView(const QString &tab, const QString &group)
{
	// There is no settings dialog yet; the request is only recorded.
	const QByteArray tab_text = tab.toUtf8();
	const QByteArray group_text = group.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "settings view asked for: tab %s, group %s",
		 tab_text.constData(), group_text.constData());
}

void VTOBasic::restoreSideBarWindowsVisible()
{
	// No side-bar window exists yet, so none is reopened.
}

void VTOBasic::OpenRegionCapture()
{
	if (vto_get_app_exiting())
		return;
	// No region capture window exists yet, so none can be open or opened.
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet", "VTOBasic::OpenRegionCapture");
}
