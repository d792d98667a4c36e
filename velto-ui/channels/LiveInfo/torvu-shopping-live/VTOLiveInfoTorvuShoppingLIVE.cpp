/*
 * Builds and wires a shopping-live information dialog: the constructor creates the form, loads the
 * platform's prepared values into m_prepareInfo, connects the widgets and then asks for fresh
 * data. From then on the pickers write their choice into m_prepareInfo and call updateButtonState,
 * so that struct is the working copy between form and platform. Platform signals show or hide the
 * loading state and can close the dialog, while signals of the channel data store run the same
 * slots as the bottom buttons. The set-up order matters: the form must exist before anything
 * touches ui, and m_prepareInfo must be loaded before the labels read it.
 */
#include "VTOLiveInfoTorvuShoppingLIVE.h"

#include "VTOLiveInfoTorvuShoppingLIVEForm.h"
#include "VTOVTOTorvuShoppingLIVEImageScaleThread.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/GuideButton.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/language-match.h>
#include <host-api/net-url-values.h>
#include <host-api/source-names.h>
#include <libwidgetkit/VTOStyle.h>

#include <QDesktopServices>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace {

constexpr const char *k_tsd_module = "VTOLiveInfoTorvuShoppingLIVE";
// %1 takes the translated caption and the coloured asterisk follows it; pre-wrap keeps line breaks
// and repeated spaces of the translation, which HTML would otherwise collapse.
constexpr const char *k_tsd_required_markup = "<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					      "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>";
constexpr int k_tsd_toast_ms = 5000;

// Asks for the status afresh on each call, so the answer can differ between two calls in one
// function.
int tsd_liveStatus()
{
	return VTOPlatformApi::instance()->getLiveStatus();
}

// Shared by the manage button in the title row and by links clicked in scheduleGuideLabel; the
// page opens in the system's handler for the URL, not inside the dialog.
void tsd_openStorePage()
{
	QDesktopServices::openUrl(QUrl(VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_LOGIN_ACT()));
}

} // namespace

