// The wizard's stream page: service, server, key and the tests to run, and
// what Next copies into the wizard (the service's bit-rate cap and, for
// Twitch, the go-live configuration).

#include "window-basic-auto-config.hpp"

#include "goliveapi-network.hpp"
#include "locale.hpp"
#include "message-boxes.hpp"
#include "multitrack-video-error.hpp"
#include "qt-wrappers.hpp"
#include "url-push-button.hpp"
#include "velto-login/auth-base.hpp"
#include "window-basic-main.hpp"

#include <host-api/settings.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/layout-gaps.hpp>

#include <util/config-file.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// While this is empty, validatePage() asks go_live_config_url() for the address; text set here
// takes its place. It is one value for the whole process, so it stays in force until set back to
// empty.
QString g_auto_config_go_live_url_for_tests;

// Where Facebook's ingest servers live and the page that shows its keys;
// settings, none built in.
QString auto_config_facebook_ingest_domain()
{
	return vto::settings::value(QStringLiteral("auto_config/facebook_ingest_domain"));
}

QString auto_config_facebook_producer_url()
{
	return vto::settings::value(QStringLiteral("auto_config/facebook_producer_url"));
}

QFormLayout *auto_config_form_layout(const char *name, QWidget *parent)
{
	auto *layout = new QFormLayout(parent);
	layout->setObjectName(QString::fromLatin1(name));
	layout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
	layout->setLabelAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
	return layout;
}

template<typename T> T *auto_config_named(T *widget, const char *name)
{
	widget->setObjectName(QString::fromLatin1(name));
	return widget;
}

// Reads a libobs setting of "rtmp_common" after its "service" changed.
QString auto_config_service_setting(const QString &service, const char *key)
{
	// No service object is needed: obs_property_modified() runs the callback attached to the
	// service list, which may fill the scratch settings for that name, and the wanted key is read
	// from there. An absent key gives an empty string, as a missing rtmp_common does, and callers
	// hide their button on either.
	obs_properties_t *props = obs_get_service_properties("rtmp_common");
	if (!props)
		return {};
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "service", service.toUtf8().constData());
	if (obs_property_t *prop = obs_properties_get(props, "service"))
		obs_property_modified(prop, settings);
	const QString value = QString::fromUtf8(obs_data_get_string(settings, key));
	obs_properties_destroy(props);
	return value;
}

// Compares only the first four characters without regard to case, so RTMP and rtmps pass, while
// SRT, with three characters, is turned away by the length test before substr() is reached.
bool auto_config_starts_rtmp(const std::string &protocol)
{
	return protocol.size() >= 4 &&
	       QString::fromStdString(protocol.substr(0, 4)).compare("RTMP", Qt::CaseInsensitive) == 0;
}

} // namespace

// The form is built first because the later steps and connections use its widgets. The service
// list is filled before its signals are connected, so none of the slots below run during
// construction.
AutoConfigStreamPage::AutoConfigStreamPage(QWidget *parent) : QWizardPage(parent), ui(std::make_unique<Form>())
{
	buildForm();
	for (QWidget *hidden : std::initializer_list<QWidget *>{ui->bitrateLabel, ui->bitrate, ui->connectAccount2,
								ui->disconnectAccount, ui->useMultitrackVideo,
								ui->connectedAccountLabel, ui->connectedAccountText})
		hidden->hide();

	vto::ui::share_spacing_below(ui->topLayout, {ui->loginPageLayout, ui->streamkeyPageLayout});

	setTitle(lookup_text("Basic.AutoConfig.StreamPage"));
	setSubTitle(lookup_text("Basic.AutoConfig.StreamPage.SubTitle"));

	FillServices(false);

	// Slots run in the order they are connected. For the entry that shows all services,
	// ServiceChanged() returns at once, UpdateServerList() refills the list, and the two link
	// slots then read the entry that is current in the new list.
	connect(ui->service, &QComboBox::currentIndexChanged, this, &AutoConfigStreamPage::ServiceChanged);
	connect(ui->customServer, &QLineEdit::textChanged, this, &AutoConfigStreamPage::ServiceChanged);
	connect(ui->customServer, &QLineEdit::textChanged, this, &AutoConfigStreamPage::UpdateKeyLink);
	connect(ui->customServer, &QLineEdit::editingFinished, this, &AutoConfigStreamPage::UpdateKeyLink);
	connect(ui->doBandwidthTest, &QCheckBox::toggled, this, &AutoConfigStreamPage::ServiceChanged);
	connect(ui->service, &QComboBox::currentIndexChanged, this, &AutoConfigStreamPage::UpdateServerList);
	connect(ui->service, &QComboBox::currentIndexChanged, this, &AutoConfigStreamPage::UpdateKeyLink);
	connect(ui->service, &QComboBox::currentIndexChanged, this, &AutoConfigStreamPage::UpdateMoreInfoLink);
	// This goes one way: the button vanishes once the key row shows, and reset_service_ui_fields()
	// brings it back for an externally handled service.
	connect(ui->useStreamKeyAdv, &QPushButton::clicked, this, [this] {
		ui->streamKeyWidget->show();
		ui->streamKeyLabel->show();
		ui->useStreamKeyAdv->hide();
	});
	connect(ui->key, &QLineEdit::textChanged, this, &AutoConfigStreamPage::UpdateCompleted);
	for (QCheckBox *box : {ui->regionUS, ui->regionEU, ui->regionAsia, ui->regionOther})
		connect(box, &QCheckBox::toggled, this, &AutoConfigStreamPage::UpdateCompleted);
}

