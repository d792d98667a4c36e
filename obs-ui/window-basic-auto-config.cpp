/*
 * Loads the stream service saved in the profile into the wizard's public fields and the stream
 * page's form, then turns those fields into a new service and new profile values once the user
 * accepts. The constructor depends on its order: saved fields are read before the form is filled,
 * and encoders are probed before the hardware options are set. On acceptance the stream values go
 * into the profile in memory first, and the video and recording step that follows resets video and
 * outputs and saves the profile to disk. A counter on the main window holds outputs off from
 * construction to destruction.
 */
#include "window-basic-auto-config.hpp"

#include "locale.hpp"
#include "qt-wrappers.hpp"
#include "shortcut-filter.hpp"
#include "url-push-button.hpp"
#include "vcam-config.hpp"
#include "velto-login/auth-base.hpp"
#include "window-basic-main.hpp"

#include <libwidgetkit/VTOComboBox.h>

#include <util/config-file.h>
#include <util/platform.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

std::optional<bool> g_auto_config_vcam_for_tests;
std::function<void()> g_auto_config_video_reset_for_tests;

constexpr const char *k_auto_config_log = "[auto-config]";

} // namespace

const char *auto_config_encoder_id(AutoConfig::EncoderKind kind)
{
	switch (kind) {
	case AutoConfig::EncoderKind::Nvenc:
		return "nvenc";
	case AutoConfig::EncoderKind::Qsv:
		return "qsv";
	case AutoConfig::EncoderKind::Amd:
		return "amd";
	// Software and SameAsStream both end here, so a caller that must tell them apart has to test
	// for SameAsStream first, as WriteVideoAndRecording does.
	default:
		return "x264";
	}
}

void AutoConfig::SetVirtualCamAvailableForTesting(std::optional<bool> available)
{
	g_auto_config_vcam_for_tests = available;
}

void AutoConfig::SetVideoResetForTesting(std::function<void()> reset)
{
	g_auto_config_video_reset_for_tests = std::move(reset);
}

bool AutoConfig::VirtualCamAvailable(OBSBasic *main)
{
	if (g_auto_config_vcam_for_tests)
		return *g_auto_config_vcam_for_tests;
	return main && main->vcamEnabled;
}

