#include "VTOLiveInfoTorvuTV.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/common/VTOTextCut.h"
#include "VTOPlatformApi/common/live-info-form.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <host-api/live-controls.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/named-widget.hpp>

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <QVBoxLayout>
#include <algorithm>

using vto::ui::named;

namespace {

constexpr const char *k_module = "VTOLiveInfoTorvuTV";
constexpr int k_tv_title_limit = 75;

int tv_dialog_live_status()
{
	return VTOPlatformApi::instance()->getLiveStatus();
}

void tv_dialog_step(const char *control)
{
	vto_ui_step(false, k_module, control, "Click", __FILE__, __LINE__);
}

QString tv_short_time(qint64 startDateMs)
{
	return formatShortTime(int(startDateMs / 1000));
}

} // namespace

// The widgets of the form, named as the style sheet and the tests know them.
struct VTOLiveInfoTorvuTV::Form {
	QWidget *form = nullptr;
	QWidget *nvtTitleWidget = nullptr;
	VTOLiveInfoDualWidget *dualWidget = nullptr;
	VTOSelectImageButton *thumbnailButton = nullptr;
	QLabel *nvtGuidelabel = nullptr;
	QFormLayout *formLayout = nullptr;
	QLabel *scheduleLabel = nullptr;
	VTOScheduleCombox *scheCombox = nullptr;
	QLabel *liveTitleLabel = nullptr;
	QLineEdit *lineEditTitle = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QPushButton *cancelButton = nullptr;
	QPushButton *rehearsalButton = nullptr;
	QPushButton *okButton = nullptr;

	void setupUi(QWidget *content)
	{
		QVBoxLayout *outer = live_info_form(content, "torvutvForm", form);

		nvtTitleWidget = named<QWidget>(form, "nvtTitleWidget");
		nvtTitleWidget->setFixedHeight(195);
		dualWidget = named<VTOLiveInfoDualWidget>(nvtTitleWidget, "dualWidget");
		dualWidget->setGeometry(25, 30, 181, 81);
		thumbnailButton = named<VTOSelectImageButton>(nvtTitleWidget, "thumbnailButton");
		thumbnailButton->move(253, 35);
		thumbnailButton->setFixedSize(214, 120);
		nvtGuidelabel = named<QLabel>(nvtTitleWidget, "nvtGuidelabel");
		nvtGuidelabel->setGeometry(0, 160, 581, 20);
		nvtGuidelabel->setAlignment(Qt::AlignCenter);
		outer->addWidget(nvtTitleWidget);

		auto *midwidget = named<QWidget>(form, "midwidget");
		formLayout = new QFormLayout(midwidget);
		formLayout->setObjectName(QStringLiteral("formLayout"));
		formLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
		formLayout->setHorizontalSpacing(20);
		formLayout->setVerticalSpacing(10);
		formLayout->setContentsMargins(24, 0, 24, 0);
		scheduleLabel = named<QLabel>(midwidget, "scheduleLabel");
		scheduleLabel->setFixedWidth(96);
		scheCombox = named<VTOScheduleCombox>(midwidget, "scheCombox");
		scheCombox->setSizePolicy(QSizePolicy::Expanding, scheCombox->sizePolicy().verticalPolicy());
		formLayout->setWidget(0, QFormLayout::LabelRole, scheduleLabel);
		formLayout->setWidget(0, QFormLayout::FieldRole, scheCombox);
		liveTitleLabel = named<QLabel>(midwidget, "liveTitleLabel");
		liveTitleLabel->setFixedWidth(96);
		lineEditTitle = named<QLineEdit>(midwidget, "lineEditTitle");
		lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		formLayout->setWidget(1, QFormLayout::LabelRole, liveTitleLabel);
		formLayout->setWidget(1, QFormLayout::FieldRole, lineEditTitle);
		outer->addWidget(midwidget);
		outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

		auto *bottomFrame = named<QFrame>(form, "bottomFrame");
		bottomFrame->setFrameShape(QFrame::StyledPanel);
		bottomFrame->setFrameShadow(QFrame::Raised);
		horizontalLayout = new QHBoxLayout(bottomFrame);
		horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
		horizontalLayout->setSpacing(10);
		horizontalLayout->setContentsMargins(0, 0, 30, 0);
		horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		cancelButton = named<QPushButton>(bottomFrame, "cancelButton");
		cancelButton->setFocusPolicy(Qt::NoFocus);
		cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
		rehearsalButton = named<QPushButton>(bottomFrame, "rehearsalButton");
		rehearsalButton->setProperty("useFor", QStringLiteral("Rehearsal"));
		okButton = named<QPushButton>(bottomFrame, "okButton");
		okButton->setFocusPolicy(Qt::NoFocus);
		okButton->setProperty("useFor", QStringLiteral("Ok"));
		for (QPushButton *button : {cancelButton, rehearsalButton, okButton}) {
			button->setAutoDefault(false);
			horizontalLayout->addWidget(button);
		}
		outer->addWidget(bottomFrame);

		scheduleLabel->setText(VTOLiveInfoTorvuTV::tr("LiveInfo.Youtube.scheduled.title"));
		liveTitleLabel->setText(VTOLiveInfoTorvuTV::tr("LiveInfo.base.Title"));
		cancelButton->setText(VTOLiveInfoTorvuTV::tr("Cancel"));
		rehearsalButton->setText(VTOLiveInfoTorvuTV::tr("Rehearsal"));
		okButton->setText(VTOLiveInfoTorvuTV::tr("OK"));
	}
};

