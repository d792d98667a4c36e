#include "ui-validation.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"

#include <host-api/alert-sink.h>
#include <obs-compat/obs-compat.h>

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <cstring>

namespace {

bool has_text(const char *text)
{
	return text && *text;
}

} // namespace

int count_video_sources()
{
	int count = 0;
	// libobs' lists do not exist before it starts.
	if (!obs_initialized())
		return count;
	obs_enum_sources(
		[](void *param, obs_source_t *source) {
			if (obs_source_get_output_flags(source) & OBS_SOURCE_VIDEO)
				++*static_cast<int *>(param);
			return true;
		},
		&count);
	return count;
}

bool UIValidation::NoSourcesConfirmation(QWidget *parent)
{
	if (count_video_sources() > 0 || !parent || !parent->isVisible())
		return true;

	const QString text = lookup_text("NoSources.Text") + "\n\n" + lookup_text("NoSources.Text.AddSource");
	const auto answer =
		alert_question_with_buttons(parent, lookup_text("Confirm"), text,
					    QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
	return answer == QDialogButtonBox::Yes;
}

StreamSettingsChoice UIValidation::CheckStreamSettings(QWidget *parent, OBSService service)
{
	if (obs_service_can_try_to_connect(service))
		return StreamSettingsChoice::Proceed;

	const bool hasUrl = has_text(obs_service_get_connect_info(service, OBS_SERVICE_CONNECT_INFO_SERVER_URL));
	// A custom server's address may carry the key.
	const char *id = obs_service_get_id(service);
	const bool hasKey = has_text(obs_service_get_connect_info(service, OBS_SERVICE_CONNECT_INFO_STREAM_KEY)) ||
			    (id && std::strcmp(id, "rtmp_custom") == 0);
	const char *message = "Basic.Settings.Stream.MissingUrl";
	if (!hasUrl && !hasKey)
		message = "Basic.Settings.Stream.MissingUrlAndApiKey";
	else if (hasUrl && !hasKey)
		message = "Basic.Settings.Stream.MissingStreamKey";
	// Not held while the box waits for the user.
	service = nullptr;

	const QString title = lookup_text("Basic.Settings.Stream.MissingSettingAlert");
	const QString settingsText = lookup_text("Basic.Settings.Stream.StreamSettingsWarning");
	const QString cancelText = lookup_text("Cancel");

	// The sink sees the settings button as Open and the cancel button as Cancel.
	vto::alerts::AlertRequest request;
	request.kind = QStringLiteral("warning");
	request.title = title;
	request.message = lookup_text(message);
	request.buttons = int(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
	request.defaultButton = int(QDialogButtonBox::Open);
	request.buttonLabels = {{int(QDialogButtonBox::Open), settingsText},
				{int(QDialogButtonBox::Cancel), cancelText}};
	if (const std::optional<int> answered = vto::alerts::answer(request)) {
		if (*answered == int(QDialogButtonBox::Open))
			return StreamSettingsChoice::ShowSettings;
		if (*answered == int(QDialogButtonBox::Cancel))
			return StreamSettingsChoice::CancelStart;
		return StreamSettingsChoice::Proceed;
	}

	QMessageBox box(parent);
	box.setWindowTitle(title);
	box.setText(request.message);
	box.setIcon(QMessageBox::Warning);
	QPushButton *settingsButton = box.addButton(settingsText, QMessageBox::NoRole);
	QPushButton *cancelButton = box.addButton(cancelText, QMessageBox::NoRole);
	box.setDefaultButton(settingsButton);
	box.setEscapeButton(cancelButton);
	box.exec();

	if (box.clickedButton() == settingsButton)
		return StreamSettingsChoice::ShowSettings;
	if (box.clickedButton() == cancelButton)
		return StreamSettingsChoice::CancelStart;
	return StreamSettingsChoice::Proceed;
}