AutoConfig::AutoConfig(OBSBasic *main_) : QWizard(main_), main(main_)
{
	enable_blocking_message_boxes(true);

	if (proc_handler_t *handler = obs_get_proc_handler()) {
		// The module waits the whole time when Twitch cannot be reached.
		using namespace std::chrono_literals;
		// The scaled wait is cut to whole seconds but never below 1: an unscaled 5000 ms gives 5,
		// while a wait scaled down to 300 ms would give 0 and becomes 1.
		const long long seconds =
			std::max<long long>(1, auto_config::TestWaiter::scaled(5000ms).count() / 1000);
		calldata_t cd = {};
		calldata_set_int(&cd, "seconds", seconds);
		proc_handler_call(handler, "twitch_ingests_refresh", &cd);
		calldata_free(&cd);
	}

	if (main) {
		// The flag records that this wizard raised the counter, so the destructor takes back only
		// its own share.
		++main->disableOutputsRef;
		outputsRefused = true;
	}
	installEventFilter(CreateShortcutFilter(main));

	std::string type;
	ReadServiceFields(type, selectedService, serverUrl, streamKey);

	setWizardStyle(QWizard::ModernStyle);

	streamingPage = new AutoConfigStreamPage(this);
	setPage(StartPageId, new AutoConfigStartPage(this));
	setPage(VideoPageId, new AutoConfigVideoPage(this));
	setPage(StreamPageId, streamingPage);
	setPage(TestPageId, new AutoConfigTestPage(this));
	setWindowTitle(lookup_text("Basic.AutoConfig"));
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

	obs_video_info ovi = {};
	// Without running video the canvas keeps its 1920x1080 defaults.
	if (obs_get_video_info(&ovi)) {
		canvasWidth = int(ovi.base_width);
		canvasHeight = int(ovi.base_height);
	}

	if (obs_properties_t *props = obs_get_service_properties("rtmp_common")) {
		OBSDataAutoRelease settings = obs_data_create();
		// Choosing the service in a scratch settings object and firing the property's modified
		// callback makes libobs fill the server list for it. The profile's own settings are not
		// touched.
		obs_data_set_string(settings, "service", "Twitch");
		obs_property_t *serviceProp = obs_properties_get(props, "service");
		if (serviceProp)
			obs_property_modified(serviceProp, settings);
		obs_property_t *servers = obs_properties_get(props, "server");
		const char *first = servers && obs_property_list_item_count(servers) > 0
					    ? obs_property_list_item_string(servers, 0)
					    : nullptr;
		// The string belongs to the properties object, so it is compared before that object is
		// destroyed.
		twitchAutoIngest = first && std::strcmp(first, "auto") == 0;
		obs_properties_destroy(props);
	}

	usesCustomServer = type == "rtmp_custom";

	AutoConfigStreamPage::Form &page = streamingPage->form();
	if (!selectedService.empty()) {
		// With signals blocked, restoring the saved service does not set off the page's slots half
		// way. The updates they would bring are called by hand below.
		const QSignalBlocker blocker(page.service);
		const QString name = QString::fromStdString(selectedService);
		const int index = page.service->findText(name, Qt::MatchExactly);
		if (index >= 0) {
			page.service->setCurrentIndex(index);
		} else {
			// A saved service that the list does not hold is put in at the top, so that opening
			// the wizard does not replace it with another one.
			page.service->insertItem(0, name);
			page.service->setCurrentIndex(0);
		}
	}
	streamingPage->UpdateServerList();
	streamingPage->UpdateKeyLink();
	streamingPage->UpdateMoreInfoLink();
	streamingPage->lastChosenService.clear();

	if (usesCustomServer) {
		page.customServer->setText(QString::fromStdString(serverUrl));
		const int custom = page.service->findData(int(AutoConfigStreamPage::Custom));
		if (custom >= 0)
			page.service->setCurrentIndex(custom);
	} else {
		// A saved address that is not in the list falls back to the first server.
		const int index = page.server->findData(QString::fromStdString(serverUrl));
		page.server->setCurrentIndex(index >= 0 ? index : 0);
	}
	if (!streamKey.empty())
		page.key->setText(QString::fromStdString(streamKey));

	// Has to come before the multitrack and hardware check boxes are set, as both depend on what
	// it finds.
	ProbeHardwareEncoders();

	if (main) {
		config_t *profile = main->ProfileConfig();
		page.bitrate->setValue(int(config_get_int(profile, "SimpleOutput", "VBitrate")));
		// A profile in which the user never set this counts as a yes; the box is still left
		// unchecked when no hardware encoder was found.
		const bool wish = config_has_user_value(profile, "Stream1", "EnableMultitrackVideo")
					  ? config_get_bool(profile, "Stream1", "EnableMultitrackVideo")
					  : true;
		page.useMultitrackVideo->setChecked(hasHardwareEncoder && wish);
	}

	streamingPage->ServiceChanged();

	if (hasHardwareEncoder) {
		// NVENC is preferred whatever the processor. With only QSV or AMD it depends on the cores:
		// 4 physical cores check the box, 8 leave it unchecked.
		page.preferHardware->setChecked(hasNvenc || os_get_physical_cores() <= 4);
	} else {
		// The form holds this box in a QPointer, which turns null here; code that reads it later
		// has to test it.
		delete page.preferHardware.data();
	}

	setOptions(QWizard::WizardOptions());
	setButtonText(QWizard::FinishButton, lookup_text("Basic.AutoConfig.ApplySettings"));
	setButtonText(QWizard::BackButton, lookup_text("Back"));
	setButtonText(QWizard::NextButton, lookup_text("Next"));
	setButtonText(QWizard::CancelButton, lookup_text("Cancel"));
}

