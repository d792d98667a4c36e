// The stream destination of the settings dialog: the services the single
// active channel allows, their ingest servers and the key, loaded from the
// main window's service and installed back into it.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "studio-window.hpp"
#include "velto-login/auth-base.hpp"
#include "window-basic-main.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/layout-gaps.hpp>
#include <obs-compat/obs-compat.h>

#include <obs-frontend-api.h>
#include <util/config-file.h>

#include <QSignalBlocker>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Moves the stream destination between the main window's service and the settings page.
// setUpStreamPage() fills the service box from what the single active channel allows, and
// loadStreamService() copies the current service into the controls with loading set. A change of
// service refreshes account, servers, key label, protocol, encoders and limits in that order.
// saveStreamService() builds a new service from the controls and installs it, while
// SpawnTempService() builds one without installing it, for code that needs the unsaved choice. The
// steps share loading, lastService, lastServiceIdx, protocol and pageAccount, so their order
// matters.
constexpr const char *k_stream_module = "main/setting";
// Item data that marks the WHIP entry of the service box. The other entries carry no data, so
// isWhipDestination() does not depend on their text.
constexpr int k_whip_item = 3;
constexpr int k_live_everywhere = 4;

// Item data of the "specify custom server" entry. The other server entries hold strings, a URL or
// "auto", so comparing with this UUID cannot confuse them. The static is built on first use and
// shared from then on.
const QVariant &custom_server_item_id()
{
	static const QVariant id = QVariant::fromValue(QUuid(QStringLiteral("{241da255-70f2-4bbb-bef7-509695bf8e65}")));
	return id;
}

QString service_name_text(obs_data_t *settings, const char *key)
{
	return QString::fromUtf8(obs_data_get_string(settings, key));
}

// What the common service reports for a service name once its name is set:
// the server list, and in the settings the key and more-info links.
using RtmpServerList = std::vector<std::pair<QString, QString>>;

struct CommonServiceInfo {
	RtmpServerList servers;
	QString streamKeyLink;
	QString moreInfoLink;
};

// Lets the common service fill in its own properties for one service name and reads the answer. An
// empty name or missing properties give an empty result, which callers take as no servers and no
// links.
CommonServiceInfo common_service_info(const QString &name)
{
	CommonServiceInfo info;
	if (name.isEmpty())
		return info;
	obs_properties_t *props = obs_get_service_properties("rtmp_common");
	if (!props)
		return info;
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "service", name.toUtf8().constData());
	// Marking the property as modified runs the service's callback, which fills the server list
	// and the links for the name just set. Reading either before this call would miss them.
	if (obs_property_t *service = obs_properties_get(props, "service"))
		obs_property_modified(service, settings);
	if (obs_property_t *list = obs_properties_get(props, "server")) {
		const size_t count = obs_property_list_item_count(list);
		for (size_t i = 0; i < count; i++) {
			const QString text = QString::fromUtf8(obs_property_list_item_name(list, i));
			const QString url = QString::fromUtf8(obs_property_list_item_string(list, i));
			// An entry needs both a label and a URL; one without the other is dropped.
			if (!text.isEmpty() && !url.isEmpty())
				info.servers.emplace_back(text, url);
		}
	}
	info.streamKeyLink = service_name_text(settings, "stream_key_link");
	info.moreInfoLink = service_name_text(settings, "more_info_link");
	// The properties are owned here and must be destroyed; the strings in info are copies and
	// outlive them.
	obs_properties_destroy(props);
	return info;
}

// The single active platform, unless none or more than one is active.
std::optional<OBSBasic::LivePlatform> single_active_platform(const OBSBasic *main)
{
	// A null main window counts as no active platform, so callers get the same empty answer as for
	// several platforms.
	const QList<OBSBasic::LivePlatform> platforms =
		main ? main->activeLivePlatforms() : QList<OBSBasic::LivePlatform>();
	if (platforms.size() != 1)
		return std::nullopt;
	return platforms.front();
}

