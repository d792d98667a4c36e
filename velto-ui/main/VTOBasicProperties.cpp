/*
 * Runs the properties dialog of one source on top of the base dialog, which creates the view,
 * preview, splitter and button box that the constructor then styles and connects. Most branches
 * are chosen by comparing sourceId with fixed type names, which decides the preview text, the
 * camera launch on show and the wait for templates. Work that may open a box or reload the view is
 * often posted with a zero timer, so that it runs from the event loop and not inside the current
 * call. OK and Cancel share one closing path, and the destructor sends the change reports once the
 * dialog has been accepted. Pointers to this dialog that outlive a call are guarded or
 * disconnected, since nested event loops and outside callbacks can run after it has gone.
 */
#include "VTOBasicProperties.h"
#include "VTOSourceAnalog.h"

#include "log/log-wrappers.hpp"
#include "log/source-content-action.hpp"
#include "qt-display.hpp"

#include "VTOBasic.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPropertiesView.h"
#include "common/VTOLoadingEvent.h"
#include "locale.hpp"
#include "virtual-template/TextMotionRemoteDataHandler.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"
#include "virtual-template/VTOMotionFileManager.h"

#include <host-api/cam-deck.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <obs-frontend-api.h>
#include <util/config-file.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr const char *k_module = "main/property";
} // namespace

// The source_ argument is moved into the base class, so the body must use the member source
// instead.
VTOBasicProperties::VTOBasicProperties(QWidget *parent, OBSSource source_, unsigned int flag)
	: OBSBasicProperties(parent, std::move(source_), true), contentLogFlag(flag)
{
	// The engine opens the session once more when the window has come up.
	vto_async_call(this, [this] { vto_source_properties_edit_start(source); });

	// Pane 0 takes the extra space when the window grows and pane 1 keeps its size. Neither can be
	// dragged down to nothing.
	windowSplitter->setObjectName(QStringLiteral("propertyWindowSplitter"));
	windowSplitter->setMouseTracking(true);
	windowSplitter->setContentsMargins(0, 0, 0, 0);
	windowSplitter->setStretchFactor(1, 0);
	windowSplitter->setChildrenCollapsible(false);
	windowSplitter->setStretchFactor(0, 1);

	buttonBox->setContentsMargins(30, 0, 30, 0);
	buttonBox->setProperty("owner", QStringLiteral("VTOBasicProperties"));
	// The line over the buttons is drawn by the style sheet.
	if (auto *line = findChild<QWidget *>(QStringLiteral("bottomLineWidget")))
		line->setAttribute(Qt::WA_StyledBackground);

	preview->setCursor(Qt::ArrowCursor);
	preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	preview->setObjectName(QStringLiteral("propertyPreview"));
	preview->setMouseTracking(true);

	if (!sourceId.empty()) {
		log_info(false, k_module, __FILE__, __LINE__, "Property window for %s is openned", sourceId.c_str());
		// Set before vto_set_css below, so a style rule that selects on this property already
		// matches when the sheet is first applied.
		setProperty("sourceId", QString::fromStdString(sourceId));
	}
	const bool topMargin =
		sourceId == "velto_mobile" || sourceId == "velto_chat_source" || sourceId == "velto_bgm_source";
	propertiesLayout->setContentsMargins(15, topMargin ? 10 : 0, 6, 0);

	// The studio registered its view, so the base dialog made one of it.
	if (auto *studioView = qobject_cast<VTOPropertiesView *>(view)) {
		connect(studioView, &VTOPropertiesView::OpenFilters, this, [this] { emit OpenFilters(source); });
		connect(studioView, &VTOPropertiesView::OpenStickers, this, [this] { emit OpenStickers(source); });
		connect(studioView, &VTOPropertiesView::OpenMusicButtonClicked, this,
			[this](OBSSource) { emit OpenMusicButtonClicked(); });
		// Last step of the path that starts in onOkButtonEnable: the view's signal carries the
		// state here, on the dialog's thread, and the button is looked up each time.
		connect(studioView, &VTOPropertiesView::okButtonControl, this, [this](bool enable) {
			if (QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok))
				ok->setEnabled(enable);
		});
	}
	connect(view, &OBSPropertiesView::reloadOldSettings, this, &VTOBasicProperties::onReloadOldSettings);
	// The handler gets a raw pointer to this dialog, so the destructor has to disconnect it.
	okEnableSignal.Connect(obs_source_get_signal_handler(source), "update_properties_ok_button_enable",
			       VTOBasicProperties::onOkButtonEnable, this);

	vto_set_css(this, {QStringLiteral("VTOBasicProperties"), QStringLiteral("VTOLoadingBtn")});
	// A size the user left at the last close wins over the opening size.
	if (!storedSizeUsed)
		initSize(720, 710);
	// Waits for the event loop, so an overlay is laid over a finished window rather than a
	// half-built one.
	if (sourceId == "velto_text_motion_source")
		QTimer::singleShot(0, this, [this] { waitForTextMotionTemplates(); });
	// The mobile preview has a fixed size, so it gets no split here. For the others the two
	// numbers act as weights: QSplitter scales them to the space it has, about 37% to 63%.
	if (sourceId == "velto_mobile")
		initMobilePreview();
	else
		windowSplitter->setSizes({211, 364});
	installEventFilter(this);

	if (sourceId == "velto_chat_source" || sourceId == "velto_chatv2_source") {
		if (obs_frontend_streaming_active() && !VTOBasic::hasChatCapableChannel())
			preview->SetDisplayText(lookup_text("Chat.Property.ChatSource.NoSupportChannel.InStreaming"));
	} else if (sourceId == "velto_viewer_count_source") {
		showViewerCountNotice();
	} else if (sourceId == vto::settings::cameraSourceType().toStdString()) {
		preview->SetDisplayText(QString());
	}
	// Runs after the connections above are made, so a signal raised while it works already has its
	// receivers.
	LoadRows();
}