AutoConfig::~AutoConfig()
{
	// A test thread still running reads this object's fields: it ends before
	// they go.
	if (auto *tests = qobject_cast<AutoConfigTestPage *>(page(TestPageId)))
		tests->cleanupPage();
	if (main && outputsRefused)
		main->disableOutputsRef = std::max(0, main->disableOutputsRef - 1);
	enable_blocking_message_boxes(false);
}

// The base class closes the dialog first, and a cancelled wizard writes nothing. The stream
// service is replaced only when streaming was the priority; the video and recording values are
// written on every acceptance.
void AutoConfig::done(int result)
{
	QWizard::done(result);
	if (result != QDialog::Accepted)
		return;
	if (priority == Priority::Streaming)
		WriteStreamService();
	WriteVideoAndRecording();
}

// Servers are filtered only for Twitch, with the filter active and at least one region switched
// off. The region comes from the start of the name: "EU: Example" follows allowEu, and a null name
// or an unknown prefix follows allowOther.
bool AutoConfig::ServerInChosenRegions(const char *name) const
{
	if (!regionFilterActive)
		return true;
	if (allowUs && allowEu && allowAsia && allowOther)
		return true;
	if (serviceKind != ServiceKind::Twitch)
		return true;
	const auto begins = [name](const char *prefix) {
		return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
	};
	if (begins("US West:") || begins("US East:") || begins("US Central:"))
		return allowUs;
	if (begins("EU:"))
		return allowEu;
	if (begins("Asia:"))
		return allowAsia;
	return allowOther;
}

void AutoConfig::ProbeHardwareEncoders()
{
	// Several flags can be set on one machine. They are only ever raised here, never cleared.
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &id); i++) {
		if (!id)
			continue;
		if (std::strcmp(id, "ffmpeg_nvenc") == 0) {
			hasNvenc = hasHardwareEncoder = true;
		} else if (std::strcmp(id, "obs_qsv11") == 0) {
			hasQsv = hasHardwareEncoder = true;
		} else if (std::strcmp(id, "h264_texture_amf") == 0) {
			hasAmd = hasHardwareEncoder = true;
		}
	}
}

// An empty type means that no service file could be read. The type can be set while the result is
// null, when the file has no settings object.
OBSDataAutoRelease AutoConfig::ReadServiceFile(std::string &type) const
{
	type.clear();
	if (!main)
		return nullptr;
	char path[512] = "";
	if (main->ProfileFilePath(path, sizeof(path), "service.json") <= 0)
		return nullptr;
	// Falls back to the copy with the "bak" extension when the main file cannot be read.
	OBSDataAutoRelease data = obs_data_create_from_json_file_safe(path, "bak");
	if (!data)
		return nullptr;
	obs_data_set_default_string(data, "type", "rtmp_common");
	type = obs_data_get_string(data, "type");
	return obs_data_get_obj(data, "settings");
}

void AutoConfig::ReadServiceFields(std::string &type, std::string &service, std::string &server, std::string &key) const
{
	OBSDataAutoRelease settings = ReadServiceFile(type);
	service = settings ? obs_data_get_string(settings, "service") : "";
	server = settings ? obs_data_get_string(settings, "server") : "";
	key = settings ? obs_data_get_string(settings, "key") : "";
}

