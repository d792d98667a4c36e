// Installing a scene template as a new, current scene collection.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/analytics-report.hpp"
#include "message-boxes.hpp"
#include "scene-templates/VTONodeManager.h"

namespace {
constexpr const char *k_template_frame_module = "main/main-frame";
constexpr const char *k_template_report_path = "/veltopc/scenetemplate";
} // namespace

bool OBSBasic::installSceneTemplate(const SceneTemplateInstallInfo &info, bool check)
{
	auto commonError = [this] {
		alert_information(this, lookup_text("Alert.Title"), lookup_text("SceneTemplate.Install.Common.Error"));
		return false;
	};
	if (info.name.isEmpty() || info.directory.isEmpty())
		return commonError();
	// TODO(installSceneTemplate prompts): the version requirement and canvas-resolution questions.
	QString output;
	const int code = VTONodeManager::instance().installTemplate(info.name, info.directory, output);
	if (code == 3 || code == 5) {
		QString version = info.version.trimmed();
		if (version.startsWith(QLatin1String(">=")))
			version = version.mid(2).trimmed();
		else if (version.startsWith(QLatin1Char('>')))
			version = version.mid(1).trimmed();
		alert_information(this, lookup_text("Alert.Title"),
				  lookup_text("SceneTemplate.Install.Source.Not.Found.Error").arg(version));
		return false;
	}
	if (code != 0)
		return commonError();
	if (importSceneCollectionFile(this, output, SceneCollectionImportOrigin::FromSceneTemplate, false).isEmpty())
		return commonError();
	if (check) {
		const QByteArray name = info.name.toUtf8();
		const QByteArray id = info.templateId.toUtf8();
		log_ex(false, VTO_LOG_INFO, k_template_frame_module, __FILE__, __LINE__,
		       {{"sceneTemplateId", id.constData()}}, "install %s scene template success.", name.constData());
		send_analytics(QString::fromLatin1(k_template_report_path),
			       {{QStringLiteral("templateId"), info.templateId}}, false);
	}
	CreateDefaultAudioDevices();
	return true;
}
