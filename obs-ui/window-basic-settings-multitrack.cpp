// Whether the stream destination offers multitrack video, which of the
// group's and the Output page's controls are usable with it, and the network
// options that only RTMP destinations take.

#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "multitrack-video-output.hpp"
#include "rtmp-services-answers.hpp"
#include "studio-window.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <obs.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// A text is filled only for the markers it has: "%1 on %2" with "A" and "B" becomes "A on B", a
// text with only %1 drops the second value, and one with neither comes back unchanged. Both values
// go into one arg() call, so a "%1" inside the first value is not filled again.
QString mt_fill(const QString &text, const QString &first, const QString &second = QString())
{
	if (!second.isNull() && text.contains("%2"))
		return text.arg(first, second);
	return text.contains("%1") ? text.arg(first) : text;
}

bool mt_any_output_active(OBSBasic *main)
{
	return main && (main->StreamingActive() || main->RecordingActive() || main->ReplayBufferActive() ||
			main->VirtualCamActive());
}

// A single active custom channel named Twitch streams to Twitch, whatever its protocol.
bool mt_single_twitch_channel(const OBSBasic *main)
{
	// Without a main window the list is empty, so the size test below answers false.
	const QList<OBSBasic::LivePlatform> active =
		main ? main->activeLivePlatforms() : QList<OBSBasic::LivePlatform>();
	if (active.size() != 1)
		return false;
	return active.front().type >= 3 && active.front().name == QLatin1String("Twitch");
}

QString mt_service_name()
{
	OBSBasic *basic = studio_window();
	return basic ? basic->getServiceName() : QString();
}

} // namespace