VTOLiveInfoTorvuTV::VTOLiveInfoTorvuTV(VTOPlatformBase *platform, const QVariantMap &, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), ui(std::make_unique<Form>()),
	  m_platform(qobject_cast<VTOPlatformTorvuTV *>(platform))
{
	if (content()->objectName().isEmpty())
		content()->setObjectName(QStringLiteral("VTOLiveInfoTorvuTV"));
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->setSpacing(0);
	ui->setupUi(content());
	vto_add_css(this, {QStringLiteral("VTOLiveinfoTorvuTV")});
	contentLayout->addWidget(ui->form);
	content()->resize(618, 518);
	setWindowTitle(tr("LiveInfo.liveinformation"));
	if (m_platform)
		m_platform->receiverWidget = this;
	setResizeEnabled(false);
	ui->nvtTitleWidget->installEventFilter(this);

	auto *guideRow = new QHBoxLayout;
	guideRow->setContentsMargins(0, 35, 24, 0);
	guideRow->setSpacing(0);
	guideRow->addStretch();
	guideRow->addWidget(createResolutionButtonsFrame());
	ui->dualWidget->setText(QStringLiteral("TORVU TV"));
	if (platform)
		ui->dualWidget->setUUID(platform->getChannelUUID());
	auto *thumbnailColumn = new QVBoxLayout;
	thumbnailColumn->setSpacing(0);
	thumbnailColumn->setContentsMargins(0, 0, 0, 0);
	thumbnailColumn->addWidget(ui->thumbnailButton, 0, Qt::AlignHCenter);
	thumbnailColumn->addSpacing(7);
	thumbnailColumn->addWidget(ui->nvtGuidelabel);
	auto *titleLayout = new QVBoxLayout(ui->nvtTitleWidget);
	titleLayout->addLayout(guideRow);
	titleLayout->addSpacing(23);
	titleLayout->addLayout(thumbnailColumn);
	titleLayout->addStretch();

	setHasCloseButton(false);
	ui->scheCombox->setFocusPolicy(Qt::NoFocus);
	content()->setFocusPolicy(Qt::WheelFocus);

	if (!m_platform)
		return;
	const VTOPlatformTorvuTV::LiveInfo info = *m_platform->getPrepareLiveInfo();
	m_selectedId = info.oliveId;
	ui->lineEditTitle->setText(info.title);

	const int status = tv_dialog_live_status();
	ui->rehearsalButton->setVisible(status == VTOPlatformApi::PrepareLive &&
					VTOChannelDataAPI::instance()->currentSelectedChannelsCount() == 1);

	connect(ui->okButton, &QPushButton::clicked, this, &VTOLiveInfoTorvuTV::okButtonClicked);
	connect(ui->cancelButton, &QPushButton::clicked, this, &VTOLiveInfoTorvuTV::cancelButtonClicked);
	connect(ui->rehearsalButton, &QPushButton::clicked, this, &VTOLiveInfoTorvuTV::rehearsalButtonClicked);
	connect(ui->thumbnailButton, &VTOSelectImageButton::takeButtonClicked, this,
		[] { tv_dialog_step("Torvu TV LiveInfo's Thumbnail Take Button"); });
	connect(ui->thumbnailButton, &VTOSelectImageButton::selectButtonClicked, this,
		[] { tv_dialog_step("Torvu TV LiveInfo's Thumbnail Select Button"); });
	connect(ui->thumbnailButton, &VTOSelectImageButton::imageSelected, this, &VTOLiveInfoTorvuTV::onImageSelected);
	connect(m_platform, &VTOPlatformTorvuTV::apiRequestFailed, this, &VTOLiveInfoTorvuTV::onApiRequestFailed,
		Qt::DirectConnection);
	connect(m_platform, &VTOPlatformTorvuTV::closeDialogByExpired, this, &QDialog::reject, Qt::DirectConnection);
	connect(ui->scheCombox, &QPushButton::pressed, this, &VTOLiveInfoTorvuTV::scheduleButtonClicked);
	connect(ui->scheCombox, &VTOScheduleCombox::menuItemClicked, this, &VTOLiveInfoTorvuTV::scheduleItemClick);
	connect(ui->lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoTorvuTV::titleEdited,
		Qt::QueuedConnection);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	connect(store, &VTOChannelDataAPI::toStartBroadcastInInfoView, this, &VTOLiveInfoTorvuTV::okButtonClicked);
	connect(store, &VTOChannelDataAPI::toStartRehearsal, this, &VTOLiveInfoTorvuTV::rehearsalButtonClicked);
	connect(store, &VTOChannelDataAPI::toStopRehearsal, this, &VTOLiveInfoTorvuTV::cancelButtonClicked);
	updateStepTitle(ui->okButton);

	ui->nvtGuidelabel->setText(info.isScheLive ? tr("LiveInfo.thum.schedule.diabale.edit") : QString());
	ui->scheCombox->setTitleAndDetail(info.isScheLive ? info.title : tr("New"), tv_short_time(info.startDate));
	ui->thumbnailButton->setImagePath(info.thumbnailPath);
	ui->thumbnailButton->setDeleteButtonEnabled(false);

	const bool living = status == VTOPlatformApi::LiveStarted || status == VTOPlatformApi::Living;
	ui->thumbnailButton->setButtonEnabled(!living && !info.isScheLive);
	ui->scheCombox->setButtonEnable(!living);
	ui->lineEditTitle->setEnabled(!living && !info.isScheLive);
	ui->lineEditTitle->setCursorPosition(0);
	doUpdateOkState();

	if (!info.isScheLive) {
		m_savedTitle = info.title;
		m_savedImagePath = info.thumbnailPath;
	} else if (!living) {
		m_waitingForSchedules = true;
		QPointer<VTOLiveInfoTorvuTV> self(this);
		m_platform->getScheLives(VTOPlatformTorvuTV::ScheLivesCallback(
						 [self](bool ok, const QList<VTOPlatformTorvuTV::LiveInfo> &list) {
							 if (self)
								 self->onOpeningSchedules(ok, list);
						 }),
					 this, true, false, true);
	}

	if (status != VTOPlatformApi::PrepareLive) {
		ui->horizontalLayout->removeWidget(ui->cancelButton);
		ui->horizontalLayout->addWidget(ui->cancelButton);
	}
}

