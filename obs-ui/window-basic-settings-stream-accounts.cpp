// The stream destination's accounts, the options of a Twitch account, the
// Twitch VOD-track controls and the multitrack-video keys.

#include "window-basic-settings.hpp"

#include "ui_OBSBasicSettings.h"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "studio-window.hpp"
#include "velto-login/auth-base.hpp"
#include "window-basic-main.hpp"

#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTORadioButton.h>

#include <util/config-file.h>

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace {

// The account registry's answers for a service.
int account_kind(const QString &service)
{
	// Used here as a plain number: 0 stands for a service without an account sign-in, and
	// onAccountConnected accepts 1 and 2.
	return Auth::TypeForService(service.toStdString());
}

bool account_external(const QString &service)
{
	return Auth::IsExternalForService(service.toStdString());
}

std::shared_ptr<Auth> account_login(QWidget *parent, const QString &service)
{
	return OAuth::StartLoginForService(parent, service.toStdString());
}

void account_clear_cookies(const QString &service)
{
	OAuth::DeleteCookiesForService(service.toStdString());
}

bool saved_changed(const QObject *control)
{
	// A missing control or property reads as unchanged, so its key is not written.
	return control && control->property("changed").toBool();
}

} // namespace

// Sets the rows for a service with no connected account. It ends by hiding the connected-account
// rows and the disconnect button, so showConnectedAccount has to run after it, not before, when an
// account exists.
void OBSBasicSettings::resetAccountRows(const QString &service, bool whileLoading)
{
	if (account_external(service)) {
		ui->streamKeyWidget->hide();
		ui->streamKeyLabel->hide();
		ui->connectAccount2->show();
		ui->useStreamKeyAdv->show();
		ui->streamStackWidget->setCurrentIndex(1);
	} else if (main->browserPanelsAvailable()) {
		const int kind = account_kind(service);
		// A stored key wins only while loading: a service with sign-in and a filled key then opens
		// on the key page, 1. When the user picks the same service later, the connect page, 0, is
		// shown even if the key field still holds text.
		const bool connectPage = kind != 0 && (!whileLoading || ui->key->text().isEmpty());
		ui->streamStackWidget->setCurrentIndex(connectPage ? 0 : 1);
		ui->streamKeyWidget->show();
		ui->streamKeyLabel->show();
		ui->connectAccount2->setVisible(kind != 0);
		ui->useStreamKeyAdv->hide();
	} else {
		ui->connectAccount2->hide();
		ui->useStreamKeyAdv->hide();
		ui->streamStackWidget->setCurrentIndex(1);
	}
	ui->connectedAccountLabel->hide();
	ui->connectedAccountText->hide();
	ui->disconnectAccount->hide();
}

void OBSBasicSettings::onAccountConnected()
{
	const int kind = account_kind(ui->service->currentText());
	if (kind == 1 || kind == 2)
		showConnectedAccount();
	// During a load the account comes from the profile, so it is no change of the user's and must
	// not enable Apply.
	if (!loading) {
		stream1Changed = true;
		applyButton()->setEnabled(true);
	}
}

void OBSBasicSettings::showConnectedAccount()
{
	if (pageAccount) {
		// No account type is registered (channels sign in through the studio's own flow): no key to fill in.
		ui->streamKeyWidget->hide();
		ui->streamKeyLabel->hide();
		ui->connectAccount2->hide();
		ui->disconnectAccount->show();
		ui->useStreamKeyAdv->hide();
		ui->connectedAccountLabel->hide();
		ui->connectedAccountText->hide();
		// The bandwidth test and the add-on choice belong to Twitch accounts. For another service
		// the test is unchecked, so that a tick left from a Twitch account does not stay set.
		if (pageAccount->definition().service == "Twitch") {
			ui->bandwidthTestEnable->show();
			ui->twitchAddonLabel->show();
			ui->twitchAddonDropdown->show();
		} else {
			ui->bandwidthTestEnable->setChecked(false);
		}
	}
	// Runs without an account as well, so the key page is then shown with its rows untouched.
	ui->streamStackWidget->setCurrentIndex(1);
}