// A single custom RTMP-type channel named "Twitch": it keeps the server the
// user picked in its own record.
std::optional<OBSBasic::LivePlatform> single_custom_twitch_platform(const OBSBasic *main)
{
	auto platform = single_active_platform(main);
	if (platform && platform->type >= 3 && platform->name == QLatin1String("Twitch"))
		return platform;
	return std::nullopt;
}

OBSBasic *controller()
{
	return studio_window();
}

} // namespace

bool OBSBasicSettings::isWhipDestination() const
{
	return ui->service->currentData().toInt() == k_whip_item && ui->service->currentData().isValid();
}

bool OBSBasicSettings::isCustomServerSelected() const
{
	return ui->server->currentData() == custom_server_item_id();
}

// One-time setup of the page: hides the account rows, fills the service box and connects the check
// boxes.
void OBSBasicSettings::setUpStreamPage()
{
	ui->connectAccount2->hide();
	ui->disconnectAccount->hide();
	ui->bandwidthTestEnable->hide();
	ui->twitchAddonDropdown->hide();
	ui->twitchAddonLabel->hide();
	ui->connectedAccountLabel->hide();
	ui->connectedAccountText->hide();

	vto::ui::share_spacing_below(ui->topStreamLayout, {ui->loginPageLayout, ui->streamkeyPageLayout});

	fillServiceList();

	for (const char *key : {"Basic.Settings.Stream.TTVAddon.None", "Basic.Settings.Stream.TTVAddon.BTTV",
				"Basic.Settings.Stream.TTVAddon.FFZ", "Basic.Settings.Stream.TTVAddon.Both"})
		ui->twitchAddonDropdown->addItem(lookup_text(key));

	// clicked comes from the user alone and asks for confirmation; toggled also follows
	// setChecked() and applies the limits. Connecting the question to toggled would raise it
	// whenever code sets the box.
	connect(ui->ignoreRecommended, &QCheckBox::clicked, this, &OBSBasicSettings::DisplayEnforceWarning);
	connect(ui->ignoreRecommended, &QCheckBox::toggled, this, [this](bool) { UpdateResFPSLimits(); });
	// A braced list needs one element type, hence the casts to QCheckBox.
	for (QCheckBox *box : {static_cast<QCheckBox *>(ui->enableMultitrackVideo),
			       static_cast<QCheckBox *>(ui->multitrackVideoMaximumAggregateBitrateAuto),
			       static_cast<QCheckBox *>(ui->multitrackVideoMaximumVideoTracksAuto),
			       static_cast<QCheckBox *>(ui->multitrackVideoConfigOverrideEnable)})
		connect(box, &QCheckBox::toggled, this, [this](bool) { UpdateMultitrackVideo(); });
}

// Lists the services the user may choose from and returns true exactly when names is not empty.
// False means the destination comes from the channels: dual output is on, no single platform is
// active, or that platform offers no choice. The page then disables the boxes, and
// saveStreamService() leaves the service alone.
bool OBSBasicSettings::channelServiceNames(QStringList &names)
{
	names.clear();
	if (vto_is_dual_output_on())
		return false;

	if (main->liveStatus() == k_live_everywhere) {
		OBSDataAutoRelease settings = obs_service_get_settings(main->GetService());
		// A missing name is not an empty one.
		if (obs_data_has_user_value(settings, "service")) {
			const QString name = service_name_text(settings, "service");
			if (name.isEmpty() || name == QLatin1String("Velto"))
				return false;
		}
	}

	const auto platform = single_active_platform(main);
	if (!platform)
		return false;

	// Types below 3 take their names from the policy table, keyed by platform name. A platform
	// absent from the table gives an empty list and so false.
	if (platform->type < 3) {
		const QVariantMap table = main->policyStreamServices();
		const QVariantList offered = table.value(platform->name).toMap().value(QStringLiteral("name")).toList();
		for (const QVariant &name : offered)
			names.append(name.toString());
		return !names.isEmpty();
	}

	if (platform->name == QLatin1String("Twitch")) {
		names = {QStringLiteral("Twitch - RTMPS")};
		return true;
	}
	return false;
}

