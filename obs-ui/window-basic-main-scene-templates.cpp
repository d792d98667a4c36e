// Installing a scene template as a new, current scene collection.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "log/studio-reports.hpp"
#include "message-boxes.hpp"
#include "scene-template-nodes.hpp"
#include "studio-window.hpp"

#include <host-api/version-check.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QPointer>
#include <QVersionNumber>

#include <cmath>
#include <optional>

namespace {
constexpr const char *k_template_frame_module = "main/main-frame";
constexpr const char *k_template_report_path = "/veltopc/scenetemplate";
constexpr const char *k_template_module = "main/scene-template";

// The version a requirement names, without its ">=" or ">".
QString template_version_text(const QString &requirement)
{
	QString version = requirement.trimmed();
	if (version.startsWith(QLatin1String(">=")))
		version = version.mid(2).trimmed();
	else if (version.startsWith(QLatin1Char('>')))
		version = version.mid(1).trimmed();
	return version;
}

// True as soon as one item of the scene, at any depth of groups, has a newer replacement.
// Returning false from the callback ends the enumeration, so a hit in one item can't be
// overwritten by the recursive result of a later group.
bool template_items_updated(obs_scene_t *scene)
{
	bool updated = false;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			bool &found = *static_cast<bool *>(param);
			obs_source_t *source = obs_sceneitem_get_source(item);
			// An item without a source gives a null id and goes on to the group test instead of
			// being looked up.
			const char *id = source ? obs_source_get_id(source) : nullptr;
			if (id && SceneTemplateNodes::instance().hasAvailableReplacement(QString::fromUtf8(id)))
				found = true;
			else if (obs_sceneitem_is_group(item))
				found = template_items_updated(obs_sceneitem_group_get_scene(item));
			return !found;
		},
		&updated);
	return updated;
}

} // namespace

// Walks the scenes of the loaded collection and stops at the first hit. Groups are skipped here
// because template_items_updated already enters them through the scenes that hold them.
bool sceneCollectionHasUpdatedTemplateSources()
{
	bool updated = false;
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			bool &found = *static_cast<bool *>(param);
			if (!obs_source_is_group(source))
				found = template_items_updated(obs_scene_from_source(source));
			return !found;
		},
		&updated);
	return updated;
}

// An empty requirement accepts any program version. A malformed one gives no result from
// vto_check_version, which is logged and refused, so that a template with an unreadable
// requirement is not installed.
bool OBSBasic::checkSceneTemplateVersion(const QString &version)
{
	if (version.isEmpty())
		return true;
	const QVersionNumber program(vto_get_velto_version_major(), vto_get_velto_version_minor(),
				     vto_get_velto_version_patch());
	const std::optional<bool> passed = vto_check_version(version.toUtf8(), program);
	if (passed)
		return *passed;
	// Keeps the bytes alive for the log call, which takes a bare pointer.
	const QByteArray text = version.toUtf8();
	log_warn(false, k_template_module, __FILE__, __LINE__, "scene template item version: %s is a wrong format",
		 text.constData());
	return false;
}

// The version is the bare number from template_version_text, put into the question's text. Cancel
// is the default button, and any answer but Ok leaves without asking for updates. The check has to
// come before its result is read.
void OBSBasic::promptSceneTemplateAppUpdate(const QString &version)
{
	const VTOAlertView::ButtonMap buttons{{QDialogButtonBox::Ok, QObject::tr("Update.Bottom.Force.Button.Text")},
					      {QDialogButtonBox::Cancel, QObject::tr("Cancel")}};
	const QDialogButtonBox::StandardButton answer =
		VTOAlertView::question(this, lookup_text("Alert.Title"),
				       lookup_text("SceneTemplate.Install.Source.Not.Found.Error").arg(version),
				       buttons, QDialogButtonBox::Cancel, std::nullopt, QVariantMap());
	if (answer != QDialogButtonBox::Ok)
		return;
	checkAppUpdate();
	// Without an update offered there is nothing to download.
	if (getCheckUpdateResult() == 1)
		startDownloading(false);
}