// The state is a bit mask: 0x2000 says that some channel does show the count, and the rest picks
// the message. For example 0x2004 gives the RTMP text as a toast, while plain 6 (2 and 4 together)
// gives the combined text in the preview. Other values show nothing.
void VTOBasicProperties::showViewerCountNotice()
{
	const int code = VTOBasic::viewerCountSupportState();
	const bool someSupported = (code & 0x2000) != 0;
	const char *key = nullptr;
	switch (code & ~0x2000) {
	case 2:
		key = "ViewerCountSource.Property.SinglePlatform.NoSupportChannel.Gavo";
		break;
	case 4:
		key = "ViewerCountSource.Property.SinglePlatform.NoSupportChannel.RTMP";
		break;
	case 6:
		key = "ViewerCountSource.Property.SinglePlatform.NoSupportChannel.GavoRTMP";
		break;
	default:
		return;
	}
	// With a channel that shows the count too, a passing toast; else the preview says it.
	if (someSupported)
		showToast(lookup_text(key));
	else
		preview->SetDisplayText(lookup_text(key));
}

// Builds the toast on first use and afterwards just changes its text. It and setToastMessage call
// each other, which ends because all three parts exist before the call at the bottom.
void VTOBasicProperties::showToast(const QString &message)
{
	if (toastWidget && toastLabel && toastButton) {
		setToastMessage(message);
		return;
	}
	// Reached with a part missing, so what is left is dropped first. Deleting the widget takes its
	// frame, label and button with it, and deleting null does nothing.
	delete toastWidget.data();
	// Qt::Tool makes this a window of its own, owned by the dialog but placed in screen
	// coordinates. It does not follow the dialog by itself, hence the calls in moveEvent and
	// resizeEvent.
	toastWidget = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
	toastWidget->setAttribute(Qt::WA_TranslucentBackground);
	auto *outer = new QHBoxLayout(toastWidget);
	outer->setContentsMargins(0, 0, 0, 0);
	auto *frame = new QFrame(toastWidget);
	frame->setObjectName(QStringLiteral("toastFrame"));
	outer->addWidget(frame);
	auto *inner = new QHBoxLayout(frame);
	inner->setContentsMargins(32, 11, 32, 12);
	toastLabel = new QLabel(frame);
	toastLabel->setObjectName(QStringLiteral("toastLabel"));
	inner->addWidget(toastLabel);
	// Not added to the inner layout: layoutToast places it by hand in the corner.
	toastButton = new QPushButton(frame);
	toastButton->setObjectName(QStringLiteral("toastButton"));
	connect(toastButton, &QPushButton::clicked, frame, &QWidget::hide);
	setToastMessage(message);
	// setToastMessage has already laid the toast out once, but during construction the dialog's
	// geometry is not final. The queued call repeats it when the event loop runs.
	QMetaObject::invokeMethod(this, &VTOBasicProperties::layoutToast, Qt::QueuedConnection);
}