void OBSBasicSettings::fillServiceList()
{
	dualOutputAtFill = vto_is_dual_output_on();
	// With signals blocked, refilling does not run on_service_currentIndexChanged(), so the last
	// line of this method has to pass on the service name itself.
	QSignalBlocker blocker(ui->service);
	ui->service->clear();

	QStringList names;
	const bool usable = channelServiceNames(names);
	ui->service->setEnabled(usable);
	ui->server->setEnabled(usable);
	// Empty, the box says where its service comes from.
	ui->service->setPlaceholderText(usable ? QString() : lookup_text("Basic.Settings.Output.Service.FromChannel"));
	// No key is entered here: the channel's own comes with it.
	ui->severiceExplainLabel->setText(
		lookup_text(usable ? "setting.service.explain" : "setting.service.explain.fromChannel"));

	// A policy entry "Twitch" is split into its two transports, WHIP first and just when its
	// protocol is registered. loadStreamService() counts on this order for its fixed indexes.
	if (!names.isEmpty() && names.first().toUpper() == QLatin1String("TWITCH")) {
		if (obs_is_output_protocol_registered("WHIP"))
			ui->service->addItem(QStringLiteral("Twitch - WHIP"), k_whip_item);
		ui->service->addItem(QStringLiteral("Twitch - RTMPS"));
	} else {
		for (const QString &name : names)
			ui->service->addItem(name);
	}

	ui->formLayout_5->setRowVisible(ui->serverLabel, usable);

	// Puts back the service selected before the refill. If it is no longer offered, the selection
	// stays where the refill left it.
	if (!lastService.isEmpty()) {
		const int index = ui->service->findText(lastService, Qt::MatchExactly | Qt::MatchCaseSensitive);
		if (index >= 0)
			ui->service->setCurrentIndex(index);
	}
	controller()->setServiceName(ui->service->currentText());
}

void OBSBasicSettings::LoadStream1Settings()
{
	loadStreamService();
}

void OBSBasicSettings::loadStreamService()
{
	// The earlier value is restored at the end, so a load inside a wider one does not clear the
	// flag too soon.
	const bool wasLoading = loading;
	loading = true;

	obs_service_t *current = main->GetService();
	const QString type = QString::fromUtf8(obs_service_get_type(current));
	OBSDataAutoRelease settings = obs_service_get_settings(current);
	const QString serviceName = service_name_text(settings, "service");
	QString server = service_name_text(settings, "server");

	// For this channel the server in its own record takes precedence over the one in the service
	// settings; saveStreamService() writes it there.
	if (const auto twitch = single_custom_twitch_platform(main))
		server = main->channelRtmpUrl(twitch->uuid);

	const QString key = service_name_text(settings, "key");
	const bool usingCustomServer = obs_data_get_bool(settings, "using_custom_server");
	const QString bearerToken = service_name_text(settings, "bearer_token");
	const char *serviceProtocol = obs_service_get_protocol(current);
	// A null or empty protocol falls back to RTMP, so the member always names one for the encoder
	// lookup.
	protocol = serviceProtocol && *serviceProtocol ? QString::fromUtf8(serviceProtocol) : QStringLiteral("RTMP");

	const bool custom = type == QLatin1String("rtmp_custom");
	if (custom || type == QLatin1String("whip_custom"))
		ui->customServer->setText(server);

	if (custom) {
		ui->service->setCurrentIndex(0);
		lastServiceIdx = 0;
		ui->useAuth->setChecked(obs_data_get_bool(settings, "use_auth"));
		ui->authUsername->setText(service_name_text(settings, "username"));
		ui->authPw->setText(service_name_text(settings, "password"));
	} else {
		// WHIP is row 0 and Twitch row 1, as fillServiceList() adds them. Without WHIP registered
		// the box has the one row RTMPS, and the range check below turns 1 back into 0. Other
		// names are searched by text, with row 0 if not found.
		int index = 0;
		if (serviceName == QLatin1String("WHIP"))
			index = 0;
		else if (serviceName == QLatin1String("Twitch"))
			index = 1;
		else
			index = std::max(0,
					 ui->service->findText(serviceName, Qt::MatchExactly | Qt::MatchCaseSensitive));
		if (index >= ui->service->count())
			index = 0;
		ui->service->setCurrentIndex(index);
		lastServiceIdx = index;
		loadTwitchAccountOptions(settings);
	}

	loadMultitrackVideoSettings();
	// The servers belong to the selected service, so the list is filled after the service index is
	// set and before the stored server is searched in it.
	fillServerList();

	if (type == QLatin1String("rtmp_common")) {
		int index = usingCustomServer ? ui->server->findData(custom_server_item_id())
					      : ui->server->findData(server, Qt::UserRole, Qt::MatchExactly);
		// A stored URL that the list does not offer is added as its own entry, but only while the
		// studio's current service name is the stored one. Otherwise the URL belongs to another
		// service and the first entry is used.
		if (index < 0 && !server.isEmpty() && controller()->getServiceName() == serviceName) {
			ui->server->insertItem(0, server, server);
			index = 0;
		}
		if (index < 0 && ui->server->count() > 0)
			index = 0;
		ui->server->setCurrentIndex(index);
		if (usingCustomServer)
			ui->serviceCustomServer->setText(server);
	}

	// WHIP keeps its secret as a bearer token, other services as a key; both share this one field.
	ui->key->setText(type == QLatin1String("whip_custom") ? bearerToken : key);

	// The reset is forced because fillServerList() has already set lastService to the current
	// name, so the comparison inside would see no change.
	applyServiceChoice(true);
	refreshKeyLabelAndLink();
	refreshMoreInfoButton();
	rebuildVodTrackControls();
	refreshRecommendedLimits();
	UpdateMultitrackVideo();

	ui->streamPage->setEnabled(!obs_frontend_streaming_active());
	// As the outputs read it: the profile's value, false by default.
	ui->ignoreRecommended->setChecked(config_get_bool(main->ProfileConfig(), "Stream1", "IgnoreRecommended"));
	loading = wasLoading;
	// Queued, because UpdateResFPSLimits() does nothing while loading is set. By the time the
	// event loop runs it, this load has ended.
	QMetaObject::invokeMethod(
		this, [this] { UpdateResFPSLimits(); }, Qt::QueuedConnection);
}