AutoConfigStreamPage::~AutoConfigStreamPage() = default;

// The order in which pages are added fixes the indexes used elsewhere: in stackedWidget 0 is the
// login page and 1 the key page, in serverStackedWidget 0 is the service's list and 1 the typed
// address. Changing that order would break ServiceChanged(), reset_service_ui_fields() and
// UpdateCompleted().
void AutoConfigStreamPage::buildForm()
{
	setObjectName(QStringLiteral("AutoConfigStreamPage"));
	resize(726, 407);
	auto *outer = new QVBoxLayout(this);
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);

	auto *top = auto_config_named(new QWidget(this), "widget");
	ui->topLayout = auto_config_form_layout("topLayout", top);
	ui->topLayout->setContentsMargins(0, 0, 0, 12);
	ui->topLayout->setItem(0, QFormLayout::FieldRole, new QSpacerItem(0, 0));
	auto *serviceLabel =
		auto_config_named(new QLabel(lookup_text("Basic.AutoConfig.StreamPage.Service"), top), "serviceLabel");
	auto *serviceWidget = auto_config_named(new QWidget(top), "serviceWidget");
	auto *serviceRow = new QHBoxLayout(serviceWidget);
	serviceRow->setObjectName(QStringLiteral("serviceWidgetLayout"));
	serviceRow->setContentsMargins(0, 0, 0, 0);
	ui->service = auto_config_named(new VTOComboBox(serviceWidget), "service");
	ui->moreInfoButton =
		auto_config_named(new UrlPushButton(lookup_text("Basic.AutoConfig.StreamPage.MoreInfo"), serviceWidget),
				  "moreInfoButton");
	serviceRow->addWidget(ui->service, 1);
	serviceRow->addWidget(ui->moreInfoButton);
	serviceLabel->setBuddy(ui->service);
	ui->topLayout->setWidget(1, QFormLayout::LabelRole, serviceLabel);
	ui->topLayout->setWidget(1, QFormLayout::FieldRole, serviceWidget);
	ui->topLayout->setItem(2, QFormLayout::FieldRole, new QSpacerItem(12, 12));
	outer->addWidget(top);

	ui->stackedWidget = auto_config_named(new QStackedWidget(this), "stackedWidget");
	outer->addWidget(ui->stackedWidget);

	auto *loginPage = auto_config_named(new QWidget, "loginPage");
	ui->loginPageLayout = auto_config_form_layout("loginPageLayout", loginPage);
	ui->connectAccount =
		auto_config_named(new QPushButton(lookup_text("Basic.AutoConfig.StreamPage.ConnectAccount"), loginPage),
				  "connectAccount");
	ui->useStreamKey = auto_config_named(
		new QPushButton(lookup_text("Basic.AutoConfig.StreamPage.UseStreamKey"), loginPage), "useStreamKey");
	for (auto [row, button, name] : {std::tuple{0, ui->connectAccount, "horizontalLayout"},
					 std::tuple{1, ui->useStreamKey, "horizontalLayout_5"}}) {
		auto *line = new QHBoxLayout;
		line->setObjectName(QString::fromLatin1(name));
		line->addWidget(button);
		line->addStretch();
		ui->loginPageLayout->setLayout(row, QFormLayout::FieldRole, line);
	}
	ui->stackedWidget->addWidget(loginPage);

	auto *keyPage = auto_config_named(new QWidget, "streamkeyPage");
	ui->streamkeyPageLayout = auto_config_form_layout("streamkeyPageLayout", keyPage);
	QFormLayout *rows = ui->streamkeyPageLayout;

	ui->serverLabel = auto_config_named(new QLabel(lookup_text("Basic.AutoConfig.StreamPage.Server"), keyPage),
					    "serverLabel");
	ui->serverStackedWidget = auto_config_named(new QStackedWidget(keyPage), "serverStackedWidget");
	auto *servicePage = auto_config_named(new QWidget, "servicePage");
	auto *serviceLine = new QHBoxLayout(servicePage);
	serviceLine->setObjectName(QStringLiteral("horizontalLayout_2"));
	serviceLine->setContentsMargins(0, 0, 0, 0);
	ui->server = auto_config_named(new VTOComboBox(servicePage), "server");
	serviceLine->addWidget(ui->server);
	auto *customPage = auto_config_named(new QWidget, "customPage");
	auto *customLine = new QHBoxLayout(customPage);
	customLine->setObjectName(QStringLiteral("horizontalLayout_3"));
	customLine->setContentsMargins(0, 0, 0, 0);
	ui->customServer = auto_config_named(new QLineEdit(customPage), "customServer");
	customLine->addWidget(ui->customServer);
	ui->serverStackedWidget->addWidget(servicePage);
	ui->serverStackedWidget->addWidget(customPage);
	// One line high whichever page shows; the page's spare room goes below.
	ui->serverStackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	rows->setWidget(0, QFormLayout::LabelRole, ui->serverLabel);
	rows->setWidget(0, QFormLayout::FieldRole, ui->serverStackedWidget);

	ui->streamKeyLabel = auto_config_named(
		new QLabel(lookup_text("Basic.AutoConfig.StreamPage.StreamKey"), keyPage), "streamKeyLabel");
	ui->streamKeyLabel->setOpenExternalLinks(true);
	ui->streamKeyWidget = auto_config_named(new QWidget(keyPage), "streamKeyWidget");
	auto *keyLine = new QHBoxLayout(ui->streamKeyWidget);
	keyLine->setObjectName(QStringLiteral("horizontalLayout_4"));
	keyLine->setContentsMargins(0, 0, 0, 0);
	ui->key = auto_config_named(new QLineEdit(ui->streamKeyWidget), "key");
	ui->key->setEchoMode(QLineEdit::Password);
	ui->show = auto_config_named(new QPushButton(lookup_text("Show"), ui->streamKeyWidget), "show");
	ui->streamKeyButton = auto_config_named(
		new UrlPushButton(lookup_text("Basic.AutoConfig.StreamPage.GetStreamKey"), ui->streamKeyWidget),
		"streamKeyButton");
	keyLine->addWidget(ui->key, 1);
	keyLine->addWidget(ui->show);
	keyLine->addWidget(ui->streamKeyButton);
	ui->streamKeyLabel->setBuddy(ui->key);
	rows->setWidget(1, QFormLayout::LabelRole, ui->streamKeyLabel);
	rows->setWidget(1, QFormLayout::FieldRole, ui->streamKeyWidget);

	ui->connectAccount2 = auto_config_named(
		new QPushButton(lookup_text("Basic.AutoConfig.StreamPage.ConnectAccount"), keyPage), "connectAccount2");
	ui->connectAccount2->setCursor(Qt::PointingHandCursor);
	rows->setWidget(2, QFormLayout::FieldRole, ui->connectAccount2);

	ui->connectedAccountLabel =
		auto_config_named(new QLabel(lookup_text("Basic.AutoConfig.StreamPage.ConnectedAccount"), keyPage),
				  "connectedAccountLabel");
	auto *accountLine = new QHBoxLayout;
	accountLine->setObjectName(QStringLiteral("horizontalLayout_6"));
	accountLine->setContentsMargins(7, 0, 7, 0);
	ui->connectedAccountText = auto_config_named(new QLabel(lookup_text("Auth.LoadingChannel.Title"), keyPage),
						     "connectedAccountText");
	ui->disconnectAccount = auto_config_named(
		new QPushButton(lookup_text("Basic.AutoConfig.StreamPage.DisconnectAccount"), keyPage),
		"disconnectAccount");
	accountLine->addWidget(ui->connectedAccountText);
	accountLine->addWidget(ui->disconnectAccount);
	rows->setWidget(3, QFormLayout::LabelRole, ui->connectedAccountLabel);
	rows->setLayout(3, QFormLayout::FieldRole, accountLine);

	rows->setItem(4, QFormLayout::LabelRole, new QSpacerItem(0, 0));
	ui->useStreamKeyAdv = auto_config_named(
		new QPushButton(lookup_text("Basic.AutoConfig.StreamPage.UseStreamKeyAdvanced"), keyPage),
		"useStreamKeyAdv");
	rows->setWidget(4, QFormLayout::FieldRole, ui->useStreamKeyAdv);

	ui->bitrateLabel = auto_config_named(new QLabel(lookup_text("Basic.Settings.Output.VideoBitrate"), keyPage),
					     "bitrateLabel");
	ui->bitrate = auto_config_named(new QSpinBox(keyPage), "bitrate");
	// The range has to come first: a new spin box allows 0 to 99, so 2500 set before it would be
	// cut to 99 and then raised to 500.
	ui->bitrate->setRange(500, 51000);
	ui->bitrate->setValue(2500);
	ui->bitrateLabel->setBuddy(ui->bitrate);
	rows->setWidget(5, QFormLayout::LabelRole, ui->bitrateLabel);
	rows->setWidget(5, QFormLayout::FieldRole, ui->bitrate);

	ui->preferHardware = auto_config_named(
		new QCheckBox(lookup_text("Basic.AutoConfig.StreamPage.PreferHardwareEncoding"), keyPage),
		"preferHardware");
	ui->preferHardware->setToolTip(lookup_text("Basic.AutoConfig.StreamPage.PreferHardwareEncoding.ToolTip"));
	ui->preferHardware->setChecked(true);
	rows->setWidget(6, QFormLayout::FieldRole, ui->preferHardware);
	ui->doBandwidthTest = auto_config_named(
		new QCheckBox(lookup_text("Basic.AutoConfig.StreamPage.PerformBandwidthTest"), keyPage),
		"doBandwidthTest");
	ui->doBandwidthTest->setChecked(true);
	rows->setWidget(7, QFormLayout::FieldRole, ui->doBandwidthTest);
	ui->useMultitrackVideo =
		auto_config_named(new QCheckBox(lookup_text("Basic.AutoConfig.StreamPage.UseMultitrackVideo"), keyPage),
				  "useMultitrackVideo");
	ui->useMultitrackVideo->setChecked(true);
	rows->setWidget(8, QFormLayout::FieldRole, ui->useMultitrackVideo);
	ui->multitrackVideoInfo =
		auto_config_named(new QLabel(lookup_text("MultitrackVideo.Info"), keyPage), "multitrackVideoInfo");
	ui->multitrackVideoInfo->setTextFormat(Qt::RichText);
	ui->multitrackVideoInfo->setWordWrap(true);
	ui->multitrackVideoInfo->setOpenExternalLinks(true);
	ui->multitrackVideoInfo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
	rows->setWidget(9, QFormLayout::FieldRole, ui->multitrackVideoInfo);
	rows->setItem(10, QFormLayout::FieldRole, new QSpacerItem(6, 6));

	ui->region = auto_config_named(new QGroupBox(lookup_text("BandwidthTest.Region"), keyPage), "region");
	auto *grid = new QGridLayout(ui->region);
	grid->setObjectName(QStringLiteral("gridLayout"));
	ui->regionUS = auto_config_named(new QCheckBox(lookup_text("BandwidthTest.Region.US"), ui->region), "regionUS");
	ui->regionEU = auto_config_named(new QCheckBox(lookup_text("BandwidthTest.Region.EU"), ui->region), "regionEU");
	ui->regionAsia =
		auto_config_named(new QCheckBox(lookup_text("BandwidthTest.Region.Asia"), ui->region), "regionAsia");
	ui->regionOther =
		auto_config_named(new QCheckBox(lookup_text("BandwidthTest.Region.Other"), ui->region), "regionOther");
	grid->addWidget(ui->regionUS, 0, 0);
	grid->addWidget(ui->regionEU, 0, 1);
	grid->addWidget(ui->regionAsia, 2, 0);
	grid->addWidget(ui->regionOther, 2, 1);
	rows->setWidget(11, QFormLayout::FieldRole, ui->region);
	ui->stackedWidget->addWidget(keyPage);

	ui->stackedWidget->setCurrentIndex(1);
	ui->serverStackedWidget->setCurrentIndex(0);

	// The key page's button clicks the login page's one, so both start the login through the same
	// slot.
	connect(ui->connectAccount2, &QPushButton::clicked, ui->connectAccount, &QPushButton::click);
	connect(ui->show, &QPushButton::clicked, this, &AutoConfigStreamPage::on_show_clicked);
	connect(ui->connectAccount, &QPushButton::clicked, this, &AutoConfigStreamPage::on_connectAccount_clicked);
	connect(ui->disconnectAccount, &QPushButton::clicked, this,
		&AutoConfigStreamPage::on_disconnectAccount_clicked);
	connect(ui->useStreamKey, &QPushButton::clicked, this, &AutoConfigStreamPage::on_useStreamKey_clicked);
	connect(ui->preferHardware, &QCheckBox::clicked, this, &AutoConfigStreamPage::on_preferHardware_clicked);
}