void VTOBasicProperties::setToastMessage(const QString &message)
{
	if (!toastWidget || !toastLabel || !toastButton) {
		showToast(message);
		return;
	}
	toastLabel->setText(message);
	toastWidget->show();
	layoutToast();
}

// The order matters: the style can change fonts and padding, so it is refreshed before adjustSize,
// and the positions are worked out from the resulting width. With a dialog at left 100 and 720
// wide, a toast 300 wide goes to x = 100 + (720 - 300) / 2 = 310.
void VTOBasicProperties::layoutToast()
{
	if (!toastWidget || !toastButton)
		return;
	vto_flush_style_recursive(toastWidget, -1);
	toastWidget->adjustSize();
	const QRect area = geometry();
	toastButton->move(toastWidget->width() - toastButton->width() - 5, 5);
	toastWidget->move(area.left() + (area.width() - toastWidget->width()) / 2, area.top() + 49);
}

void VTOBasicProperties::moveEvent(QMoveEvent *event)
{
	OBSBasicProperties::moveEvent(event);
	if (toastWidget)
		layoutToast();
}

void VTOBasicProperties::resizeEvent(QResizeEvent *event)
{
	OBSBasicProperties::resizeEvent(event);
	if (toastWidget)
		layoutToast();
}

// Without the program it offers the installation and stops, so the connect prompt is not reached.
// When there is no main window instance the check is skipped and the launch is tried.
void VTOBasicProperties::launchLensCamera()
{
	QString program;
	if (VTOBasic::instance() && !VTOBasic::CheckCamDeckInstalled(program)) {
		VTOBasic::ShowInstallCamDeckTips(
			this, lookup_text("Alert.Title"),
			lookup_text(sourceId == "velto_lens_mobile" ? "main.property.mobile.install"
								    : "main.property.lens.install"),
			lookup_text("Main.cam.install.now"), lookup_text("main.property.lens.later"));
		return;
	}
	QStringList arguments{QStringLiteral("--display_control=keep")};
	if (view) {
		// -1 means there is no output to name, and the argument is then left out. Index 1 gives
		// --output_cam=1.
		const int index = view->LensIndexOfSource();
		if (index != -1)
			arguments << QStringLiteral("--output_cam=%1").arg(index);
	}
	vto_open_cam_deck(arguments, this);
	promptMobileConnect();
}