void OBSBasicSettings::on_service_currentIndexChanged(int index)
{
	// Must come first: detectProtocol() reads the service name back from the studio window.
	controller()->setServiceName(ui->service->currentText());

	// Must run before fillServerList(), which overwrites the lastService this call compares with
	// to see whether the service changed.
	applyServiceChoice(false);
	refreshMoreInfoButton();
	fillServerList();
	refreshKeyLabelAndLink();
	refreshRecommendedLimits();
	rebuildVodTrackControls();
	// The encoder lists are filtered by this protocol, so it is updated before
	// checkServiceCodecs().
	protocol = detectProtocol();
	refreshNetworkOptions();
	UpdateMultitrackVideo();

	// Two separate calls, so the limits are applied even if the codec check returns false.
	// lastServiceIdx moves on only after both, since checkServiceCodecs() needs the old index to
	// notice the change.
	const bool codecsAccepted = checkServiceCodecs();
	const bool limitsAccepted = UpdateResFPSLimits();
	if (codecsAccepted && limitsAccepted)
		lastServiceIdx = index;

	ui->advStreamTrackWidget->setCurrentWidget(ui->streamSingleTracks);
}

void OBSBasicSettings::applyServiceChoice(bool resetFields)
{
	const QString service = ui->service->currentText();
	ui->disconnectAccount->hide();
	ui->bandwidthTestEnable->hide();
	ui->twitchAddonDropdown->hide();
	ui->twitchAddonLabel->hide();

	// Account rows and the multitrack switch go back to their stored state when the service really
	// changed, or when the caller is loading.
	if (resetFields || lastService != service) {
		resetAccountRows(service, loading);
		ui->enableMultitrackVideo->setChecked(
			config_get_bool(main->ProfileConfig(), "Stream1", "EnableMultitrackVideo"));
		UpdateMultitrackVideo();
	}

	ui->useAuth->hide();
	ui->authUsernameLabel->hide();
	ui->authUsername->hide();
	ui->authPwLabel->hide();
	ui->authPwWidget->hide();

	if (isWhipDestination()) {
		ui->stackedWidget_3->setCurrentIndex(1);
		ui->stackedWidget_3->setVisible(true);
		ui->serverLabel->setVisible(true);
		// The WHIP server comes from policy, so the field shows it without letting the user edit
		// it.
		ui->customServer->setText(main->policyTwitchWhipServer());
		ui->customServer->setEnabled(false);
	} else {
		ui->stackedWidget_3->setCurrentIndex(0);
	}

	// The main window's account applies to the page only if the service text contains the
	// account's service name: "Twitch - RTMPS" contains "Twitch". Otherwise pageAccount stays
	// empty, and installing the service passes that empty account on to the main window.
	pageAccount.reset();
	std::shared_ptr<Auth> account = main->GetAuth();
	if (account && service.contains(QString::fromStdString(account->definition().service))) {
		pageAccount = account;
		onAccountConnected();
	}
}