// wizard() is null until the page belongs to a QWizard, so the parent is tried then. The cast
// gives null for anything but an AutoConfig, which is why callers test the result.
AutoConfig *AutoConfigStreamPage::wizardState() const
{
	return qobject_cast<AutoConfig *>(wizard() ? static_cast<QObject *>(wizard()) : parent());
}

// QWizard reads this to enable Next, and reads it again when completeChanged() is emitted;
// UpdateCompleted() therefore sets ready before emitting.
bool AutoConfigStreamPage::isComplete() const
{
	return ready;
}

int AutoConfigStreamPage::nextId() const
{
	return AutoConfig::TestPageId;
}

// Services are added without item data and read as 0 here, so Custom has to be non-zero, or plain
// services would count as custom. The same holds for ShowAll. The data is compared rather than the
// label because the label is translated.
bool AutoConfigStreamPage::CustomEntrySelected() const
{
	return ui->service->currentData().toInt() == Custom;
}

// Without rtmp_common the list holds just the custom entry, plus the one that shows all services
// when showAll is false. The names come from a libobs property list, which has to be rebuilt for
// the show_all value before it is read.
void AutoConfigStreamPage::FillServices(bool showAll)
{
	obs_properties_t *props = obs_get_service_properties("rtmp_common");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "show_all", showAll);
	if (props) {
		if (obs_property_t *prop = obs_properties_get(props, "show_all"))
			obs_property_modified(prop, settings);
	}

	// clear(), the inserts and setCurrentIndex() can all move the current index. Blocking the
	// signals until return keeps ServiceChanged() and the other slots from running on a
	// half-filled list.
	const QSignalBlocker blocker(ui->service);
	ui->service->clear();
	QStringList names;
	if (obs_property_t *list = props ? obs_properties_get(props, "service") : nullptr) {
		const size_t count = obs_property_list_item_count(list);
		for (size_t i = 0; i < count; i++)
			names << QString::fromUtf8(obs_property_list_item_string(list, i));
	}
	// Only the full list is sorted; the short one keeps the order libobs gives. Names that differ
	// only in case keep their relative order.
	if (showAll)
		std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
			return a.compare(b, Qt::CaseInsensitive) < 0;
		});
	for (const QString &name : names)
		ui->service->addItem(name);
	if (!showAll)
		ui->service->addItem(lookup_text("Basic.AutoConfig.StreamPage.Service.ShowAll"), int(ShowAll));
	ui->service->insertItem(0, lookup_text("Basic.AutoConfig.StreamPage.Service.Custom"), int(Custom));
	// The choice is found again by its exact text, since positions differ between the short and
	// the full list. If the new list lacks the name, the index is left alone.
	if (!lastChosenService.isEmpty()) {
		const int index = ui->service->findText(lastChosenService, Qt::MatchExactly | Qt::MatchCaseSensitive);
		if (index >= 0)
			ui->service->setCurrentIndex(index);
	}
	if (props)
		obs_properties_destroy(props);
}