// Two separate marks suppress the question: the global config entry covers every source of this
// type, and the private setting covers this source alone.
void VTOBasicProperties::promptMobileConnect()
{
	if (sourceId != "velto_lens_mobile")
		return;
	config_t *config = DialogGlobalConfig();
	if (config && config_get_bool(config, "General", "NotRemindScanQRcode"))
		return;
	OBSDataAutoRelease privateSettings = obs_source_get_private_settings(source);
	if (obs_data_get_bool(privateSettings, "showMobileNotice"))
		return;
	const QPointer<VTOBasicProperties> self(this);
	const VTOAlertView::Result answer = VTOAlertView::information(
		vto_get_main_view(), lookup_text("Confirm"), lookup_text("main.property.mobile.scan.QRcode.tips"),
		lookup_text("main.property.velto.dont.show.again"), false,
		QDialogButtonBox::Open | QDialogButtonBox::No, QDialogButtonBox::No);
	// The box runs the event loop: a dialog closed meanwhile applies nothing.
	if (!self)
		return;
	// The checkbox is stored whichever button was pressed, so answering No can still turn the
	// reminder off for good.
	if (answer.checkBoxChecked && config) {
		config_set_bool(config, "General", "NotRemindScanQRcode", true);
		config_save_safe(config, "tmp", nullptr);
	}
	if (answer.button == QDialogButtonBox::Open) {
		QStringList arguments{QStringLiteral("--display_control=top"), QStringLiteral("--active_tab=mobile"),
				      QStringLiteral("--tip_key=mobile_connect_tip"),
				      QStringLiteral("--select_mobile_cam=2")};
		const int index = view ? view->LensIndexOfSource() : -1;
		if (index != -1)
			arguments << QStringLiteral("--output_cam=%1").arg(index);
		vto_open_cam_deck(arguments, this);
	}
	// Set after either answer, so this source does not ask again. If the dialog was closed during
	// the question, the early return leaves the mark unset.
	obs_data_set_bool(privateSettings, "showMobileNotice", true);
}

// Both signals are connected before initTMData is called, so a result that comes quickly is not
// missed. Either result removes the overlay.
void VTOBasicProperties::waitForTextMotionTemplates()
{
	TextMotionRemoteDataHandler *handler = TextMotionRemoteDataHandler::instance();
	connect(handler, &TextMotionRemoteDataHandler::loadedTextmotionRes, this,
		&VTOBasicProperties::onTextMotionTemplatesLoaded, Qt::QueuedConnection);
	// The page then says why it has no templates.
	connect(
		handler, &TextMotionRemoteDataHandler::templateListFailed, this,
		[this] {
			hideLoadingOverlay();
			if (view)
				QTimer::singleShot(0, view, [properties = view] { properties->ReloadProperties(); });
		},
		Qt::QueuedConnection);
	// The connections above end with their receiver, but this plain callback does not, so it
	// checks a guarded pointer before touching the dialog.
	const QPointer<VTOBasicProperties> guard(this);
	handler->initTMData([guard](bool ready) {
		if (guard && !ready)
			guard->showLoadingOverlay();
	});
}

void VTOBasicProperties::showLoadingOverlay()
{
	// Clears any earlier overlay and its timer object first, so two calls in a row do not stack.
	hideLoadingOverlay();
	QWidget *area = content() ? content() : this;
	loadingWidget = new QWidget(area);
	loadingWidget->setObjectName(QStringLiteral("loadingBG"));
	loadingWidget->setGeometry(area->rect());
	QPushButton *button = fill_loading_overlay(
		loadingWidget, sourceId == "dshow_input" ? lookup_text("main.camera.loading.devicelist") : QString());
	loadingWidget->raise();
	loadingWidget->show();
	button->show();
	loadingEvent = new VTOLoadingEvent;
	loadingEvent->startLoadingTimer(button, 100);
}

// The timer is stopped and its object deleted before the widget, because it drives a button that
// is a child of that widget.
void VTOBasicProperties::hideLoadingOverlay()
{
	if (loadingEvent) {
		loadingEvent->stopLoadingTimer();
		delete loadingEvent;
		loadingEvent = nullptr;
	}
	if (loadingWidget) {
		loadingWidget->hide();
		delete loadingWidget;
	}
}

// The overlay goes in every case, but the page is rebuilt only for a successful load that changed
// something. The template buttons are prepared first because the reload runs later, from the event
// loop. With the view as the timer's context, nothing fires if the view is destroyed before then.
void VTOBasicProperties::onTextMotionTemplatesLoaded(bool isSuccess, bool isUpdate)
{
	hideLoadingOverlay();
	if (!isSuccess || !isUpdate || !view)
		return;
	TextMotionTemplateDataHelper::instance().initTemplateButtons();
	QTimer::singleShot(0, view, [properties = view] { properties->ReloadProperties(); });
}