void OBSBasicSettings::fillServerList()
{
	const QString name = ui->service->currentText();
	// Records which service the list was made for; fillServiceList() uses it to find the selection
	// again.
	lastService = name;
	const QString autoText = lookup_text("setting.output.server.auto");

	// The list follows the service: refilling it is no edit of the server.
	{
		QSignalBlocker blocker(ui->server);
		ui->server->clear();
		if (name == QLatin1String("Twitch - RTMPS")) {
			const RtmpServerList servers = main->twitchServers();
			for (const auto &[text, url] : servers)
				ui->server->addItem(text, url);
			// Without a server list the box still gets one usable entry, "auto".
			if (servers.empty())
				ui->server->addItem(autoText, QStringLiteral("auto"));
		} else {
			for (const auto &[text, url] : common_service_info(name).servers)
				ui->server->addItem(text, url);
			if (name == QLatin1String("Twitch") || name == QLatin1String("Amazon IVS"))
				ui->server->addItem(lookup_text("Basic.Settings.Stream.SpecifyCustomServer"),
						    custom_server_item_id());
			// The automatic entry goes to the top unless the service supplied it already or is one
			// of the two excluded here. On an empty list itemText(0) is empty, so the entry is
			// added.
			if (name != QLatin1String("YouTube - HLS") && name != QLatin1String("Facebook Live") &&
			    ui->server->itemText(0) != autoText)
				ui->server->insertItem(0, autoText, QStringLiteral("auto"));
			if (isWhipDestination())
				ui->server->setCurrentIndex(0);
		}
	}
	// Called by hand because the blocker kept the signal from coming; otherwise the custom server
	// field could stay visible for a list that has no such entry.
	on_server_currentIndexChanged(ui->server->currentIndex());
}

// Loops past "auto" entries and returns at the first real URL, so later servers are not looked at.
// A service without a URL, or a probe without an answer, counts as RTMP.
QString OBSBasicSettings::detectProtocol()
{
	// The engine's common service names no protocol: the scheme of the
	// service's first ingest tells it.
	for (const auto &[text, url] : common_service_info(controller()->getServiceName()).servers) {
		if (url == QLatin1String("auto"))
			continue;
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "server", url.toUtf8().constData());
		// A private custom service reads the protocol from the URL; it is released on return and
		// the main window's service is not touched.
		OBSServiceAutoRelease probe = obs_service_create_private("rtmp_custom", "protocol probe", settings);
		const char *found = probe ? obs_service_get_protocol(probe) : nullptr;
		return found && *found ? QString::fromUtf8(found) : QStringLiteral("RTMP");
	}
	return QStringLiteral("RTMP");
}

void OBSBasicSettings::on_customServer_textChanged(const QString &)
{
	refreshKeyLabelAndLink();
	protocol = detectProtocol();
	refreshNetworkOptions();
	UpdateMultitrackVideo();
	// Rebuilds the encoder lists only if the service index differs from lastServiceIdx; a new
	// address alone leaves them as they are.
	checkServiceCodecs();
	chooseStreamTrackPanel(protocol);
}