void AutoConfigStreamPage::UpdateServerList()
{
	// This entry is a command, not a service: the list is refilled in full and opened again for
	// the user to pick from. It is handled before lastChosenService is written, so FillServices()
	// can go back to the service chosen earlier.
	if (ui->service->currentData().toInt() == ShowAll) {
		FillServices(true);
		ui->service->showPopup();
		return;
	}
	lastChosenService = ui->service->currentText();
	obs_properties_t *props = obs_get_service_properties("rtmp_common");
	ui->server->clear();
	if (!props)
		return;
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "service", lastChosenService.toUtf8().constData());
	if (obs_property_t *prop = obs_properties_get(props, "service"))
		obs_property_modified(prop, settings);
	// The shown text is the server's name and the item data its address; validatePage() stores
	// them as serverTitle and serverUrl.
	if (obs_property_t *list = obs_properties_get(props, "server")) {
		const size_t count = obs_property_list_item_count(list);
		for (size_t i = 0; i < count; i++)
			ui->server->addItem(QString::fromUtf8(obs_property_list_item_name(list, i)),
					    QString::fromUtf8(obs_property_list_item_string(list, i)));
	}
	obs_properties_destroy(props);
}

// Order matters here. reset_service_ui_fields() first sets the rows up as if no account were held,
// and a held account is attached later because it hides rows the reset may have shown.
// UpdateCompleted() comes last since it depends on the visible page, the account and
// regionFilterActive.
void AutoConfigStreamPage::ServiceChanged()
{
	if (ui->service->currentData().toInt() == ShowAll)
		return;
	AutoConfig *state = wizardState();
	const std::string service = ui->service->currentText().toStdString();
	const bool isTwitch = service == "Twitch";
	const bool bandwidthTest = ui->doBandwidthTest->isChecked();
	const bool custom = CustomEntrySelected();

	QString name = lookup_text("Basic.Settings.Stream.MultitrackVideoLabel");
	bool disclaimerSet = false;
	if (!custom) {
		// A short-lived private service is created just to read what rtmp_common puts in its
		// settings for this name. A field counts only when it has a user value, so a missing one
		// keeps the default label instead of replacing it with empty text.
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "service", service.c_str());
		OBSServiceAutoRelease temp = obs_service_create_private("rtmp_common", "temp service", settings);
		OBSDataAutoRelease applied = temp ? obs_service_get_settings(temp) : nullptr;
		if (applied && obs_data_has_user_value(applied, "multitrack_video_name"))
			name = QString::fromUtf8(obs_data_get_string(applied, "multitrack_video_name"));
		if (applied && obs_data_has_user_value(applied, "multitrack_video_disclaimer")) {
			ui->multitrackVideoInfo->setText(
				QString::fromUtf8(obs_data_get_string(applied, "multitrack_video_disclaimer")));
			disclaimerSet = true;
		}
	}
	if (!disclaimerSet)
		ui->multitrackVideoInfo->setText(
			lookup_text("MultitrackVideo.Info").arg(name, QString::fromStdString(service)));

	const bool hardware = state && state->hasHardwareEncoder;
	ui->multitrackVideoInfo->setVisible(isTwitch);
	ui->useMultitrackVideo->setVisible(isTwitch);
	ui->useMultitrackVideo->setText(lookup_text("Basic.AutoConfig.StreamPage.UseMultitrackVideo").arg(name));
	ui->multitrackVideoInfo->setEnabled(hardware);
	ui->useMultitrackVideo->setEnabled(hardware);

	reset_service_ui_fields(service);

	// Region boxes matter for Twitch without automatic ingest, and then only while the bandwidth
	// test is on. With the test off, regionBased can still be true, but the boxes are hidden and
	// regionFilterActive is false, so UpdateCompleted() asks for no region.
	const bool regionBased = isTwitch && !(state && state->twitchAutoIngest);

	QFormLayout *rows = ui->streamkeyPageLayout;
	// removeWidget() takes the label and the server field out of the form without deleting them,
	// so they can be placed again. With a listed service and the bandwidth test on, they stay out
	// of the form and hidden.
	rows->removeWidget(ui->serverLabel);
	rows->removeWidget(ui->serverStackedWidget);
	if (custom) {
		rows->insertRow(1, ui->serverLabel, ui->serverStackedWidget);
		ui->region->hide();
		ui->serverStackedWidget->setCurrentIndex(1);
		ui->serverLabel->show();
		ui->serverStackedWidget->show();
	} else {
		if (!bandwidthTest)
			rows->insertRow(2, ui->serverLabel, ui->serverStackedWidget);
		ui->region->setVisible(regionBased && bandwidthTest);
		ui->serverStackedWidget->setCurrentIndex(0);
		ui->serverLabel->setHidden(bandwidthTest);
		ui->serverStackedWidget->setHidden(bandwidthTest);
	}
	if (state)
		state->regionFilterActive = regionBased && bandwidthTest;

	ui->bitrateLabel->setHidden(bandwidthTest);
	ui->bitrate->setHidden(bandwidthTest);

	if (OBSBasic *main = state ? state->mainWindow() : nullptr) {
		std::shared_ptr<Auth> held = main->GetAuth();
		// The empty test is needed because find() with an empty string returns 0, which would
		// match every service. The match is by part of the name, so an account for Twitch would
		// also fit a longer entry that contains Twitch.
		if (held && !held->definition().service.empty() &&
		    service.find(held->definition().service) != std::string::npos) {
			account = held;
			AccountAttached();
		}
	}
	UpdateCompleted();
}