// The map argument is ignored. qobject_cast yields null when the platform is of another type,
// which is why later uses of m_platform test it first.
VTOLiveInfoTorvuShoppingLIVE::VTOLiveInfoTorvuShoppingLIVE(VTOPlatformBase *platform, const QVariantMap &,
							   QWidget *parent)
	: VTOLiveInfoBase(platform, parent), m_platform(qobject_cast<VTOPlatformTorvuShoppingLIVE *>(platform))
{
	ui = new Ui::VTOLiveInfoTorvuShoppingLIVE;
	m_imageScaleThread = new VTOVTOTorvuShoppingLIVEImageScaleThread();
	// The running flag is raised before start, so the thread does not begin its work with the flag
	// still down.
	if (!m_imageScaleThread->runningFlag()) {
		m_imageScaleThread->setRunning(true);
		m_imageScaleThread->start(QThread::InheritPriority);
	}

	setAttribute(Qt::WA_AlwaysShowToolTips);
	log_info(false, k_tsd_module, __FILE__, __LINE__, "Torvu Shopping LIVE liveinfo Will show");
	// The platform's requests and alerts belong to the open dialog; the
	// guarded pointer lets go of it by itself.
	if (m_platform)
		m_platform->receiverWidget = this;

	// setupUi only makes the form a child of content(); this layout is what makes the form follow
	// the dialog's size.
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->setSpacing(0);
	ui->setupUi(content());
	contentLayout->addWidget(ui->form);
	// Added once the form exists, so its widgets are polished with it.
	vto_add_css(this, {QStringLiteral("VTOLiveInfoTorvuShoppingLIVE")});
	setWindowTitle(ui->form->windowTitle());
	// Connects the on_<object name>_<signal> slots to child widgets by name, so it has to come
	// after setupUi has created them.
	QMetaObject::connectSlotsByName(this);

	m_toastTimer = new QTimer(this);
	m_toastTimer->setSingleShot(true);

	// The date button gets the current language in Korean and en-US in any other language, in line
	// with the two formats the pickers use.
	ui->yearButton->setProperty("lang", vto_is_match_current_language(QLocale::Korean) ? vto_get_current_language()
											   : QStringLiteral("en-US"));
	ui->thumbnailButton->setImageSize(QSize(170, 226));
	ui->guideLabel->setText(tr("torvushopping.liveinfo.choose.test.schedule.guide"));
	ui->guideLabel->show();

	// Loaded first because setupLabels reads m_prepareInfo.isNowLiving to decide which help icons
	// are visible.
	loadPrepareInfo();
	setupGuideButton();
	setupLabels();
	setupThumbnailButton();
	setupScheduleCombox();
	setupDateTimeButtons();
	setupRadioButtons();
	setupProductList();
	setupSignals();
	// Runs once the widgets are connected and configured, and before requestInitialInfo, which
	// reads m_prepareInfo when there is no network.
	applyPlatformPrepareInfo(false);

	ui->rehearsalButton->setVisible(tsd_liveStatus() == VTOPlatformApi::PrepareLive);
	updateStepTitle(ui->okButton);
	requestInitialInfo();
	// Taking Cancel out and adding it again moves it to the end of the row. The form's order
	// Cancel, Rehearsal, OK becomes Rehearsal, OK, Cancel, with Rehearsal hidden, so OK and then
	// Cancel are seen.
	if (tsd_liveStatus() != VTOPlatformApi::PrepareLive) {
		ui->horizontalLayout->removeWidget(ui->cancelButton);
		ui->horizontalLayout->addWidget(ui->cancelButton);
	}

	// A start or rehearsal asked for elsewhere takes the same path as a click here, and stopping a
	// rehearsal takes the path of Cancel.
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	connect(store, &VTOChannelDataAPI::toStartBroadcastInInfoView, this,
		&VTOLiveInfoTorvuShoppingLIVE::on_okButton_clicked);
	connect(store, &VTOChannelDataAPI::toStartRehearsal, this,
		&VTOLiveInfoTorvuShoppingLIVE::on_rehearsalButton_clicked);
	connect(store, &VTOChannelDataAPI::toStopRehearsal, this,
		&VTOLiveInfoTorvuShoppingLIVE::on_cancelButton_clicked);
	connect(ui->scheduleGuideLabel, &QLabel::linkActivated, this, [](const QString &) { tsd_openStorePage(); });

	ui->dualWidget->setText(tr("torvushopping.liveinfo.title"));
	if (m_platform)
		ui->dualWidget->setUUID(m_platform->getChannelUUID());
}

VTOLiveInfoTorvuShoppingLIVE::~VTOLiveInfoTorvuShoppingLIVE()
{
	delete ui;
	ui = nullptr;
	delete m_imageScaleThread;
	m_imageScaleThread = nullptr;
}

// ---- Set-up ------------------------------------------------------------------------------

void VTOLiveInfoTorvuShoppingLIVE::loadPrepareInfo()
{
	// Without a platform m_prepareInfo keeps its default values, and the rest of the set-up works
	// on those.
	if (m_platform)
		m_prepareInfo = m_platform->prepareLiveInfo();
	// True only if nothing is being broadcast while the prepared information has isNowLiving set.
	// It is worked out here, so later changes to m_prepareInfo do not alter it.
	m_newLiveAtOpen = !VTOChannelDataAPI::instance()->isLiving() && m_prepareInfo.isNowLiving;
}

void VTOLiveInfoTorvuShoppingLIVE::setupGuideButton()
{
	auto *guideBackView = new QWidget(ui->nvtTitleWidget);
	guideBackView->setObjectName(QStringLiteral("guideBackView"));
	auto *layout = new QHBoxLayout(guideBackView);
	// The right margin of 25 mirrors the 25-pixel spacer the form puts at the left of the same
	// row.
	layout->setContentsMargins(0, 0, 25, 0);
	layout->setSpacing(10);
	auto *manageButton = new GuideButton(tr("TorvuShoppingLive.LiveInfo.ScheNoProductGoToTST"), false,
					     guideBackView, [] { tsd_openStorePage(); });
	manageButton->setObjectName(QStringLiteral("manageButton"));
	manageButton->setProperty("showHandCursor", true);
	layout->addWidget(manageButton);
	auto *lineView = new QWidget(guideBackView);
	lineView->setObjectName(QStringLiteral("lineView"));
	layout->addWidget(lineView);
	// The frame comes from the base class; it is reparented so that it lives and dies with
	// guideBackView.
	QFrame *resolution = createResolutionButtonsFrame();
	resolution->setParent(guideBackView);
	layout->addWidget(resolution);
	// The stretch takes the free width between dualWidget and this view and so pushes the view to
	// the right edge.
	ui->horizontalLayout_3->addStretch();
	ui->horizontalLayout_3->addWidget(guideBackView);
}