// Decides whether multitrack video is offered, sets the group's controls to match, and ends by
// setting or releasing the three locks on the Output page. It works from the current state of the
// widgets, so it can be run again after a change.
void OBSBasicSettings::UpdateMultitrackVideo()
{
	const bool active = mt_any_output_active(main);
	const QString serviceName = mt_service_name();
	const QByteArray service = serviceName.toUtf8();

	bool offered = protocol.startsWith(QLatin1String("RTMP"));
	if (!offered)
		offered = mt_single_twitch_channel(main);
	// Dual output withdraws the offer but leaves the box ticked, so the choice is still there when
	// dual output goes off. The two branches below untick it, because there the service itself
	// does not offer the feature.
	if (offered && vto_is_dual_output_on()) {
		offered = false;
	} else if (offered && multitrackServiceQuery) {
		offered = multitrackServiceQuery(serviceName);
		if (!offered && ui->enableMultitrackVideo->isChecked())
			ui->enableMultitrackVideo->setChecked(false);
	} else if (offered) {
		offered = rtmp_services::offers_multitrack_video(serviceName);
		if (!offered && ui->enableMultitrackVideo->isChecked())
			ui->enableMultitrackVideo->setChecked(false);
	}

	ui->multitrackVideoGroupBox->setVisible(offered);
	ui->enableMultitrackVideo->setEnabled(!active);

	// Read only now, since the branches above may have unticked the box.
	const bool enabled = ui->enableMultitrackVideo->isChecked();
	const bool usable = !active && enabled;
	const bool developer = offered && is_multitrack_video_dev_mode();
	for (QWidget *widget : {static_cast<QWidget *>(ui->multitrackVideoMaximumAggregateBitrateLabel),
				static_cast<QWidget *>(ui->multitrackVideoMaximumAggregateBitrateAuto),
				static_cast<QWidget *>(ui->multitrackVideoMaximumVideoTracksLabel),
				static_cast<QWidget *>(ui->multitrackVideoMaximumVideoTracksAuto)})
		widget->setEnabled(usable);
	// The limits need more than their Auto boxes do: with the feature on, no output running and
	// Auto ticked, the Auto box can be used but the number stays grey.
	ui->multitrackVideoMaximumAggregateBitrate->setEnabled(
		usable && !ui->multitrackVideoMaximumAggregateBitrateAuto->isChecked());
	ui->multitrackVideoMaximumVideoTracks->setEnabled(usable &&
							  !ui->multitrackVideoMaximumVideoTracksAuto->isChecked());
	for (QWidget *widget : {static_cast<QWidget *>(ui->multitrackVideoStreamDumpEnable),
				static_cast<QWidget *>(ui->multitrackVideoConfigOverrideEnable)}) {
		widget->setVisible(developer);
		widget->setEnabled(usable);
	}
	for (QWidget *widget : {static_cast<QWidget *>(ui->multitrackVideoConfigOverrideLabel),
				static_cast<QWidget *>(ui->multitrackVideoConfigOverride)}) {
		widget->setVisible(developer);
		widget->setEnabled(usable && ui->multitrackVideoConfigOverrideEnable->isChecked());
	}

	ui->multitrackVideoNoticeBox->setVisible(false);
	// All three locks are released before leaving. Otherwise controls locked for an earlier
	// destination would stay grey for one that offers nothing.
	if (!offered) {
		LockSimpleStreaming(false);
		LockStreamEncoderForMultitrack(false);
		LockTrackBitratesForMultitrack(false);
		return;
	}

	// The service's details, as its list fills them in for the name.
	OBSDataAutoRelease details = obs_data_create();
	// Has to be set before obs_property_modified, whose callback looks up the service by this name
	// and writes its values into the same object.
	obs_data_set_string(details, "service", service.constData());
	if (obs_properties_t *props = obs_get_service_properties("rtmp_common")) {
		if (obs_property_t *property = obs_properties_get(props, "service"))
			obs_property_modified(property, details);
		// The property belongs to this list and goes with it; what the callback wrote stays in
		// details.
		obs_properties_destroy(props);
	}
	const QString name = obs_data_has_user_value(details, "multitrack_video_name")
				     ? QString::fromUtf8(obs_data_get_string(details, "multitrack_video_name"))
				     : lookup_text("Basic.Settings.Stream.MultitrackVideoLabel");
	ui->enableMultitrackVideo->setText(mt_fill(lookup_text("Basic.Settings.Stream.EnableMultitrackVideo"), name));
	if (obs_data_has_user_value(details, "multitrack_video_disclaimer")) {
		ui->multitrackVideoInfo->setVisible(true);
		ui->multitrackVideoInfo->setText(
			QString::fromUtf8(obs_data_get_string(details, "multitrack_video_disclaimer")));
	} else {
		ui->multitrackVideoInfo->setText(mt_fill(lookup_text("MultitrackVideo.Info"), name, serviceName));
	}
	ui->multitrackVideoNotice->setText(mt_fill(lookup_text("Basic.Settings.MultitrackVideoDisabledSettings"),
						   ui->service->currentText(), name));
	// The locks follow the tick and not usable: a running output greys the group but must not
	// release what the tick has locked.
	LockSimpleStreaming(enabled);
	LockStreamEncoderForMultitrack(enabled);
	LockTrackBitratesForMultitrack(enabled);
}

void OBSBasicSettings::refreshNetworkOptions()
{
	// The network options of the Advanced page only apply to RTMP.
	const bool rtmp = protocol.contains(QLatin1String("RTMP"));
	ui->advNetworkDisabled->setVisible(!rtmp);
	for (QWidget *widget : {static_cast<QWidget *>(ui->bindToIPLabel), static_cast<QWidget *>(ui->bindToIP),
				static_cast<QWidget *>(ui->dynBitrate), static_cast<QWidget *>(ui->ipFamilyLabel),
				static_cast<QWidget *>(ui->ipFamily), static_cast<QWidget *>(ui->enableNewSocketLoop),
				static_cast<QWidget *>(ui->enableLowLatencyMode)})
		widget->setVisible(rtmp);
	// Debian's libobs 29 RTMP output has no IP family to choose: the row was
	// an empty box.
	const bool families = ui->ipFamily->count() > 0;
	// These two come after the loop, which showed them by protocol alone; run earlier, the loop
	// would bring the empty row back.
	ui->ipFamilyLabel->setVisible(rtmp && families);
	ui->ipFamily->setVisible(rtmp && families);
}