void AutoConfigStreamPage::UpdateKeyLink()
{
	const QString service = ui->service->currentText();
	const QString customText = ui->customServer->text().trimmed();
	QString link = auto_config_service_setting(service, "stream_key_link");
	const QString domain = auto_config_facebook_ingest_domain();
	// contains() is true for an empty string, so without the first test an unset domain would give
	// every custom server the producer page. The custom check keeps text left in the hidden
	// address field from affecting a listed service.
	if (!domain.isEmpty() && customText.contains(domain) && CustomEntrySelected())
		link = auto_config_facebook_producer_url();

	if (service == QLatin1String("Dacast")) {
		ui->streamKeyLabel->setText(lookup_text("Basic.AutoConfig.StreamPage.EncoderKey"));
		ui->streamKeyLabel->setToolTip(QString());
	} else if (!CustomEntrySelected()) {
		ui->streamKeyLabel->setText(lookup_text("Basic.AutoConfig.StreamPage.StreamKey"));
		ui->streamKeyLabel->setToolTip(QString());
	} else {
		const QString html = QStringLiteral("<html>%1 <img src='%2' style=' \t\t\t\tvertical-align: bottom;  "
						    "\t\t\t\t' /></html>");
		ui->streamKeyLabel->setText(html.arg(lookup_text("Basic.AutoConfig.StreamPage.StreamKey"),
						     QStringLiteral(":/res/images/help.svg")));
		ui->streamKeyLabel->setToolTip(lookup_text("Basic.AutoConfig.StreamPage.StreamKey.ToolTip"));
	}

	if (link.isEmpty()) {
		ui->streamKeyButton->hide();
	} else {
		ui->streamKeyButton->SetTargetUrl(QUrl(link));
		ui->streamKeyButton->show();
	}
}

