#include "ui-validation.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"

#include <libwidgetkit/VTOAlertView.h>
#include <obs-compat/obs-compat.h>

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QWidget>

#include <atomic>
#include <cstring>

namespace {

// Asked once a run: someone who chose to go on with an empty scene is not
// asked again at every start.
std::atomic<bool> no_sources_answered{false};

bool current_scene_has_sources()
{
	OBSSourceAutoRelease source = obs_frontend_get_current_scene();
	obs_scene_t *scene = obs_scene_from_source(source);
	if (!scene)
		return false;
	bool found = false;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *, void *param) {
			*static_cast<bool *>(param) = true;
			return false;
		},
		&found);
	return found;
}

bool has_text(const char *text)
{
	return text && *text;
}

} // namespace

bool UIValidation::NoSourcesConfirmation(QWidget *parent)
{
	if (current_scene_has_sources() || no_sources_answered.load())
		return true;
	if (!parent || !parent->isVisible())
		return true;

	const QString text = lookup_text("NoSources.Text") + "\n\n" + lookup_text("NoSources.Text.AddSource");
	const auto answer = alert_question_with_buttons(parent, lookup_text("Confirm"), text,
							 QDialogButtonBox::Yes | QDialogButtonBox::No,
							 QDialogButtonBox::NoButton);
	no_sources_answered = true;
	return answer == QDialogButtonBox::Yes;
}

void UIValidation::ForgetNoSourcesAnswer()
{
	no_sources_answered = false;
}

StreamSettingsAction UIValidation::StreamSettingsConfirmation(QWidget *parent, obs_service_t *service)
{
	if (obs_service_can_try_to_connect(service))
		return StreamSettingsAction::ContinueStream;

	// libobs decides what the service needs (a custom server's address may
	// carry its key); the message names what is empty.
	const bool urlMissing = !has_text(obs_service_get_connect_info(service, OBS_SERVICE_CONNECT_INFO_SERVER_URL));
	const bool keyMissing = !has_text(obs_service_get_connect_info(service, OBS_SERVICE_CONNECT_INFO_STREAM_KEY));
	const char *message = "Basic.Settings.Stream.MissingStreamKey";
	if (urlMissing && keyMissing)
		message = "Basic.Settings.Stream.MissingUrlAndApiKey";
	else if (urlMissing)
		message = "Basic.Settings.Stream.MissingUrl";

	const VTOAlertView::ButtonMap buttons{
		{QDialogButtonBox::Open, lookup_text("Basic.Settings.Stream.StreamSettingsWarning")},
		{QDialogButtonBox::Cancel, lookup_text("Cancel")},
	};
	const auto pressed = VTOAlertView::warning(parent, lookup_text("Basic.Settings.Stream.MissingSettingAlert"),
						   lookup_text(message), buttons, QDialogButtonBox::Open);
	return pressed == QDialogButtonBox::Open ? StreamSettingsAction::OpenSettings : StreamSettingsAction::Cancel;
}
