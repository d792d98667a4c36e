#include "GuideRegisterManager.h"

#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <libbasekit/basekit.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <util/config-file.h>

namespace {

constexpr const char *k_module = "guide/tips";
constexpr const char *k_version = "4.4.2.618";
constexpr int k_show_delay_ms = 500;

} // namespace

GuideRegisterManager *GuideRegisterManager::instance()
{
	static GuideRegisterManager *manager = new GuideRegisterManager;
	return manager;
}

QString GuideRegisterManager::newInfoPath()
{
	return vto_get_app_dir() + QStringLiteral("/../../data/velto-studio/newInfo.json");
}

void GuideRegisterManager::loadNewFunctionTips()
{
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	const char *shown = global ? config_get_string(global, "NewFunctionTipConfig", "DisplayVerison") : nullptr;
	if (shown && QString::fromUtf8(shown) == QLatin1String(k_version))
		return;

	tips = {};
	QFile file(newInfoPath());
	if (file.open(QIODevice::ReadOnly)) {
		const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
		tips = doc.isArray() ? doc.array() : doc.object().value("tips").toArray();
	} else {
		log_debug(false, k_module, __FILE__, __LINE__, "no newInfo.json; no new-function tips");
	}

	if (global) {
		config_set_string(global, "NewFunctionTipConfig", "DisplayVerison", k_version);
		config_save_safe(global, "tmp", nullptr);
	}
}

void GuideRegisterManager::showTipsLater()
{
	QTimer::singleShot(k_show_delay_ms, this, [this]() {
		if (!tips.isEmpty())
			log_info(false, k_module, __FILE__, __LINE__, "show %d new-function tips",
				 static_cast<int>(tips.size()));
		emit tipsShown(static_cast<int>(tips.size()));
		// TODO(GuideTips): the guide tips decide when the launch wizard shows.
		config_t *global = App() ? App()->GlobalConfig() : nullptr;
		if (!global || !config_get_bool(global, "LauncherConfig", "DontShow"))
			VTOLaunchWizardView::instance()->firstShow();
	});
}