void AutoConfigStreamPage::UpdateMoreInfoLink()
{
	if (CustomEntrySelected()) {
		ui->moreInfoButton->hide();
		return;
	}
	const QString link = auto_config_service_setting(ui->service->currentText(), "more_info_link");
	if (link.isEmpty()) {
		ui->moreInfoButton->hide();
	} else {
		ui->moreInfoButton->SetTargetUrl(QUrl(link));
		ui->moreInfoButton->show();
	}
}

// An externally handled service hides the key row and offers the connect and advanced buttons
// instead. With browser panels, the login page opens only if login is possible and no key has been
// typed; a typed key keeps the user on the key page. In the remaining case the two buttons are
// hidden, while the current page and the key row stay as they were.
void AutoConfigStreamPage::reset_service_ui_fields(std::string service)
{
	AutoConfig *state = wizardState();
	OBSBasic *main = state ? state->mainWindow() : nullptr;
	if (Auth::IsExternalForService(service)) {
		ui->streamKeyWidget->hide();
		ui->streamKeyLabel->hide();
		ui->connectAccount2->show();
		ui->useStreamKeyAdv->show();
		ui->stackedWidget->setCurrentIndex(1);
	} else if (main && main->browserPanelsAvailable()) {
		const bool canLogIn = Auth::TypeForService(service) != 0;
		ui->stackedWidget->setCurrentIndex(canLogIn && ui->key->text().isEmpty() ? 0 : 1);
		ui->streamKeyWidget->show();
		ui->streamKeyLabel->show();
		ui->connectAccount2->setVisible(canLogIn);
		ui->useStreamKeyAdv->hide();
	} else {
		ui->connectAccount2->hide();
		ui->useStreamKeyAdv->hide();
	}
	ui->connectedAccountLabel->hide();
	ui->connectedAccountText->hide();
	ui->disconnectAccount->hide();
}

// The login page never allows Next. A listed service needs a key or an account, and at least one
// region while the region filter is active; a custom server needs only an address. So Twitch with
// a key, the filter on and no region ticked gives false, while a custom address with an empty key
// gives true.
void AutoConfigStreamPage::UpdateCompleted()
{
	const AutoConfig *state = wizardState();
	const bool custom = CustomEntrySelected();
	if (ui->stackedWidget->currentIndex() == 0 || (ui->key->text().isEmpty() && !account && !custom)) {
		ready = false;
	} else if (custom) {
		ready = !ui->customServer->text().isEmpty();
	} else {
		const bool anyRegion = ui->regionUS->isChecked() || ui->regionEU->isChecked() ||
				       ui->regionAsia->isChecked() || ui->regionOther->isChecked();
		ready = !(state && state->regionFilterActive) || anyRegion;
	}
	emit completeChanged();
}

void AutoConfigStreamPage::on_show_clicked()
{
	if (ui->key->echoMode() == QLineEdit::Password) {
		ui->key->setEchoMode(QLineEdit::Normal);
		ui->show->setText(lookup_text("Hide"));
	} else {
		ui->key->setEchoMode(QLineEdit::Password);
		ui->show->setText(lookup_text("Show"));
	}
}

void AutoConfigStreamPage::on_useStreamKey_clicked()
{
	ui->stackedWidget->setCurrentIndex(1);
	UpdateCompleted();
}