VTOLiveInfoTorvuTV::~VTOLiveInfoTorvuTV() = default;

int VTOLiveInfoTorvuTV::exec(VTOPlatformTorvuTV *platform, QWidget *parent)
{
	if (!platform)
		return 0;
	VTOLiveInfoTorvuTV dialog(platform, platform->syncChannelInfo(), parent);
	return dialog.VTOLiveInfoBase::exec() == QDialog::Accepted ? 1 : 0;
}

QLineEdit *VTOLiveInfoTorvuTV::titleEdit() const
{
	return ui->lineEditTitle;
}
QPushButton *VTOLiveInfoTorvuTV::rehearsalButton() const
{
	return ui->rehearsalButton;
}
QPushButton *VTOLiveInfoTorvuTV::okButton() const
{
	return ui->okButton;
}
QPushButton *VTOLiveInfoTorvuTV::cancelButton() const
{
	return ui->cancelButton;
}
VTOScheduleCombox *VTOLiveInfoTorvuTV::scheduleCombox() const
{
	return ui->scheCombox;
}
VTOSelectImageButton *VTOLiveInfoTorvuTV::thumbnailButton() const
{
	return ui->thumbnailButton;
}
QLabel *VTOLiveInfoTorvuTV::guideLabel() const
{
	return ui->nvtGuidelabel;
}

void VTOLiveInfoTorvuTV::showEvent(QShowEvent *event)
{
	VTOLiveInfoBase::showEvent(event);
	if (m_waitingForSchedules)
		showLoading(content());
}

void VTOLiveInfoTorvuTV::showSchedule(const VTOPlatformTorvuTV::LiveInfo &schedule)
{
	ui->scheCombox->setTitleAndDetail(schedule.title, tv_short_time(schedule.startDate));
	ui->thumbnailButton->setImagePath(schedule.thumbnailPath);
	ui->lineEditTitle->setText(schedule.title);
}