void VTOLiveInfoTorvuShoppingLIVE::setupLabels()
{
	const std::pair<QLabel *, const char *> labels[] = {
		{ui->liveTitleLabel, "LiveInfo.base.Title"},
		{ui->summaryLabel, "torvushopping.liveinfo.summary.title"},
		{ui->dateLabel, "torvushopping.liveinfo.date.title"},
		{ui->searchTitleLabel, "torvushopping.liveinfo.search.title"},
		{ui->notifyLabel, "torvushopping.liveinfo.notify.title"},
	};
	// Each caption is put through the markup, so all five labels end in the same asterisk; a new
	// required field only needs a row in the table.
	for (const auto &[label, key] : labels)
		label->setText(QString::fromLatin1(k_tsd_required_markup).arg(tr(key)));
	// Queued, so the handler runs from the event loop after the line edit has finished its own
	// change, not in the middle of it. The summary field does the same.
	connect(ui->lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoTorvuShoppingLIVE::onTitleEdited,
		Qt::QueuedConnection);
	connect(ui->summaryLineEdit, &QLineEdit::textChanged, this, &VTOLiveInfoTorvuShoppingLIVE::onSummaryEdited,
		Qt::QueuedConnection);
	ui->searchIcon->setToolTip(QStringLiteral("<qt>%1</qt>").arg(tr("torvushopping.liveinfo.search.hover.tip")));
	ui->helpLabel->setToolTip(tr("torvushopping.liveinfo.notify.tooltip"));
	ui->searchIcon->setVisible(m_prepareInfo.isNowLiving);
	ui->helpLabel->setVisible(m_prepareInfo.isNowLiving);
}

void VTOLiveInfoTorvuShoppingLIVE::setupThumbnailButton()
{
	connect(ui->thumbnailButton, &VTOSelectImageButton::imageSelected, this,
		&VTOLiveInfoTorvuShoppingLIVE::updateButtonState);
}

void VTOLiveInfoTorvuShoppingLIVE::setupScheduleCombox()
{
	// During a broadcast the schedule can no longer be switched, so the button is disabled; the
	// date and time pickers below follow the same rule.
	ui->scheCombox->setButtonEnable(tsd_liveStatus() != VTOPlatformApi::Living);
	connect(ui->scheCombox, &QPushButton::pressed, this, &VTOLiveInfoTorvuShoppingLIVE::scheduleButtonClicked);
	connect(ui->scheCombox, &VTOScheduleCombox::menuItemClicked, this,
		&VTOLiveInfoTorvuShoppingLIVE::scheduleItemClick);
	// The guide label keeps its space while hidden, so the rows beneath it do not jump when it
	// comes and goes.
	QSizePolicy policy = ui->guideLabel->sizePolicy();
	policy.setRetainSizeWhenHidden(true);
	ui->guideLabel->setSizePolicy(policy);
}