void AutoConfigStreamPage::on_preferHardware_clicked()
{
	const AutoConfig *state = wizardState();
	OBSBasic *main = state ? state->mainWindow() : nullptr;
	// With no value in the profile the wish is true. A profile value of false keeps the box
	// unchecked even with hardware on, and switching hardware off always unchecks it. Switching it
	// back on takes the profile's wish, not what the box showed before.
	bool wish = true;
	if (main && config_has_user_value(main->ProfileConfig(), "Stream1", "EnableMultitrackVideo"))
		wish = config_get_bool(main->ProfileConfig(), "Stream1", "EnableMultitrackVideo");
	const bool hardware = ui->preferHardware && ui->preferHardware->isChecked();
	ui->useMultitrackVideo->setEnabled(hardware);
	ui->multitrackVideoInfo->setEnabled(hardware);
	ui->useMultitrackVideo->setChecked(hardware && wish);
}

void AutoConfigStreamPage::on_connectAccount_clicked()
{
	const std::string service = ui->service->currentText().toStdString();
	// The cookies are deleted before the login, not after it, or those of the new session would go
	// too. The result replaces the account held so far, even when it is null.
	OAuth::DeleteCookiesForService(service);
	account = OAuth::StartLoginForService(this, service);
	if (account) {
		AccountAttached();
		ui->useStreamKeyAdv->hide();
	}
}

void AutoConfigStreamPage::on_disconnectAccount_clicked()
{
	const QMessageBox::StandardButton answer =
		message_box_question(this, lookup_text("Basic.AutoConfig.StreamPage.DisconnectAccount.Confirm.Title"),
				     lookup_text("Basic.AutoConfig.StreamPage.DisconnectAccount.Confirm.Text"));
	if (answer != QMessageBox::Yes)
		return;
	// The main window's hold has to be cleared along with account: ServiceChanged() reads
	// GetAuth() and would otherwise attach the same account again.
	if (AutoConfig *state = wizardState(); state && state->mainWindow())
		state->mainWindow()->SetAuth(nullptr);
	account.reset();
	const std::string service = ui->service->currentText().toStdString();
	OAuth::DeleteCookiesForService(service);
	reset_service_ui_fields(service);
	// Shown even for an externally handled service, whose key row the reset has just hidden, so
	// that a key can be typed after disconnecting.
	ui->streamKeyWidget->show();
	ui->streamKeyLabel->show();
	ui->key->clear();
	ui->connectedAccountLabel->hide();
	ui->connectedAccountText->hide();
	UpdateKeyLink();
}

// Kinds other than 1 and 2 leave the page as the reset made it, including 0, for which
// reset_service_ui_fields() offers no login.
void AutoConfigStreamPage::AccountAttached()
{
	const int kind = Auth::TypeForService(ui->service->currentText().toStdString());
	if (kind == 1 || kind == 2)
		ShowAttachedAccount();
}

void AutoConfigStreamPage::ShowAttachedAccount()
{
	if (account) {
		// No account type is registered (channels sign in through the studio's own flow): no key to fill in.
		for (QWidget *hidden : std::initializer_list<QWidget *>{
			     ui->streamKeyWidget, ui->streamKeyLabel, ui->connectAccount2, ui->useStreamKeyAdv,
			     ui->connectedAccountLabel, ui->connectedAccountText})
			hidden->hide();
		ui->disconnectAccount->show();
	}
	// The move to the key page has to come before UpdateCompleted(), which refuses the login page
	// whatever account is held. On the key page an account makes up for an empty key.
	ui->stackedWidget->setCurrentIndex(1);
	UpdateCompleted();
}

void AutoConfigStreamPage::SetGoLiveConfigUrlForTesting(const QString &url)
{
	g_auto_config_go_live_url_for_tests = url;
}

// Runs after validatePage() has copied the user's input, since it overwrites the key and the bit
// rates. Each part is applied on its own: servers and key are taken even if no encoder gives a
// usable rate.
void AutoConfigStreamPage::ApplyGoLiveConfig(AutoConfig &wizard, const GoLiveConfig &config)
{
	for (const GoLiveIngestEndpoint &endpoint : config.ingest_endpoints) {
		if (!auto_config_starts_rtmp(endpoint.protocol))
			continue;
		std::string address = endpoint.url_template;
		// The placeholder is cut together with its leading slash and whatever follows: a template
		// ending in live/{stream_key} becomes one ending in live. Without the placeholder the
		// template is used whole.
		const size_t tail = address.find("/{stream_key}");
		if (tail != std::string::npos)
			address.resize(tail);
		wizard.goLiveServers.push_back({address, address});
	}

	// A bit rate no int holds, or below 1, is none; the sum stops at the
	// largest int rather than wrapping.
	constexpr int64_t most = std::numeric_limits<int>::max();
	int64_t sum = 0;
	for (const GoLiveVideoEncoderConfig &encoder : config.encoder_configurations) {
		const nlohmann::json &settings = encoder.settings;
		if (!settings.is_object())
			continue;
		const auto found = settings.find("bitrate");
		if (found == settings.end() || !found->is_number_integer())
			continue;
		// is_number_integer() also holds for unsigned values, so these are compared as uint64_t;
		// read as int64_t, a huge one could turn negative. A rate of 3000000000 does not fit and
		// becomes 0, while -5 fits but fails the next test, so neither is added.
		const bool fits = found->is_number_unsigned() ? found->get<uint64_t>() <= uint64_t(most)
							      : found->get<int64_t>() <= most;
		const int64_t rate = fits ? found->get<int64_t>() : 0;
		if (rate >= 1)
			sum = std::min(sum + rate, most);
	}
	const int total = int(sum);

	// The first RTMP endpoint with a non-empty authentication replaces the typed key; if there is
	// none, the typed key stays.
	for (const GoLiveIngestEndpoint &endpoint : config.ingest_endpoints) {
		if (auto_config_starts_rtmp(endpoint.protocol) && endpoint.authentication &&
		    !endpoint.authentication->empty()) {
			wizard.streamKey = *endpoint.authentication;
			break;
		}
	}

	// A total of 0 leaves the rates that validatePage() took from the service and does not touch
	// configReceived.
	if (total > 0) {
		wizard.serviceBitrateKbps = wizard.streamBitrateKbps = total;
		wizard.multitrack.targetKbps = total;
		wizard.multitrack.configReceived = true;
	}
}