void VTOLiveInfoTorvuTV::showNewLive()
{
	ui->nvtGuidelabel->clear();
	ui->scheCombox->setTitleAndDetail(tr("New"), QString());
	ui->thumbnailButton->setImagePath(m_savedImagePath);
	ui->lineEditTitle->setText(m_savedTitle.isEmpty() ? m_platform->getImmediateLiveInfo().title : m_savedTitle);
	ui->thumbnailButton->setButtonEnabled(true);
	ui->scheCombox->setButtonEnable(true);
	ui->lineEditTitle->setEnabled(true);
	doUpdateOkState();
}

void VTOLiveInfoTorvuTV::onOpeningSchedules(bool ok, const QList<VTOPlatformTorvuTV::LiveInfo> &list)
{
	m_waitingForSchedules = false;
	if (!ok) {
		hideLoading();
		reject();
		return;
	}
	m_schedules = list;
	VTOPlatformTorvuTV::LiveInfo *prepared = m_platform->getPrepareLiveInfo();
	for (const VTOPlatformTorvuTV::LiveInfo &schedule : list) {
		if (schedule.oliveId != prepared->oliveId)
			continue;
		*prepared = schedule;
		showSchedule(schedule);
		hideLoading();
		return;
	}
	vto_alert_error_message(this, tr("Alert.Title"), tr("broadcast.invalid.schedule"), QDialogButtonBox::Ok,
				QDialogButtonBox::Ok);
	hideLoading();
	m_selectedId = -1;
	showNewLive();
}

void VTOLiveInfoTorvuTV::scheduleButtonClicked()
{
	tv_dialog_step("Torvu TV liveinfo schedule pop button click");
	if (!m_platform || !ui->scheCombox->isMenuHidden())
		return;
	m_menuItems.clear();
	VTOScheComboxItemData loading;
	loading.title = tr("LiveInfo.live.loading.scheduled");
	loading.type = LoadingItem;
	m_menuItems.push_back(loading);
	QPointer<VTOLiveInfoTorvuTV> self(this);
	m_platform->getScheLives(
		VTOPlatformTorvuTV::ScheLivesCallback([self](bool ok, const QList<VTOPlatformTorvuTV::LiveInfo> &list) {
			if (self)
				self->onMenuSchedules(ok, list);
		}),
		this, true, true, true);
	ui->scheCombox->showScheduleMenu(m_menuItems);
}

void VTOLiveInfoTorvuTV::onMenuSchedules(bool ok, const QList<VTOPlatformTorvuTV::LiveInfo> &list)
{
	if (ok)
		m_schedules = list;
	// A menu the user closed meanwhile stays closed.
	if (!ui->scheCombox || ui->scheCombox->isMenuInvalid() || ui->scheCombox->isMenuHidden())
		return;
	m_menuItems.clear();
	for (const VTOPlatformTorvuTV::LiveInfo &schedule : list) {
		if (schedule.oliveId == m_selectedId)
			continue;
		VTOScheComboxItemData item;
		item.id = QString::number(schedule.oliveId);
		item.title = schedule.title;
		item.type = ScheduleItem;
		item.timeText = formatTimeWithUtcOffset(schedule.startDate / 1000);
		m_menuItems.push_back(item);
	}
	if (m_selectedId > 0) {
		VTOScheComboxItemData item;
		item.id = QStringLiteral("-1");
		item.title = tr("New");
		item.type = NormalItem;
		m_menuItems.insert(m_menuItems.begin(), item);
	}
	if (m_menuItems.empty()) {
		VTOScheComboxItemData item;
		item.id = QString::number(m_platform->getImmediateLiveInfo().oliveId);
		item.title = tr("New");
		item.timeText = tr("LiveInfo.Youtube.no.scheduled");
		item.type = NoScheduleItem;
		m_menuItems.push_back(item);
	}
	ui->scheCombox->showScheduleMenu(m_menuItems);
}

void VTOLiveInfoTorvuTV::scheduleItemClick(const QString &selectID)
{
	tv_dialog_step("Torvu TV liveinfo select schedule button click");
	const auto item = std::find_if(m_menuItems.begin(), m_menuItems.end(),
				       [&selectID](const VTOScheComboxItemData &data) { return data.id == selectID; });
	if (item == m_menuItems.end() || (item->type != NormalItem && item->type != ScheduleItem))
		return;
	if (m_selectedId < 0) {
		m_savedTitle = ui->lineEditTitle->text();
		m_savedImagePath = ui->thumbnailButton->getImagePath();
	}
	m_selectedId = selectID.toInt();
	for (const VTOPlatformTorvuTV::LiveInfo &schedule : std::as_const(m_schedules)) {
		if (schedule.oliveId != m_selectedId)
			continue;
		ui->nvtGuidelabel->setText(tr("LiveInfo.thum.schedule.diabale.edit"));
		showSchedule(schedule);
		ui->thumbnailButton->setButtonEnabled(false);
		ui->scheCombox->setButtonEnable(tv_dialog_live_status() != VTOPlatformApi::Living);
		ui->lineEditTitle->setEnabled(false);
		doUpdateOkState();
		return;
	}
	showNewLive();
}