// Hotkeys of the old service are saved before it is replaced and handed to the new one, so the
// user's bindings survive the change.
void AutoConfig::WriteStreamService()
{
	if (!main)
		return;
	OBSDataAutoRelease hotkeys = obs_hotkeys_save_service(main->GetService());
	OBSDataAutoRelease settings = obs_data_create();
	if (!usesCustomServer)
		obs_data_set_string(settings, "service", selectedService.c_str());
	obs_data_set_string(settings, "server", serverUrl.c_str());
	obs_data_set_string(settings, "key", streamKey.c_str());

	OBSServiceAutoRelease created = obs_service_create(usesCustomServer ? "rtmp_custom" : "rtmp_common",
							   "default_service", settings, hotkeys);
	// Leaving here keeps the old service, its account and the profile's stream values together as
	// they were.
	if (!created) {
		blog(LOG_WARNING, "%s the new stream service could not be created", k_auto_config_log);
		return;
	}
	main->SetService(created);
	main->SaveService();

	main->SetAuth(streamingPage->account);
	if (const std::shared_ptr<Auth> account = main->GetAuth()) {
		// No account type is registered (channels sign in through the studio's own flow): no panels to load.
		emit main->BroadcastFlowEnabled(account->broadcastFlow());
	} else {
		emit main->BroadcastFlowEnabled(false);
	}

	config_t *profile = main->ProfileConfig();
	config_set_int(profile, "SimpleOutput", "VBitrate", streamBitrateKbps);
	config_set_string(profile, "SimpleOutput", "StreamEncoder", auto_config_encoder_id(streamEncoder));
	config_remove_value(profile, "SimpleOutput", "UseAdvanced");
	config_set_bool(profile, "Stream1", "EnableMultitrackVideo", multitrack.configReceived);
	if (multitrack.targetKbps)
		config_set_int(profile, "Stream1", "MultitrackVideoTargetBitrate", *multitrack.targetKbps);
	else
		config_remove_value(profile, "Stream1", "MultitrackVideoTargetBitrate");
	if (multitrack.measuredKbps) {
		// A measured rate of at least 90% of the target leaves the limit automatic: 5700 of 6000
		// is 0.95. At 4800 of 6000, or with no target to compare with, the measured rate itself is
		// stored as the limit. Without a measurement neither value is changed.
		if (multitrack.targetKbps && double(*multitrack.measuredKbps) / double(*multitrack.targetKbps) >= 0.9) {
			config_set_bool(profile, "Stream1", "MultitrackVideoMaximumAggregateBitrateAuto", true);
		} else {
			config_set_bool(profile, "Stream1", "MultitrackVideoMaximumAggregateBitrateAuto", false);
			config_set_int(profile, "Stream1", "MultitrackVideoMaximumAggregateBitrate",
				       *multitrack.measuredKbps);
		}
	}
}

void AutoConfig::WriteVideoAndRecording()
{
	if (!main)
		return;
	config_t *profile = main->ProfileConfig();
	// SameAsStream leaves the profile's recording encoder alone, since the id lookup would turn it
	// into "x264".
	if (recordEncoder != EncoderKind::SameAsStream)
		config_set_string(profile, "SimpleOutput", "RecEncoder", auto_config_encoder_id(recordEncoder));
	config_set_string(profile, "Output", "Mode", "Simple");
	config_set_string(profile, "SimpleOutput", "RecQuality",
			  recordQuality == RecordQuality::HighQuality ? "Small" : "Stream");
	config_set_int(profile, "Video", "BaseCX", canvasWidth);
	config_set_int(profile, "Video", "BaseCY", canvasHeight);
	config_set_int(profile, "Video", "OutputCX", outputWidth);
	config_set_int(profile, "Video", "OutputCY", outputHeight);
	// UseCurrent leaves both frame rate values as they are. Otherwise the numerator is stored as
	// text, so 60 becomes "60".
	if (fpsChoice != FpsChoice::UseCurrent) {
		config_set_uint(profile, "Video", "FPSType", 0);
		config_set_string(profile, "Video", "FPSCommon", std::to_string(fpsNumerator).c_str());
	}
	// The new sizes and frame rate are in the profile by now, ready for the reset to read, and the
	// outputs are rebuilt after the video.
	if (g_auto_config_video_reset_for_tests)
		g_auto_config_video_reset_for_tests();
	else
		main->ResetVideo();
	main->ResetOutputs();
	// This also saves what WriteStreamService put into the profile, which does not save it itself.
	config_save_safe(profile, "tmp", nullptr);
}