void VTOLiveInfoTorvuShoppingLIVE::setupDateTimeButtons()
{
	const bool enabled = tsd_liveStatus() != VTOPlatformApi::Living;
	for (VTOShoppingCalenderCombox *button : {ui->yearButton, ui->hourButton, ui->minuteButton, ui->apButton})
		button->setEnabled(enabled);

	// The popup opens only on the change to checked; the change back to unchecked is ignored. The
	// other three pickers work alike, but also pass their current text to the popup.
	connect(ui->yearButton, &QPushButton::toggled, this, [this](bool on) {
		if (on)
			ui->yearButton->showCalendar();
	});
	connect(ui->yearButton, &VTOShoppingCalenderCombox::clickDate, this,
		&VTOLiveInfoTorvuShoppingLIVE::onDateClicked);
	connect(ui->hourButton, &QPushButton::toggled, this, [this](bool on) {
		if (on)
			ui->hourButton->showHour(ui->hourButton->text());
	});
	connect(ui->minuteButton, &QPushButton::toggled, this, [this](bool on) {
		if (on)
			ui->minuteButton->showMinute(ui->minuteButton->text());
	});
	// Pairs each button with the member it fills, so one handler serves both. Choosing "07" on
	// hourButton sets m_prepareInfo.startHour to "07", shows it on the button and checks the
	// buttons again.
	const std::pair<VTOShoppingCalenderCombox *, QString PrepareLiveInfo::*> lists[] = {
		{ui->hourButton, &PrepareLiveInfo::startHour},
		{ui->minuteButton, &PrepareLiveInfo::startMinute},
	};
	for (const auto &[button, field] : lists) {
		// button and field are copied into the lambda, because it runs long after this loop and
		// its local table are gone.
		connect(button, &VTOShoppingCalenderCombox::clickTime, this,
			[this, button = button, field = field](const QString &text) {
				m_prepareInfo.*field = text;
				button->setText(text);
				updateButtonState();
			});
	}
	connect(ui->apButton, &QPushButton::toggled, this, [this](bool on) {
		if (on)
			ui->apButton->showAmPm(ui->apButton->text());
	});
	connect(ui->apButton, &VTOShoppingCalenderCombox::clickTime, this, [this](const QString &text) {
		// The struct holds an index, not the text. A text that amPmIndexOf does not know gives -1
		// and changes neither the struct nor the button.
		const int index = amPmIndexOf(text);
		if (index == -1)
			return;
		m_prepareInfo.startAmPmIndex = index;
		ui->apButton->setText(text);
		updateButtonState();
	});

	QSizePolicy policy = ui->dateItemWidget->sizePolicy();
	// Unlike the guide label, a hidden date row gives up its space, so the form closes the gap.
	policy.setRetainSizeWhenHidden(false);
	ui->dateItemWidget->setSizePolicy(policy);
	ui->horizontalLayout_8->setAlignment(Qt::AlignLeft);
	// The form places AM/PM between date and hour, which suits Korean. For other languages it is
	// moved to the end: date, hour:minute, AM/PM.
	if (!vto_is_match_current_language(QLocale::Korean)) {
		ui->horizontalLayout_8->removeWidget(ui->apButton);
		ui->horizontalLayout_8->addWidget(ui->apButton);
	}
}

void VTOLiveInfoTorvuShoppingLIVE::setupRadioButtons()
{
	// clicked is emitted for the user's click but not for setChecked, so filling the form from
	// code does not log a step.
	connect(ui->radioButton_allow, &QRadioButton::clicked, this, [this] {
		logStep("TorvuShopping radioButton allow click");
		updateButtonState();
	});
	connect(ui->radioButton_disallow, &QRadioButton::clicked, this, [this] {
		logStep("TorvuShopping radioButton disallow click");
		updateButtonState();
	});
}

void VTOLiveInfoTorvuShoppingLIVE::setupProductList()
{
	ui->productWidget->setScrollArea(ui->scrollArea);
	ui->productWidget->setIsLiving(VTOChannelDataAPI::instance()->isLiving());
	connect(ui->productWidget, &VTOLiveInfoTorvuShoppingLIVEProductList::productChangedOrUpdated, this,
		&VTOLiveInfoTorvuShoppingLIVE::updateButtonState);
}