void VTOLiveInfoTorvuTV::titleEdited()
{
	const QString text = ui->lineEditTitle->text();
	const QString cut = vto_cut_text(text, k_tv_title_limit);
	const bool wasCut = cut != text;
	if (wasCut) {
		const QSignalBlocker blocker(ui->lineEditTitle);
		ui->lineEditTitle->setText(cut);
	}
	doUpdateOkState();
	if (!wasCut)
		return;
	VTOAlertView::warning(this, tr("Alert.Title"),
			      tr("LiveInfo.Title.Length.Check.arg")
				      .arg(k_tv_title_limit)
				      .arg(m_platform ? m_platform->getChannelName() : QString()),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void VTOLiveInfoTorvuTV::doUpdateOkState()
{
	ui->okButton->setEnabled(true);
}

void VTOLiveInfoTorvuTV::onImageSelected(const QString &)
{
	doUpdateOkState();
}

void VTOLiveInfoTorvuTV::onApiRequestFailed(bool tokenExpired)
{
	if (tokenExpired)
		showLoading(content());
}

void VTOLiveInfoTorvuTV::okButtonClicked()
{
	tv_dialog_step("Torvu TV liveinfo OK Button Click");
	onOk(false);
}

void VTOLiveInfoTorvuTV::rehearsalButtonClicked()
{
	tv_dialog_step("Torvu TV liveinfo Rehearsal Button Click");
	onOk(true);
}

void VTOLiveInfoTorvuTV::cancelButtonClicked()
{
	tv_dialog_step("Torvu TV liveinfo Cancel Button Click");
	reject();
}

void VTOLiveInfoTorvuTV::onOk(bool isRehearsal)
{
	if (!m_platform)
		return;
	// The overlay stops clicks; the channel store's start signals are held back the same way.
	if (isLoading()) {
		log_info(false, k_module, __FILE__, __LINE__, "Torvu TV liveinfo ignore OK, because is loading");
		return;
	}
	const int status = tv_dialog_live_status();
	const QString title = ui->lineEditTitle->text();
	const QString imagePath = ui->thumbnailButton->getImagePath();
	// Outside going live an OK that changes nothing asks the service nothing.
	if (status != VTOPlatformApi::PrepareLive && !m_platform->isLiveInfoModified(m_selectedId, title, imagePath)) {
		reject();
		return;
	}
	showLoading(content());
	QString failName = QStringLiteral("UpdateLiveInfoFailedNoService");
	if (isRehearsal)
		failName = QStringLiteral("StartRehearsalFailed");
	else if (status == VTOPlatformApi::PrepareLive)
		failName = QStringLiteral("FailedBecauseConnection");

	const VTOPlatformTorvuTV::LiveInfo *entry = nullptr;
	if (m_platform->isSelectedScheLiveChanged(m_selectedId)) {
		for (const VTOPlatformTorvuTV::LiveInfo &schedule : std::as_const(m_schedules))
			if (schedule.oliveId == m_selectedId) {
				entry = &schedule;
				break;
			}
	} else {
		entry = m_platform->findScheLiveInfo(m_selectedId);
	}
	if (!entry) {
		commit(isRehearsal, failName);
		return;
	}
	QPointer<VTOLiveInfoTorvuTV> self(this);
	m_platform->checkScheLive(entry->oliveId, [self, isRehearsal, failName](bool ok, bool exists) {
		if (!self)
			return;
		if (ok && exists) {
			self->commit(isRehearsal, failName);
			return;
		}
		self->hideLoading();
		vto_alert_error_message(self, tr("Alert.Title"), tr("broadcast.invalid.schedule"), QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
	});
}

void VTOLiveInfoTorvuTV::commit(bool isRehearsal, const QString &failName)
{
	QPointer<VTOLiveInfoTorvuTV> self(this);
	m_platform->updateLiveInfo(
		m_schedules, m_selectedId, isRehearsal, ui->lineEditTitle->text(), ui->thumbnailButton->getImagePath(),
		[self](bool ok, int) {
			if (!self)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "Torvu TV liveinfo Save %s",
				 ok ? "success" : "failed");
			if (ok)
				self->accept();
		},
		failName);
}