void OBSBasicSettings::on_server_currentIndexChanged(int)
{
	const bool custom = isCustomServerSelected();
	ui->serviceCustomServerLabel->setVisible(custom);
	ui->serviceCustomServer->setVisible(custom);
}

void OBSBasicSettings::refreshKeyLabelAndLink()
{
	const QString service = ui->service->currentText();
	const QString link = common_service_info(service).streamKeyLink;

	const char *label = "Basic.AutoConfig.StreamPage.StreamKey";
	if (service == QLatin1String("Dacast"))
		label = "Basic.AutoConfig.StreamPage.EncoderKey";
	else if (isWhipDestination())
		label = "Basic.AutoConfig.StreamPage.BearerToken";
	ui->streamKeyLabel->setText(lookup_text(label));
	ui->streamKeyLabel->setToolTip(QString());

	if (link.isEmpty()) {
		ui->getStreamKeyButton->hide();
	} else {
		ui->getStreamKeyButton->SetTargetUrl(QUrl(link));
		ui->getStreamKeyButton->show();
	}
}

void OBSBasicSettings::refreshMoreInfoButton()
{
	const QString link =
		isWhipDestination() ? QString() : common_service_info(ui->service->currentText()).moreInfoLink;
	if (link.isEmpty()) {
		ui->moreInfoButton->hide();
		return;
	}
	ui->moreInfoButton->SetTargetUrl(QUrl(link));
	ui->moreInfoButton->show();
}

namespace {

// The button names the next action: a masked field becomes readable and its button then says
// "Hide".
void toggle_masked(QLineEdit *edit, QPushButton *button)
{
	const bool masked = edit->echoMode() == QLineEdit::Password;
	edit->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
	button->setText(lookup_text(masked ? "Hide" : "Show"));
}

} // namespace

void OBSBasicSettings::on_show_clicked()
{
	toggle_masked(ui->key, ui->show);
}

void OBSBasicSettings::on_authPwShow_clicked()
{
	toggle_masked(ui->authPw, ui->authPwShow);
}

void OBSBasicSettings::on_useAuth_toggled()
{
	// The authentication rows belong to the custom destination, never offered.
}

void OBSBasicSettings::on_useStreamKey_clicked()
{
	ui->streamStackWidget->setCurrentIndex(1);
}

// Builds a service from the controls as they stand, for asking about codecs and limits before
// anything is saved. It is private and is not handed to the main window.
OBSService OBSBasicSettings::SpawnTempService()
{
	const bool whip = isWhipDestination();
	OBSDataAutoRelease settings = obs_data_create();
	if (whip) {
		obs_data_set_string(settings, "server", ui->customServer->text().trimmed().toUtf8().constData());
		obs_data_set_string(settings, "bearer_token", ui->key->text().toUtf8().constData());
	} else {
		QString service = ui->service->currentText();
		// "Twitch - RTMPS" is the label used in the box; the common service is asked for "Twitch".
		if (service == QLatin1String("Twitch - RTMPS"))
			service = QStringLiteral("Twitch");
		obs_data_set_string(settings, "service", service.toUtf8().constData());
		obs_data_set_string(settings, "server", ui->server->currentData().toString().toUtf8().constData());
		obs_data_set_string(settings, "key", ui->key->text().toUtf8().constData());
	}
	OBSServiceAutoRelease created =
		obs_service_create_private(whip ? "whip_custom" : "rtmp_common", "temp_service", settings);
	// The returned OBSService takes its own reference before created gives up the one from
	// creation, so the service outlives this method.
	return OBSService(created.Get());
}

// Unsaved edits give a service made from the controls; otherwise the installed one answers.
OBSService OBSBasicSettings::effectiveStreamService()
{
	return stream1Changed ? SpawnTempService() : OBSService(main->GetService());
}

void OBSBasicSettings::SaveStream1Settings()
{
	saveStreamService();
}

namespace {

// Through the savers' rule: a control's value is written only once the user
// changed it.
bool marked_changed(const QObject *control)
{
	// A property that was not set reads as false, so an untouched control is skipped, as is a null
	// one.
	return control && control->property("changed").toBool();
}

} // namespace