// CheckValues runs before the settings are read, so whatever it changes is included in the
// comparison with oldSettings. The reports are sent for an accepted dialog only, and bit 0 of
// contentLogFlag is passed on to the content log.
VTOBasicProperties::~VTOBasicProperties()
{
	vto_notify_close_modal_views_with_parent(this);
	delete loadingEvent;
	if (view)
		view->CheckValues();
	if (acceptClicked && source) {
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		build_source_content_action(source, oldSettings.Get(), settings.Get(), (contentLogFlag & 1) != 0);
		VTOPlatformApi::instance()->sendSourceSettingsStats(source, oldSettings.Get(), settings.Get());
		send_source_settings_analog(obs_source_get_id(source), oldSettings.Get(), settings.Get());
	}
	okEnableSignal.Disconnect();
}

// Takes the same route as reject: closeAndNotify tells the two apart by acceptClicked, not by
// which one was called.
void VTOBasicProperties::accept()
{
	closeAndNotify();
}

void VTOBasicProperties::reject()
{
	closeAndNotify();
}

// Ends the edit session, saves the size and announces the close before done() finishes the dialog.
// The result code is 0 on both routes, so a caller cannot tell OK from Cancel by it.
void VTOBasicProperties::closeAndNotify()
{
	log_info(false, k_module, __FILE__, __LINE__, "Property window will close to send notifications");
	// Asks only when the dialog was not accepted and the settings differ. A false answer leaves
	// the window open with the edit session still running.
	if (!acceptClicked && SettingsDiffer() != 0 && !AskSaveChanges())
		return;
	vto_source_properties_edit_end(source, editCommitted);
	// An alert or picker still open on the window goes with it.
	vto_notify_close_modal_views_with_parent(this);
	SaveSizeAndStopDrawing();
	emit AboutToClose();
	done(0);
}

void VTOBasicProperties::showEvent(QShowEvent *event)
{
	OBSBasicProperties::showEvent(event);
	if (sourceId == vto::settings::cameraSourceType().toStdString()) {
		const int index = view ? view->LensIndexOfSource() : -1;
		QString program;
		// Unlike launchLensCamera, this branch stays silent when the program is not installed.
		if (index == -1 || (VTOBasic::instance() && !VTOBasic::CheckCamDeckInstalled(program)))
			return;
		vto_open_cam_deck(
			{QStringLiteral("--display_control=keep"), QStringLiteral("--output_cam=%1").arg(index)}, this);
	} else if (sourceId == "velto_lens" || sourceId == "velto_lens_mobile") {
		// launchLensCamera can open modal boxes, so it is postponed until the show event has been
		// handled.
		QTimer::singleShot(0, this, [this] { launchLensCamera(); });
	}
}

// The label and the live preview have the same fixed size and take turns in the same place. The
// live preview starts visible, and updatePreview swaps them.
void VTOBasicProperties::initMobilePreview()
{
	preview->setFixedSize(720, 250);
	mobilePreviewLabel = new QLabel(previewFrame);
	mobilePreviewLabel->setObjectName(QStringLiteral("mobilePreviewLabel"));
	mobilePreviewLabel->setFixedSize(720, 250);
	mobilePreviewLabel->setScaledContents(true);
	mobilePreviewLabel->setAlignment(Qt::AlignCenter);
	mobilePreviewLabel->setStyleSheet(QStringLiteral("QLabel { background-color : #151515; color : blue; }"));
	previewLayout->addWidget(mobilePreviewLabel);
	previewLayout->setContentsMargins(0, 0, 0, 0);
	preview->setVisible(true);
	mobilePreviewLabel->setVisible(false);
}