// QWizard calls this on Next and stays on the page if it returns false. The wizard's fields are
// filled before the final question, so after a No they already hold these values and are written
// again on the next attempt.
bool AutoConfigStreamPage::validatePage()
{
	AutoConfig *state = wizardState();
	if (!state)
		return true;
	const bool custom = CustomEntrySelected();
	state->usesCustomServer = custom;

	OBSDataAutoRelease serviceSettings = obs_data_create();
	if (!custom)
		obs_data_set_string(serviceSettings, "service", ui->service->currentText().toUtf8().constData());
	OBSServiceAutoRelease temp =
		obs_service_create(custom ? "rtmp_custom" : "rtmp_common", "temp_service", serviceSettings, nullptr);

	// The service may lower this request: one that caps at 6000 turns 10000 into 6000, one without
	// a cap leaves it. With the test off the user's own value is sent, so 2500 stays 2500 under
	// the same cap. If no service could be created, the request comes through unchanged.
	int request = 10000;
	if (!ui->doBandwidthTest->isChecked()) {
		request = ui->bitrate->value();
		state->streamBitrateKbps = request;
	}
	OBSDataAutoRelease encoderSettings = obs_data_create();
	obs_data_set_int(encoderSettings, "bitrate", request);
	if (temp)
		obs_service_apply_encoder_settings(temp, encoderSettings, nullptr);

	if (custom) {
		const std::string address = ui->customServer->text().trimmed().toStdString();
		state->serverTitle = address;
		state->serverUrl = address;
	} else {
		state->serverTitle = ui->server->currentText().toStdString();
		state->serverUrl = ui->server->currentData().toString().toStdString();
	}
	state->runBandwidthTest = ui->doBandwidthTest->isChecked();
	state->serviceBitrateKbps = int(obs_data_get_int(encoderSettings, "bitrate"));
	state->streamBitrateKbps = state->serviceBitrateKbps;
	state->allowUs = ui->regionUS->isChecked();
	state->allowEu = ui->regionEU->isChecked();
	state->allowAsia = ui->regionAsia->isChecked();
	state->allowOther = ui->regionOther->isChecked();
	state->selectedService = ui->service->currentText().toStdString();
	if (ui->preferHardware)
		state->favourHardware = ui->preferHardware->isChecked();
	state->streamKey = ui->key->text().toStdString();
	state->serviceKind = !custom && state->selectedService == "Twitch" ? AutoConfig::ServiceKind::Twitch
									   : AutoConfig::ServiceKind::Other;

	if (state->serviceKind == AutoConfig::ServiceKind::Twitch) {
		state->tryMultitrack = ui->useMultitrackVideo->isChecked();
		const GoLivePostData body = build_go_live_post_data(QString::fromStdString(state->streamKey),
								    std::nullopt, std::nullopt, false);
		QString name = lookup_text("Basic.Settings.Stream.MultitrackVideoLabel");
		OBSDataAutoRelease applied = temp ? obs_service_get_settings(temp) : nullptr;
		if (applied && obs_data_has_user_value(applied, "multitrack_video_name"))
			name = QString::fromUtf8(obs_data_get_string(applied, "multitrack_video_name"));
		const QString url = !g_auto_config_go_live_url_for_tests.isEmpty() ? g_auto_config_go_live_url_for_tests
										   : go_live_config_url(temp);
		std::optional<GoLiveConfig> config;
		// The lambda writes config by reference and it is read straight after, so this call has to
		// finish the work before returning. The error is caught inside and leaves config empty;
		// the page then goes on with the typed key and the rates set above.
		ExecuteFuncSafeBlock([&] {
			try {
				config = download_go_live_config(this, url, body, name);
			} catch (const MultitrackVideoError &error) {
				blog(LOG_INFO, "[auto-config] no go-live configuration: %s",
				     error.message.toUtf8().constData());
			}
		});
		if (config)
			ApplyGoLiveConfig(*state, *config);
	}

	// Only a bandwidth test on a service other than Twitch needs the user's consent; a No keeps
	// the wizard on this page, where the test can be switched off.
	if (state->serviceKind == AutoConfig::ServiceKind::Other && state->runBandwidthTest) {
		const QMessageBox::StandardButton answer =
			message_box_question(this, lookup_text("Basic.AutoConfig.StreamPage.StreamWarning.Title"),
					     lookup_text("Basic.AutoConfig.StreamPage.StreamWarning.Text"));
		if (answer == QMessageBox::No)
			return false;
	}
	return true;
}