void OBSBasicSettings::saveStreamService()
{
	// Nothing of the destination is written unless the page changed, and
	// the service only while the channel allows a choice: otherwise the
	// controls hold no destination of their own.
	if (!stream1Changed)
		return;

	QStringList names;
	// Asked afresh, as the active channels may have changed since the box was filled.
	const bool usable = channelServiceNames(names);
	// Installing comes first: if it fails, none of the profile values below are written. Without a
	// choice of service this step is skipped, but the profile values are still saved.
	if (usable && !installStreamService())
		return;

	config_t *profile = main->ProfileConfig();
	if (marked_changed(ui->ignoreRecommended))
		config_set_bool(profile, "Stream1", "IgnoreRecommended", ui->ignoreRecommended->isChecked());
	saveMultitrackVideoSettings();
	chooseStreamTrackPanel(protocol);

	if (!usable)
		return;
	const QString url = ui->server->currentData().toString();
	// An empty URL does not overwrite the server kept in the channel's record.
	if (const auto twitch = single_custom_twitch_platform(main); twitch && !url.isEmpty())
		main->setChannelRtmpUrl(twitch->uuid, url);
}

// Replaces the main window's service with one built from the controls. The settings object must be
// complete before the service is created from it, and the main window is not changed until that
// has succeeded.
bool OBSBasicSettings::installStreamService()
{
	const bool whip = isWhipDestination();
	// Taken from the outgoing service so that its hotkey bindings carry over to the new one.
	OBSDataAutoRelease hotkeys = obs_hotkeys_save_service(main->GetService());
	OBSDataAutoRelease settings = obs_data_create();

	if (whip) {
		obs_data_set_string(settings, "server", ui->customServer->text().trimmed().toUtf8().constData());
		obs_data_set_bool(settings, "use_auth", ui->useAuth->isChecked());
		if (ui->useAuth->isChecked()) {
			obs_data_set_string(settings, "username", ui->authUsername->text().toUtf8().constData());
			obs_data_set_string(settings, "password", ui->authPw->text().toUtf8().constData());
		}
	} else {
		obs_data_set_string(settings, "service", controller()->getServiceName().toUtf8().constData());
		obs_data_set_string(settings, "protocol", protocol.toUtf8().constData());
		// The flag tells loadStreamService() to select the custom entry and put the URL into its
		// text field, instead of searching the list for it.
		if (isCustomServerSelected()) {
			obs_data_set_bool(settings, "using_custom_server", true);
			obs_data_set_string(settings, "server", ui->serviceCustomServer->text().toUtf8().constData());
		} else {
			obs_data_set_string(settings, "server",
					    ui->server->currentData().toString().toUtf8().constData());
		}
	}

	saveTwitchAccountOptions(settings);

	if (whip) {
		// loadStreamService() looks for this name to select the WHIP row again.
		obs_data_set_string(settings, "service", "WHIP");
		obs_data_set_string(settings, "bearer_token", ui->key->text().toUtf8().constData());
	} else {
		obs_data_set_string(settings, "key", ui->key->text().toUtf8().constData());
	}

	OBSServiceAutoRelease created =
		obs_service_create(whip ? "whip_custom" : "rtmp_common", "default_service", settings, hotkeys);
	// The previous service is still installed at this point, and false makes saveStreamService()
	// stop.
	if (!created) {
		log_error(false, k_stream_module, __FILE__, __LINE__,
			  "the stream service could not be created; the previous one stays");
		return false;
	}

	main->SetService(created);
	main->SaveService();

	// pageAccount is empty when the chosen service does not match the account, so that is what the
	// main window receives. The account is then read back, and without one the broadcast flow is
	// switched off.
	main->SetAuth(pageAccount);
	if (std::shared_ptr<Auth> account = main->GetAuth()) {
		// No account type is registered (channels sign in through the studio's own flow): no panels to load.
		emit main->BroadcastFlowEnabled(account->broadcastFlow());
	} else {
		emit main->BroadcastFlowEnabled(false);
	}
	return true;
}