// True means that the install may go on, not that the sizes match: it is also the answer when the
// user keeps the present canvas. False stops the install.
bool OBSBasic::checkSceneTemplateResolution(const SceneTemplateInstallInfo &info)
{
	config_t *profile = ProfileConfig();
	const auto baseCx = float(config_get_uint(profile, "Video", "BaseCX"));
	const auto baseCy = float(config_get_uint(profile, "Video", "BaseCY"));
	const int fps = int(config_get_int(profile, "Video", "FPSInt"));
	// A template that gives no size has nothing to match.
	if (info.width <= 0 || info.height <= 0)
		return true;
	// Only the shape counts: a template scales to any canvas of its aspect.
	if (baseCy > 0 && std::fabs(baseCx / baseCy - float(info.width) / float(info.height)) < 0.0001f)
		return true;

	const VTOAlertView::ButtonMap buttons{{QDialogButtonBox::Yes, lookup_text("SceneTemplate.Change.resolution")},
					      {QDialogButtonBox::Cancel, lookup_text("SceneTemplate.Keep.resolution")}};
	// A square template gets the vertical text, as only a height below the width counts as
	// horizontal.
	const char *text =
		info.height < info.width ? "SceneTemplate.Horizontal.Template" : "SceneTemplate.Vertical.Template";
	const QDialogButtonBox::StandardButton answer =
		VTOAlertView::information(this, lookup_text("Alert.title"), lookup_text(text), buttons,
					  QDialogButtonBox::Yes, std::nullopt, QVariantMap());
	if (answer != QDialogButtonBox::Yes)
		return true;
	// The canvas can't be resized while video is in use by an output, so the user is told which
	// kind of output holds it and the install ends here. Choosing to keep the canvas returned
	// earlier and is not blocked by a running output.
	if (obs_video_active()) {
		const bool virtualCamOnly = VirtualCamActive() && !channelsLivingOrRecording();
		message_box_information(
			this, lookup_text("Alert.Title"),
			lookup_text(virtualCamOnly ? "Resolution.VirtualCamIsActived" : "Resolution.InputIsActived"));
		return false;
	}
	// With no handler set the canvas stays as it is and the install still goes on.
	if (const auto &apply = studio_dialogs().templateResolution)
		apply(info.width, info.height, fps);
	return true;
}

// Sets the window's fromSceneTemplate flag from the collection's data, then warns if its sources
// have newer versions. Data without its own value for the key counts as coming from a template; an
// explicit false ends the check. Null data leaves the flag as it was.
void OBSBasic::checkSceneTemplateSourceUpdate(obs_data_t *data)
{
	if (!data)
		return;
	if (obs_data_has_user_value(data, "fromSceneTemplate")) {
		fromSceneTemplate = obs_data_get_bool(data, "fromSceneTemplate");
		if (!fromSceneTemplate)
			return;
	} else {
		fromSceneTemplate = true;
	}
	if (!sceneCollectionHasUpdatedTemplateSources())
		return;
	// The warning waits for the banner, and the window may be destroyed before then, so the
	// callback holds a guarded pointer and does nothing once it is null.
	const vto::QObjectPtr<OBSBasic> guarded(this);
	runAfterBannerShown([guarded](QWidget *mainView) {
		OBSBasic *window = guarded.get();
		if (!window)
			return;
		// The alert opens in a later call, by which time this view may be gone; the window is then
		// the parent instead.
		QPointer<QWidget> parent(mainView);
		vto_async_invoke(window, [window, parent] {
			VTOAlertView::warning(parent ? parent.data() : window, window->tr("Alert.Title"),
					      lookup_text("SceneTemplate.Install.Source.Has.Update.Tip"),
					      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		});
	});
}

// Runs in a fixed order: version, canvas shape, template nodes, then import of the collection file
// the nodes wrote. Each step can end the install with false after telling the user. With check
// false, the canvas question, the success log and the usage report are left out, but the version
// is still tested.
bool OBSBasic::installSceneTemplate(const SceneTemplateInstallInfo &info, bool check)
{
	auto commonError = [this] {
		alert_information(this, lookup_text("Alert.Title"), lookup_text("SceneTemplate.Install.Common.Error"));
		return false;
	};
	if (info.name.isEmpty() || info.directory.isEmpty())
		return commonError();
	if (!checkSceneTemplateVersion(info.version)) {
		promptSceneTemplateAppUpdate(template_version_text(info.version));
		return false;
	}
	if (check && !checkSceneTemplateResolution(info))
		return false;
	QString output;
	const int code = SceneTemplateNodes::instance().installTemplate(info.name, info.directory, output);
	// These two results are answered like a failed version check, with the offer to update the
	// program; other nonzero results get the common error.
	if (code == 3 || code == 5) {
		promptSceneTemplateAppUpdate(template_version_text(info.version));
		return false;
	}
	if (code != 0)
		return commonError();
	// Taken before the import but shown only after it succeeds, so a failed import gives one error
	// and no list of what was left out.
	const QStringList leftOut = SceneTemplateNodes::instance().takeLeftOut();
	if (importSceneCollectionFile(this, output, SceneCollectionImportOrigin::FromSceneTemplate, false).isEmpty())
		return commonError();
	if (!leftOut.isEmpty())
		alert_information(this, lookup_text("Alert.Title"),
				  lookup_text("SceneTemplate.Install.LeftOut").arg(leftOut.join(QLatin1Char('\n'))));
	if (check) {
		// Named locals, because the log call takes pointers into these byte arrays.
		const QByteArray name = info.name.toUtf8();
		const QByteArray id = info.templateId.toUtf8();
		log_ex(false, VTO_LOG_INFO, k_template_frame_module, __FILE__, __LINE__,
		       {{"sceneTemplateId", id.constData()}}, "install %s scene template success.", name.constData());
		report_analytics(QString::fromLatin1(k_template_report_path),
				 {{QStringLiteral("templateId"), info.templateId}}, false);
	}
	CreateDefaultAudioDevices();
	return true;
}