void VTOLiveInfoTorvuShoppingLIVE::setupSignals()
{
	// Watched for Show and Hide, by which eventFilter corrects the content's right margin.
	m_scrollBar = ui->scrollArea->verticalScrollBar();
	m_scrollBar->installEventFilter(this);
	ui->searchIcon->installEventFilter(this);
	if (!m_platform)
		return;
	// These connections are queued and have the dialog as context, so a call still pending when
	// the dialog is destroyed is dropped.
	connect(
		m_platform, &VTOPlatformTorvuShoppingLIVE::showLiveinfoLoading, this,
		[this] { showLoading(content()); }, Qt::QueuedConnection);
	connect(
		m_platform, &VTOPlatformTorvuShoppingLIVE::hiddenLiveinfoLoading, this, [this] { hideLoading(); },
		Qt::QueuedConnection);
	connect(
		m_platform, &VTOPlatformTorvuShoppingLIVE::closeDialogByExpired, this,
		[this] {
			// The product dialog goes first, so it does not stay open over a dialog that has
			// already been rejected.
			ui->productWidget->closeProductDialog();
			reject();
		},
		Qt::QueuedConnection);
}

void VTOLiveInfoTorvuShoppingLIVE::requestInitialInfo()
{
	// With a network the data comes through updateRequest; without one the form falls back on the
	// products already in m_prepareInfo and the button state is brought up to date at once.
	if (vto_get_network_state()) {
		updateRequest();
		return;
	}
	ui->productWidget->setProducts(m_prepareInfo.shoppingProducts, false);
	updateButtonState();
}

// ---- Toast and margins ---------------------------------------------------------------------

void VTOLiveInfoTorvuShoppingLIVE::showToast(const QString &text)
{
	// Starting a running timer restarts it, so a second toast after 3 seconds is shown until
	// second 8, not second 5.
	m_toastTimer->start(k_tsd_toast_ms);
	// m_toastLabel turns null by itself when the label is deleted, so the next toast builds a new
	// one; while a label exists only its text and place change.
	if (!m_toastLabel) {
		auto *label = new QLabel(this);
		label->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
		label->setObjectName(QStringLiteral("labelToast"));
		label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		label->setMouseTracking(true);
		label->setWordWrap(true);
		// A child added to a window that is already visible stays hidden until it is shown
		// explicitly; raise puts it above the form.
		label->show();
		label->raise();
		m_toastLabel = label;
		m_toastCloseButton = new QPushButton(label);
		m_toastCloseButton->setObjectName(QStringLiteral("pushButtonClear"));
		m_toastCloseButton->show();
		const QPointer<QLabel> guarded(label);
		// The label is the context, so this connection ends with it, and connections do not pile
		// up on the timer over many toasts.
		connect(m_toastTimer, &QTimer::timeout, label, [guarded] {
			if (guarded)
				guarded->deleteLater();
		});
		connect(m_toastCloseButton, &QPushButton::clicked, label, [guarded] {
			if (guarded)
				guarded->deleteLater();
		});
	}
	m_toastLabel->setText(text);
	// Worked out again for each toast because the dialog may have been resized. At a width of 1220
	// the label is 1170 wide, with 25 free on both sides, and the close button sits at x 1144.
	m_toastLabel->setFixedSize(width() - 50, 40);
	m_toastLabel->move(25, 110);
	m_toastCloseButton->move(m_toastLabel->width() - 26, 12);
}

bool VTOLiveInfoTorvuShoppingLIVE::eventFilter(QObject *watched, QEvent *event)
{
	// Keeps the content's right edge in place: a visible scroll bar of width 6 leaves a margin of
	// 18, together 24, and a hidden one leaves the full 24. The ui test covers the time after the
	// destructor has cleared it. Events are not swallowed here; the base class decides.
	if (watched == m_scrollBar && ui) {
		QMargins margins = ui->verticalLayout->contentsMargins();
		if (event->type() == QEvent::Show) {
			margins.setRight(24 - m_scrollBar->width());
			ui->verticalLayout->setContentsMargins(margins);
		} else if (event->type() == QEvent::Hide) {
			margins.setRight(24);
			ui->verticalLayout->setContentsMargins(margins);
		}
	}
	return VTOLiveInfoBase::eventFilter(watched, event);
}

// The file and line recorded are those of this helper, not of the caller, so the text alone has to
// tell the steps apart.
void VTOLiveInfoTorvuShoppingLIVE::logStep(const char *text) const
{
	vto_ui_step(false, k_tsd_module, text, "Click", __FILE__, __LINE__);
}