void OBSBasicSettings::on_connectAccount_clicked()
{
	const QString service = ui->service->currentText();
	// Cleared before the login, so that the new sign-in does not start from the session of an
	// earlier account.
	account_clear_cookies(service);
	// The held account is replaced even when the login gives none; the rows then keep their
	// present state.
	pageAccount = account_login(this, service);
	if (pageAccount) {
		onAccountConnected();
		// Needed apart from onAccountConnected, which changes the rows only for the kinds 1 and 2.
		ui->useStreamKeyAdv->hide();
	}
}

void OBSBasicSettings::on_disconnectAccount_clicked()
{
	const QMessageBox::StandardButton answer =
		message_box_question(this, lookup_text("Basic.AutoConfig.StreamPage.DisconnectAccount.Confirm.Title"),
				     lookup_text("Basic.AutoConfig.StreamPage.DisconnectAccount.Confirm.Text"),
				     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
	if (answer != QMessageBox::Yes)
		return;

	// Takes effect at once in the main window, without waiting for Apply or OK, which is why the
	// question comes first.
	main->SetAuth(nullptr);
	pageAccount.reset();
	emit main->BroadcastFlowEnabled(false);

	const QString service = ui->service->currentText();
	account_clear_cookies(service);
	ui->bandwidthTestEnable->setChecked(false);
	// Puts back the connect row for the chosen service. The Twitch rows are not part of that
	// reset, so they are hidden separately below.
	resetAccountRows(service, loading);
	ui->bandwidthTestEnable->hide();
	ui->twitchAddonDropdown->hide();
	ui->twitchAddonLabel->hide();
	ui->key->clear();
	ui->connectedAccountLabel->hide();
	ui->connectedAccountText->hide();
}

// The two options live in different places: the bandwidth test in the service settings passed in,
// the add-on choice in the profile. saveTwitchAccountOptions writes them back the same way.
void OBSBasicSettings::loadTwitchAccountOptions(obs_data_t *settings)
{
	ui->bandwidthTestEnable->setChecked(obs_data_get_bool(settings, "bwtest"));
	ui->twitchAddonDropdown->setCurrentIndex(int(config_get_int(main->ProfileConfig(), "Twitch", "AddonChoice")));
}

void OBSBasicSettings::saveTwitchAccountOptions(obs_data_t *settings)
{
	// Without a Twitch account the bandwidth test is forced off in the service settings, while the
	// add-on choice in the profile stays as it is.
	if (!pageAccount || pageAccount->definition().service != "Twitch") {
		obs_data_set_bool(settings, "bwtest", false);
		return;
	}
	config_t *profile = main->ProfileConfig();
	// Both old values must be read before the write below, which makes the key a user value in any
	// case.
	const bool stored = config_has_user_value(profile, "Twitch", "AddonChoice");
	const int previous = int(config_get_int(profile, "Twitch", "AddonChoice"));
	const int choice = ui->twitchAddonDropdown->currentIndex();
	config_set_int(profile, "Twitch", "AddonChoice", choice);
	// Only a change of an earlier stored choice asks for the reload: 0 stored and 2 chosen does, 2
	// chosen with nothing stored does not. saveSettings carries it out and resets the flag.
	if (stored && previous != choice)
		accountReloadPending = true;
	obs_data_set_bool(settings, "bwtest", ui->bandwidthTestEnable->isChecked());
}

void OBSBasicSettings::rebuildVodTrackControls()
{
	const bool wanted = ui->service->currentText() == QLatin1String("Twitch - RTMPS");
	const bool exists = !vodTrackCheckbox.isNull();
	// Repeated calls for the same kind of service change nothing, so edits in existing controls
	// survive and no second set of rows is added.
	if (wanted == exists)
		return;

	if (!wanted) {
		// Their rows go with them.
		if (vodTrackContainer)
			ui->advOutTopLayout->removeRow(vodTrackContainer.data());
		// removeRow already deletes the widgets of its row, which sets these guarded pointers to
		// null, and deleting null does nothing. The checkbox and the radios are children of the
		// containers and go with them.
		delete vodTrackLabelContainer.data();
		delete vodTrackContainer.data();
		if (simpleVodTrack)
			ui->simpleStreamingLayout->removeRow(simpleVodTrack.data());
		delete simpleVodTrack.data();
		return;
	}

	config_t *profile = main->ProfileConfig();

	auto *simple = new VTOCheckBox(lookup_text("Basic.Settings.Output.Simple.TwitchVodTrack"));
	simpleVodTrack = simple;
	simple->setVisible(ui->simpleOutAdvanced->isChecked());
	simple->setChecked(config_get_bool(profile, "SimpleOutput", "VodTrackEnabled"));
	// Starts unmarked, because the value just set comes from the profile and is not an edit.
	simple->setProperty("changed", false);
	int row = 0;
	QFormLayout::ItemRole role = QFormLayout::FieldRole;
	// Looks up the row of the advanced checkbox so that the new one lands right under it: found at
	// row 3, it is inserted at row 4.
	ui->simpleStreamingLayout->getWidgetPosition(ui->simpleOutAdvanced, &row, &role);
	ui->simpleStreamingLayout->insertRow(row + 1, simple);
	// clicked is emitted for user actions and not by setChecked, so loading a value does not mark
	// the outputs page.
	connect(simple, &QCheckBox::clicked, this, &OBSBasicSettings::OutputsChanged);
	// toggled, unlike clicked, also fires when code changes the box, so the visibility follows a
	// load as well.
	connect(ui->simpleOutAdvanced, &QCheckBox::toggled, simple, &QWidget::setVisible);

	auto *labelContainer = new QWidget;
	auto *labelLayout = new QHBoxLayout(labelContainer);
	labelLayout->setSpacing(10);
	labelLayout->setContentsMargins(0, 0, 0, 0);
	auto *label = new QLabel(lookup_text("Basic.Settings.Output.Adv.TwitchVodTrack"));
	label->setProperty("useFor", "FormLabelRole");
	auto *check = new VTOCheckBox;
	check->setLayoutDirection(Qt::LeftToRight);
	check->setProperty("changed", false);
	labelLayout->addWidget(label);
	labelLayout->addWidget(check);

	auto *trackContainer = new QWidget;
	auto *trackLayout = new QHBoxLayout(trackContainer);
	trackLayout->setSpacing(10);
	trackLayout->setContentsMargins(0, 0, 0, 0);
	const int index = int(config_get_int(profile, "AdvOut", "VodTrackIndex"));
	for (int i = 0; i < 6; i++) {
		auto *radio = new VTORadioButton(QString::number(i + 1));
		radio->setProperty("changed", false);
		// The stored index is 1-based: 2 checks the radio with i = 1, which is labelled 2. A value
		// outside 1 to 6 leaves all radios unchecked.
		radio->setChecked(index == i + 1);
		connect(radio, &QRadioButton::clicked, this, &OBSBasicSettings::OutputsChanged);
		trackLayout->addWidget(radio);
		vodTrack[i] = radio;
	}
	trackLayout->addStretch();

	ui->advOutTopLayout->insertRow(2, labelContainer, trackContainer);
	const bool enabled = config_get_bool(profile, "AdvOut", "VodTrackEnabled");
	check->setChecked(enabled);
	// Set by hand because setChecked does not emit clicked, which is what keeps the radios in step
	// with the checkbox later on.
	trackContainer->setEnabled(enabled);
	connect(check, &QCheckBox::clicked, trackContainer, &QWidget::setEnabled);
	connect(check, &QCheckBox::clicked, this, &OBSBasicSettings::OutputsChanged);

	vodTrackLabelContainer = labelContainer;
	// This pointer is the one the test at the top uses to tell whether the controls exist.
	vodTrackCheckbox = check;
	vodTrackContainer = trackContainer;
}

void OBSBasicSettings::loadMultitrackVideoSettings()
{
	config_t *profile = main->ProfileConfig();
	// Reads a number only if the profile itself stores one; otherwise it gives 0 and ignores a
	// registered default. The spin boxes then limit the value to their own range.
	auto number = [profile](const char *key) {
		return config_has_user_value(profile, "Stream1", key) ? int(config_get_int(profile, "Stream1", key))
								      : 0;
	};
	ui->enableMultitrackVideo->setChecked(config_get_bool(profile, "Stream1", "EnableMultitrackVideo"));
	ui->multitrackVideoMaximumAggregateBitrateAuto->setChecked(
		config_get_bool(profile, "Stream1", "MultitrackVideoMaximumAggregateBitrateAuto"));
	ui->multitrackVideoMaximumAggregateBitrate->setValue(number("MultitrackVideoMaximumAggregateBitrate"));
	ui->multitrackVideoMaximumVideoTracksAuto->setChecked(
		config_get_bool(profile, "Stream1", "MultitrackVideoMaximumVideoTracksAuto"));
	ui->multitrackVideoMaximumVideoTracks->setValue(number("MultitrackVideoMaximumVideoTracks"));
	ui->multitrackVideoStreamDumpEnable->setChecked(
		config_get_bool(profile, "Stream1", "MultitrackVideoStreamDumpEnabled"));
	ui->multitrackVideoConfigOverrideEnable->setChecked(
		config_get_bool(profile, "Stream1", "MultitrackVideoConfigOverrideEnabled"));

	QString text;
	if (config_has_user_value(profile, "Stream1", "MultitrackVideoConfigOverride")) {
		const QByteArray json = config_get_string(profile, "Stream1", "MultitrackVideoConfigOverride");
		// Text that does not parse, or has no "text" entry, yields an empty document, object or
		// value in turn, and so an empty editor instead of an error.
		text = QJsonDocument::fromJson(json).object().value(QStringLiteral("text")).toString();
	}
	ui->multitrackVideoConfigOverride->setPlainText(text);
}

void OBSBasicSettings::saveMultitrackVideoSettings()
{
	config_t *profile = main->ProfileConfig();
	// Read before any write, as the comparison at the end needs the old state.
	const bool before = config_get_bool(profile, "Stream1", "EnableMultitrackVideo");

	OBSDataAutoRelease query = obs_data_create();
	obs_data_set_string(query, "service", studio_window()->getServiceName().toUtf8().constData());
	// This private service serves only as a query: creating it with the service's name lets its
	// settings be checked for a multitrack configuration address. The auto-release holders drop it
	// on return.
	OBSServiceAutoRelease service = obs_service_create_private("rtmp_common", "auto config query service", query);
	OBSDataAutoRelease settings = service ? obs_service_get_settings(service) : nullptr;
	if (settings && obs_data_has_user_value(settings, "multitrack_video_configuration_url")) {
		if (saved_changed(ui->enableMultitrackVideo))
			config_set_bool(profile, "Stream1", "EnableMultitrackVideo",
					ui->enableMultitrackVideo->isChecked());
	} else {
		// Covers a service without that address and one that could not be created. Removing the
		// key, instead of storing false, makes later reads fall back to the default.
		config_remove_value(profile, "Stream1", "EnableMultitrackVideo");
	}

	auto saveBool = [profile](QCheckBox *box, const char *key) {
		if (saved_changed(box))
			config_set_bool(profile, "Stream1", key, box->isChecked());
	};
	auto saveInt = [profile](QSpinBox *box, const char *key) {
		if (saved_changed(box))
			config_set_int(profile, "Stream1", key, box->value());
	};
	saveBool(ui->multitrackVideoMaximumAggregateBitrateAuto, "MultitrackVideoMaximumAggregateBitrateAuto");
	saveInt(ui->multitrackVideoMaximumAggregateBitrate, "MultitrackVideoMaximumAggregateBitrate");
	saveBool(ui->multitrackVideoMaximumVideoTracksAuto, "MultitrackVideoMaximumVideoTracksAuto");
	saveInt(ui->multitrackVideoMaximumVideoTracks, "MultitrackVideoMaximumVideoTracks");
	saveBool(ui->multitrackVideoStreamDumpEnable, "MultitrackVideoStreamDumpEnabled");
	saveBool(ui->multitrackVideoConfigOverrideEnable, "MultitrackVideoConfigOverrideEnabled");
	if (saved_changed(ui->multitrackVideoConfigOverride)) {
		QJsonObject object;
		// The same one-entry object that loadMultitrackVideoSettings unpacks, so a change of the
		// key must be made in both.
		object.insert(QStringLiteral("text"), ui->multitrackVideoConfigOverride->toPlainText());
		config_set_string(profile, "Stream1", "MultitrackVideoConfigOverride",
				  QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
	}

	// The outputs are rebuilt only when the switch differs from the old state, for example false
	// stored before and the box now checked. The other multitrack keys do not cause a rebuild
	// here.
	if (ui->enableMultitrackVideo->isChecked() != before)
		main->ResetOutputs();
}