void VTOBasicProperties::updatePreview()
{
	// The label is created for velto_mobile only, so for other sources this does nothing.
	if (!mobilePreviewLabel)
		return;
	OBSDataAutoRelease privateSettings = obs_source_get_private_settings(source);
	const bool showImage = obs_data_get_bool(privateSettings, "isPreviewImagePathInProperty");
	preview->setVisible(!showImage);
	mobilePreviewLabel->setVisible(showImage);
	if (!showImage)
		return;
	// With scaling off, the picture keeps its own size and is centred by the label's alignment.
	mobilePreviewLabel->setScaledContents(obs_data_get_bool(privateSettings, "isPreviewImageScaled"));
	mobilePreviewLabel->setPixmap(
		QPixmap(QString::fromUtf8(obs_data_get_string(privateSettings, "previewImagePathInProperty"))));
}

namespace {
// The item is still listed in the virtual backgrounds and its files are still there.
bool isBackgroundItemAvailable(const QString &itemId, obs_data_t *snapshot)
{
	// Without a manager the item counts as gone, and forgetRemovedBackground then clears the
	// snapshot.
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	if (!manager)
		return false;
	bool listed = false;
	for (const vto::rsm::Group &group : manager->getGroups(QStringLiteral("virtual_bg"))) {
		for (const vto::rsm::Item &item : group.items)
			listed |= item.itemId == itemId;
	}
	// The files are looked up only for a listed item, and both the listing and the files are
	// needed.
	return listed && VTOMotionFileManager::instance()->filesPresent(
				 {QString::fromUtf8(obs_data_get_string(snapshot, "file_path")),
				  QString::fromUtf8(obs_data_get_string(snapshot, "image_file_path"))});
}
} // namespace

namespace {
// A Cancel must not bring a removed background back.
void forgetRemovedBackground(obs_data_t *snapshot)
{
	// An empty id is treated like a removed item. Only the snapshot is edited here, not the
	// source's current settings.
	const QString itemId = QString::fromUtf8(obs_data_get_string(snapshot, "item_id"));
	if (!itemId.isEmpty() && isBackgroundItemAvailable(itemId, snapshot))
		return;
	obs_data_set_bool(snapshot, "velto_resource", false);
	obs_data_set_string(snapshot, "item_id", "");
	obs_data_set_int(snapshot, "item_type", 0);
	obs_data_set_string(snapshot, "file_path", "");
	obs_data_set_string(snapshot, "image_file_path", "");
	obs_data_set_string(snapshot, "thumbnail_file_path", "");
}
} // namespace

// A background deleted while another was chosen.
void VTOBasicProperties::ForgetGoneOldSettings()
{
	if (sourceId == "velto_background_template_source")
		forgetRemovedBackground(oldSettings);
}

void VTOBasicProperties::onReloadOldSettings()
{
	if (sourceId != "velto_background_template_source")
		return;
	// Running this twice does no harm: once cleared, the snapshot has an empty id and gets the
	// same blank values again.
	forgetRemovedBackground(oldSettings);
	// A delete-all of the user's own reports before its items leave the
	// lists: look again once it is over.
	QTimer::singleShot(0, this, [this] { forgetRemovedBackground(oldSettings); });
}

void VTOBasicProperties::showGuideText(const QString &guideText)
{
	if (preview)
		preview->SetDisplayText(guideText);
}

void VTOBasicProperties::hideGuideText()
{
	if (preview)
		preview->HideDisplayText();
}

// libobs calls this on whichever thread raised the signal, so it touches no widget and queues the
// change to the view's thread instead. The "source" pointer is only tested for presence. A missing
// "enable" reads as false, which disables the button.
void VTOBasicProperties::onOkButtonEnable(void *data, calldata_t *params)
{
	if (!calldata_ptr(params, "source"))
		return;
	const bool enable = calldata_bool(params, "enable");
	auto *dialog = static_cast<VTOBasicProperties *>(data);
	// The signal is found by its name at run time, so renaming okButtonControl in the view would
	// break this without a compile error.
	QMetaObject::invokeMethod(dialog->view, "okButtonControl", Qt::QueuedConnection, Q_ARG(bool, enable));
}
