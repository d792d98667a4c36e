#include "VTOVeltoSticker.h"

#include "CategoryVeltoSticker.h"
#include "VTOFileDownloader.h"
#include "VTOStickerDataHandler.h"
#include "VTOThumbnailLabel.h"
#include "common/VTOToastMsgFrame.h"
#include "flow-layout.hpp"
#include "giphy/NoDataPage.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "window-basic-main-handle.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/window-config.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOCategoryButton.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char *k_reaction_panel_module = "main/velto-sticker";
const QString k_recent_list = QStringLiteral("recentUsedGroup");

bool accept_sticker_cache_task(const DownloadTaskData &task)
{
	return task.saveDir == vto_get_user_path(QStringLiteral("VeltoCast/velto_sticker/cache/"));
}

QString reaction_text(const char *key)
{
	const QString text = lookup_text(key);
	return text.isEmpty() ? QString::fromUtf8(key) : text;
}

// Why the catalogue did not come, when the network is not to blame; empty
// when no answer came at all.
QString catalogue_failure_text(const vto::rsm::ListAnswer &answer)
{
	if (!answer.asked)
		return reaction_text("main.velto.sticker.no.resource.host");
	if (answer.status >= 200 && answer.status < 300)
		return reaction_text("main.velto.sticker.unreadable");
	if (answer.status > 0)
		return reaction_text("main.velto.sticker.not.served").arg(answer.status);
	return {};
}

// The side-bar button that opens the panel shows whether it is open.
constexpr int k_reaction_side_bar_id = 8;

void reaction_side_bar_shown(bool shown)
{
	if (auto *frame = qobject_cast<VTOMainView *>(vto_get_main_view()))
		frame->updateSideBarButtonShowMode(k_reaction_side_bar_id, shown);
}

} // namespace

VTOVeltoSticker::VTOVeltoSticker(QWidget *parent)
	: VTOSideBarDialogView(DialogInfo{298, 817, 5, WindowConfigEnum::VeltoStickersConfig}, parent)
{
	setObjectName(QStringLiteral("veltoStickerView"));
	selfId = vto_get_qobject_id(this);
	vto_register_sticker_meta_types();
	CategoryVeltoSticker::registerOnce();
	vto_add_css(this, {QStringLiteral("VTOVeltoSticker")});
	QWidget *form = content() ? content() : this;
	form->setObjectName(QStringLiteral("VTOVeltoSticker"));
	auto *layout = new QVBoxLayout(form);
	layout->setObjectName(QStringLiteral("layout_main"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	categoryBar = new QWidget(form);
	categoryBar->setObjectName(QStringLiteral("category"));
	layout->addWidget(categoryBar);
	categoryBar->installEventFilter(this);
	moreButton = new QPushButton(categoryBar);
	moreButton->hide();
	connect(moreButton, &QPushButton::clicked, this, &VTOVeltoSticker::OnBtnMoreClicked);
	pageStack = new QStackedWidget(form);
	pageStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	layout->insertWidget(1, pageStack);

	animationTimer = new QTimer(this);
	animationTimer->setInterval(100);
	connect(animationTimer, &QTimer::timeout, this, [this] {
		for (VTOThumbnailLabel *label : CurrentLabels())
			label->AdvanceLoadingFrame();
	});

	QPointer<VTOVeltoSticker> guard(this);
	vto::NetworkState *network = vto::NetworkState::instance();
	connect(network, &vto::NetworkState::stateChanged, this, [guard](bool accessible) {
		if (!vto_get_app_exiting() && guard)
			guard->OnNetworkAccessibleChanged(accessible);
	});
	on_main_window_closing(App() ? App()->GetMainWindow() : nullptr, this, [this] { OnAppExit(); });

	CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
	connect(
		&category, &CategoryVeltoSticker::finishDownloadJson, this,
		[this](bool ok, bool timeout) {
			PostToPanel([this, ok, timeout] {
				fetchPending = false;
				if (!ok)
					OnDownloadJsonFailed(timeout);
				else
					HideLoading();
			});
		},
		Qt::DirectConnection);
	connect(
		&category, &CategoryVeltoSticker::finishDownloadItem, this,
		[this](const vto::rsm::Item &item, bool ok, bool timeout) {
			PostToPanel([this, item, ok, timeout] { OnDownloadItemResult(item, ok, timeout); });
		},
		Qt::DirectConnection);
	connect(
		&category, &CategoryVeltoSticker::finishLoadJson, this,
		[this] { PostToPanel([this] { HandleStickerData(); }); }, Qt::DirectConnection);

	setWindowTitle(lookup_text("main.velto.sticker.title"));
	PostToPanel([this] { HandleStickerData(); });
}

void VTOVeltoSticker::PostToPanel(std::function<void()> fn)
{
	// Called from the library's threads too: the panel itself is only
	// looked at on the GUI thread, once it is known to be alive.
	VTOVeltoSticker *self = this;
	const quint64 id = selfId;
	vto_async_invoke(qApp, [self, id, fn] {
		if (vto_check_qobject_id(self, id))
			fn();
	});
}

QStringList VTOVeltoSticker::CategoryGroupIds() const
{
	QStringList ids;
	if (categoryButtons)
		for (QAbstractButton *button : categoryButtons->buttons())
			ids.append(button->property("groupId").toString());
	return ids;
}

QString VTOVeltoSticker::CategoryText(const QString &groupId) const
{
	if (categoryButtons)
		for (QAbstractButton *button : categoryButtons->buttons())
			if (button->property("groupId").toString() == groupId)
				return button->text();
	return {};
}

QList<VTOThumbnailLabel *> VTOVeltoSticker::CurrentLabels() const
{
	QWidget *page = groupPages.value(currentGroupId);
	return page ? page->findChildren<VTOThumbnailLabel *>() : QList<VTOThumbnailLabel *>();
}

void VTOVeltoSticker::HandleStickerData()
{
	VTOStickerDataHandler::ReadDownloadCache(downloadCache);
	if (!CategoryVeltoSticker::instance().getGroups().isEmpty()) {
		OnHandleStickerDataFinished();
		return;
	}
	QWidget *form = content() ? content() : this;
	// The catalogue is on its way: the panel says so until it lands. A
	// fetch the panel asked for and has not heard of is on its way too: a
	// document loaded before it is not to be judged (it would be fetched or
	// told once more).
	const int state = vto::rsm::getResourceManager()->getJsonState(CategoryVeltoSticker::id());
	if (state == vto::rsm::Downloading || fetchPending) {
		ShowLoading(form);
		return;
	}
	// A failed fetch was told already, and a fetch of its own here would
	// tell it twice: the user's retry asks again. A document that came
	// unreadable is not told as a failed download: it is told here.
	if (state == vto::rsm::Failed && (failureTold || emptyRefetchUsed)) {
		HideLoading();
		if (!failureTold)
			ShowCatalogueCause();
		return;
	}
	if (emptyRefetchUsed) {
		HideLoading();
		ShowRetryPage(reaction_text("main.velto.sticker.empty"), false);
		return;
	}
	emptyRefetchUsed = true;
	log_warn(false, k_reaction_panel_module, __FILE__, __LINE__, "VELTO Sticker groups are empty, re-download.");
	ShowLoading(form);
	fetchPending = true;
	CategoryVeltoSticker::instance().download();
}

void VTOVeltoSticker::OnHandleStickerDataFinished()
{
	dataReady = true;
	HideLoading();
	HideRetryPage();
	if (!shownOnce)
		return;
	InitCategoryButtons();
	const bool recent = !CategoryVeltoSticker::instance().getUsedItems(k_recent_list).isEmpty();
	SwitchToGroup(recent ? QStringLiteral("Recent") : QStringLiteral("All"));
	if (!vto_get_network_state())
		ShowRetryPage(reaction_text("main.giphy.network.toast.error"), true);
}

void VTOVeltoSticker::InitCategoryButtons()
{
	if (categoryButtons)
		return;
	categoryBar->setMouseTracking(true);
	categoryButtons = new QButtonGroup(this);
	connect(categoryButtons, &QButtonGroup::buttonClicked, this, &VTOVeltoSticker::OnCategoryBtnClicked);
	AddCategoryButton(QStringLiteral("All"), lookup_text("All"));
	AddCategoryButton(QStringLiteral("Recent"), lookup_text("main.velto.sticker.recent"));
	for (const vto::rsm::Group &group : CategoryVeltoSticker::instance().getGroups())
		AddCategoryButton(group.groupId, group.groupId == QLatin1String("RandomTouch")
							 ? QStringLiteral("Popping")
							 : group.groupId);
	moreButton->setObjectName(QStringLiteral("veltoStickerMore"));
	moreButton->setCheckable(true);
	moreButton->setFixedSize(39, 35);
	auto *moreLayout = new QHBoxLayout(moreButton);
	moreLayout->setContentsMargins(0, 0, 0, 0);
	auto *icon = new QLabel(moreButton);
	icon->setObjectName(QStringLiteral("veltoStickerMoreIcon"));
	moreLayout->addWidget(icon, 0, Qt::AlignCenter);
	vto_flush_style(moreButton);
	UpdateCategoryLayout();
}

void VTOVeltoSticker::AddCategoryButton(const QString &groupId, const QString &text)
{
	auto *button = new VTOCategoryButton(categoryBar);
	button->setCheckable(true);
	button->setProperty("groupId", groupId);
	button->setObjectName(QStringLiteral("veltoStickerCategoryBtn"));
	button->SetDisplayText(text.isEmpty() ? groupId : text);
	categoryButtons->addButton(button);
	button->show();
}

void VTOVeltoSticker::ShowAllCategoryButtons()
{
	for (QAbstractButton *button : categoryButtons->buttons())
		button->show();
}

void VTOVeltoSticker::UpdateCategoryLayout()
{
	if (!categoryButtons)
		return;
	const QList<QAbstractButton *> buttons = categoryButtons->buttons();
	const int W = categoryBar->width();
	int total = 39 + 8 * (int(buttons.size()) - 1);
	for (QAbstractButton *button : buttons)
		total += button->width();
	if (categoryCollapsed)
		categoryBar->setFixedHeight(W < total ? 109 : 65);

	QList<QList<QAbstractButton *>> rows;
	QList<QAbstractButton *> row;
	int x = 19, y = 15, lineHeight = 0;
	const int right = W - 22;
	for (QAbstractButton *button : buttons) {
		const int w = button->width();
		if (x + w > right && lineHeight > 0) {
			rows.append(row);
			row.clear();
			x = 19;
			y += lineHeight + 8;
			lineHeight = 0;
		}
		button->move(x, y);
		row.append(button);
		x += w + 8;
		lineHeight = std::max(lineHeight, button->height());
	}
	rows.append(row);

	if (!categoryCollapsed) {
		moreButton->hide();
		categoryBar->setFixedHeight(y + lineHeight + 16);
		ShowAllCategoryButtons();
		return;
	}
	if (rows.size() <= 2) {
		moreButton->hide();
		ShowAllCategoryButtons();
		return;
	}
	ShowAllCategoryButtons();
	for (int i = 2; i < rows.size(); ++i)
		for (QAbstractButton *button : rows[i])
			button->hide();
	const QList<QAbstractButton *> &second = rows[1];
	const QRect r = second.last()->geometry();
	if (W - 28 - r.right() >= 39) {
		moreButton->move(r.right() + 8, r.y());
		moreButton->show();
		moreButton->raise();
		return;
	}
	moreButton->hide();
	for (int i = int(second.size()) - 1; i >= 0; --i) {
		QAbstractButton *c = second[i];
		if (c->width() < 39)
			continue;
		c->hide();
		moreButton->move(c->pos());
		moreButton->show();
		moreButton->raise();
		break;
	}
}

void VTOVeltoSticker::OnBtnMoreClicked()
{
	vto_ui_step(false, k_reaction_panel_module, "User click more Velto sticker", "Click", __FILE__, __LINE__);
	moreButton->hide();
	categoryBar->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
	categoryCollapsed = false;
	UpdateCategoryLayout();
	UpdateRetryPageGeometry();
}

bool VTOVeltoSticker::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == categoryBar && event->type() == QEvent::Resize) {
		UpdateCategoryLayout();
		UpdateRetryPageGeometry();
	}
	return VTOSideBarDialogView::eventFilter(watched, event);
}

void VTOVeltoSticker::OnCategoryBtnClicked(QAbstractButton *button)
{
	if (!button)
		return;
	const QString id = button->property("groupId").toString();
	if (!currentGroupId.isEmpty() && currentGroupId == id)
		return;
	const QByteArray step = QStringLiteral("category: %1").arg(id).toUtf8();
	vto_ui_step(false, k_reaction_panel_module, step.constData(), "Click", __FILE__, __LINE__);
	SwitchToGroup(id);
}

void VTOVeltoSticker::SwitchToGroup(const QString &groupId)
{
	if (categoryButtons)
		for (QAbstractButton *button : categoryButtons->buttons())
			if (button->property("groupId").toString() == groupId)
				button->setChecked(true);
	if (groupId == QLatin1String("Recent") && recentChanged) {
		ClearGroupStickers(groupId);
		recentChanged = false;
	}
	currentGroupId = groupId;
	if (QWidget *page = groupPages.value(groupId)) {
		pageStack->setCurrentWidget(page);
		return;
	}
	CategoryVeltoSticker &category = CategoryVeltoSticker::instance();
	QList<vto::rsm::Item> items;
	if (groupId == QLatin1String("Recent")) {
		items = category.getUsedItems(k_recent_list);
	} else if (groupId == QLatin1String("All")) {
		for (const vto::rsm::Group &group : category.getGroups())
			items += group.items;
	} else {
		items = category.getGroup(groupId).items;
	}
	auto *scroll = new ScrollAreaWithNoDataTip;
	scroll->setObjectName(QStringLiteral("stickerScrollArea"));
	scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	scroll->setWidgetResizable(true);
	auto *container = new QWidget;
	container->setObjectName(QStringLiteral("veltoStickerContainer"));
	container->setMouseTracking(true);
	auto *flow = new FlowLayout(container, 0, 10, 10);
	flow->SetHideNewItems(false);
	flow->setContentsMargins(19, 20, 17, 20);
	scroll->setWidget(container);
	groupPages.insert(groupId, scroll);
	pageStack->addWidget(scroll);
	pageStack->setCurrentWidget(scroll);
	if (items.isEmpty()) {
		scroll->SetNoDataPageVisible(true);
		scroll->SetNoDataTipText(reaction_text("main.velto.sticker.noData.tips"));
		return;
	}
	scroll->SetNoDataPageVisible(false);
	// One sticker a turn, so that a long page never holds the window up.
	QPointer<QWidget> target(container);
	VTOVeltoSticker *self = this;
	const quint64 id = selfId;
	QThreadPool::globalInstance()->start([self, id, items, target] {
		for (const vto::rsm::Item &item : items) {
			if (vto_get_app_exiting() || !vto_check_qobject_id(self, id))
				return;
			const StickerData data = StickerData::fromItem(item);
			// Posted to the application object: the panel may go meanwhile.
			QMetaObject::invokeMethod(
				qApp,
				[self, id, data, target] {
					if (vto_check_qobject_id(self, id) && target)
						self->LoadStickerAsync(data, target);
				},
				Qt::QueuedConnection);
			QThread::msleep(20);
		}
	});
}

void VTOVeltoSticker::LoadStickerAsync(const StickerData &data, QWidget *container)
{
	auto *label = new VTOThumbnailLabel(container);
	label->setObjectName(QStringLiteral("veltoStickerLabel"));
	label->setProperty("stickerData", QVariant::fromValue(data));
	label->setFixedSize(80, 80);
	label->SetRadio(0.75);
	label->SetLoadingIconSize({24, 24});
	label->cacheDir = vto_get_user_path(QStringLiteral("VeltoCast/velto_sticker/cache/"));
	label->url = QUrl(data.thumbnailUrl);
	label->version = data.version;
	if (VTOThumbnailLabel::IsAllowedThumbnailUrl(label->url))
		label->SetFileName({}, true, data.version);
	else
		vto_flush_style(label, "useDefault", true); // no picture of its own to show
	connect(label, &QPushButton::clicked, this, [this, label] { OnStickerLabelClicked(label); });
	container->layout()->addWidget(label);
	label->show();
	container->layout()->update();
}

void VTOVeltoSticker::ClearGroupStickers(const QString &groupId)
{
	if (QWidget *page = groupPages.take(groupId)) {
		pageStack->removeWidget(page);
		delete page;
	}
}

void VTOVeltoSticker::OnStickerLabelClicked(VTOThumbnailLabel *label)
{
	if (lastSelectedLabel)
		lastSelectedLabel->SetSelected(false);
	lastSelectedLabel = label;
	label->SetSelected(true);
	if (label->loading)
		return;
	label->loading = true;
	label->loadingIndex = 1;
	label->update();
	animationTimer->start();
	const StickerData data = label->property("stickerData").value<StickerData>();
	const QByteArray step = QStringLiteral("User click sticker: \"%1/%2\"").arg(data.groupId, data.id).toUtf8();
	vto_ui_step(false, k_reaction_panel_module, step.constData(), "Click", __FILE__, __LINE__);
	DownloadStickerItem(data.id, label);
}

void VTOVeltoSticker::DownloadStickerItem(const QString &id, QPointer<VTOThumbnailLabel> label)
{
	if (downloadingLabels.contains(id))
		return;
	downloadingLabels.insert(id, label);
	log_info(false, k_reaction_panel_module, __FILE__, __LINE__, "Start to download resource: '%s'",
		 id.toUtf8().constData());
	CategoryVeltoSticker::instance().downloadItem(id);
}

void VTOVeltoSticker::StopLabelLoading(VTOThumbnailLabel *label)
{
	label->loading = false;
	label->loadingIndex = 1;
	label->update();
}

void VTOVeltoSticker::OnDownloadItemResult(const vto::rsm::Item &item, bool success, bool timeout)
{
	const QString id = item.itemId;
	if (!downloadingLabels.contains(id))
		return;
	const QPointer<VTOThumbnailLabel> label = downloadingLabels.take(id);
	if (!label)
		return;
	if (success) {
		log_info(false, k_reaction_panel_module, __FILE__, __LINE__, "Download Sticker file: '%s' successfully",
			 item.dir().toUtf8().constData());
		VTOStickerDataHandler::AddDownloadCacheEntry(id, StickerData::fromItem(item).version, downloadCache);
		ApplySticker(item, label);
		return;
	}
	StopLabelLoading(label);
	label->SetSelected(false);
	log_error(false, k_reaction_panel_module, __FILE__, __LINE__, "Download Sticker ItemId('%s') failed",
		  id.toUtf8().constData());
	ShowToast(reaction_text(timeout ? "main.giphy.network.request.timeout" : "main.giphy.network.download.faild"));
}

void VTOVeltoSticker::ApplySticker(const vto::rsm::Item &item, QPointer<VTOThumbnailLabel> label)
{
	const qint64 start = QDateTime::currentMSecsSinceEpoch();
	const StickerHandleResult result = VTOStickerDataHandler::HandleStickerItem(item);
	if (!result.success) {
		log_warn(false, k_reaction_panel_module, __FILE__, __LINE__, "Failed to remux file: %s",
			 item.itemId.toUtf8().constData());
		if (label) {
			StopLabelLoading(label);
			label->SetSelected(false);
		}
		return;
	}
	if (label) {
		StopLabelLoading(label);
		const qint64 spent = QDateTime::currentMSecsSinceEpoch() - start;
		if (spent >= 200) {
			label->SetSelected(false);
		} else {
			QTimer::singleShot(int(200 - spent), this, [label] {
				log_info(false, k_reaction_panel_module, __FILE__, __LINE__,
					 "UserApplySticker: single shot timer triggered.");
				if (label)
					label->SetSelected(false);
			});
		}
	}
	if (vto_get_app_exiting())
		return;
	emit StickerApplied(result);
	AddToRecent(item);
}

bool VTOVeltoSticker::AddToRecent(const vto::rsm::Item &item)
{
	if (item.groups.isEmpty())
		return false;
	CategoryVeltoSticker::instance().useItem(k_recent_list, item, true);
	recentChanged = true;
	return true;
}

void VTOVeltoSticker::DownloadCategoryJson()
{
	if (vto_get_network_state()) {
		HideRetryPage();
		emptyRefetchUsed = false;
		failureTold = false;
		ShowLoading(content() ? content() : this);
		fetchPending = true;
		CategoryVeltoSticker::instance().download();
		return;
	}
	PostToPanel([this] { ShowRetryPage(reaction_text("main.giphy.network.toast.error"), true); });
}

void VTOVeltoSticker::OnDownloadJsonFailed(bool timeout)
{
	if (vto_get_app_exiting())
		return;
	HideLoading();
	if (timeout) {
		failureTold = true;
		ShowRetryPage(reaction_text("main.giphy.network.request.timeout"), false);
	} else if (ShowCatalogueCause()) {
		return;
	}
	if (vto_show_download_failed_alert(this) == QDialogButtonBox::Ok) {
		log_info(false, k_reaction_panel_module, __FILE__, __LINE__,
			 "Velto Sticker: User select retry download.");
		DownloadCategoryJson();
	}
}

bool VTOVeltoSticker::ShowCatalogueCause()
{
	failureTold = true;
	const vto::rsm::ListAnswer answer = vto::rsm::getResourceManager()->getListAnswer(CategoryVeltoSticker::id());
	const QString cause = catalogue_failure_text(answer);
	if (cause.isEmpty())
		return false;
	// Not the network's doing: the page says what it is.
	ShowRetryPage(cause, false, answer.asked);
	return true;
}

void VTOVeltoSticker::OnNetworkAccessibleChanged(bool accessible)
{
	if (vto_get_app_exiting() || accessible)
		return;
	ShowRetryPage(reaction_text("main.giphy.network.toast.error"), true);
}

void VTOVeltoSticker::ShowLoading(QWidget *parent)
{
	HideLoading();
	loadingOverlay = new QWidget(parent);
	loadingOverlay->setObjectName(QStringLiteral("loadingBG"));
	loadingOverlay->setAttribute(Qt::WA_StyledBackground);
	loadingOverlay->setGeometry(parent->rect());
	auto *layout = new QHBoxLayout(loadingOverlay);
	auto *spinner = new QPushButton(loadingOverlay);
	spinner->setObjectName(QStringLiteral("loadingBtn"));
	spinner->setFocusPolicy(Qt::NoFocus);
	spinner->setProperty("status", 1);
	layout->addWidget(spinner, 0, Qt::AlignCenter);
	loadingOverlay->show();
	loadingOverlay->raise();
	spinner->show();
	loadingEvent.startLoadingTimer(spinner, 100);
}

void VTOVeltoSticker::HideLoading()
{
	if (!loadingOverlay)
		return;
	loadingEvent.stopLoadingTimer();
	delete loadingOverlay;
}

void VTOVeltoSticker::ShowRetryPage(const QString &text, bool noNetwork, bool withRetry)
{
	HideRetryPage();
	QWidget *form = content() ? content() : this;
	retryPage = new NoDataPage(form);
	retryPage->SetNoDataTipText(text);
	retryPage->SetPageType(withRetry ? NoDataPage::NetworkError : NoDataPage::NoData);
	log_info(false, k_reaction_panel_module, __FILE__, __LINE__, "Show retry page reason: %s",
		 noNetwork ? "Network unavailable" : text.toUtf8().constData());
	if (noNetwork)
		connect(retryPage, &NoDataPage::retryClicked, this, &VTOVeltoSticker::OnRetryOnNoNetwork);
	else
		connect(retryPage, &NoDataPage::retryClicked, this, &VTOVeltoSticker::OnRetryOnTimeOut);
	UpdateRetryPageGeometry();
	retryPage->show();
	retryPage->raise();
}

void VTOVeltoSticker::HideRetryPage()
{
	delete retryPage;
}

void VTOVeltoSticker::UpdateRetryPageGeometry()
{
	if (!retryPage)
		return;
	QWidget *form = content() ? content() : this;
	if (categoryButtons) {
		const int top = categoryBar->geometry().bottom() + 1;
		retryPage->setGeometry(0, top, form->width(), form->height() - top);
	} else {
		retryPage->setGeometry(form->rect());
	}
}

void VTOVeltoSticker::OnRetryOnTimeOut()
{
	vto_ui_step(false, k_reaction_panel_module, "User click retry to download reaction json", "Click", __FILE__,
		    __LINE__);
	// A retry from the user may fetch an empty catalogue once more.
	emptyRefetchUsed = false;
	failureTold = false;
	HideRetryPage();
	HandleStickerData();
}

void VTOVeltoSticker::OnRetryOnNoNetwork()
{
	vto_ui_step(false, k_reaction_panel_module, "User click retry to download reaction json", "Click", __FILE__,
		    __LINE__);
	const bool online = vto_get_network_state();
	if (!categoryButtons) {
		emptyRefetchUsed = false;
		failureTold = false;
		HandleStickerData();
	} else if (online) {
		HideRetryPage();
	} else {
		PostToPanel([this] { ShowToast(reaction_text("main.giphy.network.toast.error")); });
	}
}

void VTOVeltoSticker::ShowToast(const QString &text)
{
	if (!toast)
		toast = new VTOToastMsgFrame(this);
	toast->move(categoryBar->mapTo(this, QPoint(10, categoryBar->height() + 10)));
	toast->SetMessage(text);
	toast->SetShowWidth(width() - 20);
	toast->ShowToast();
}

void VTOVeltoSticker::OnAppExit()
{
	VTOStickerDataHandler::WriteDownloadCache(downloadCache);
}

void VTOVeltoSticker::showEvent(QShowEvent *event)
{
	const QRect frame = geometry();
	log_info(false, k_reaction_panel_module, __FILE__, __LINE__, "VTOVeltoSticker geometry: %d, %d, %dx%d",
		 frame.x(), frame.y(), frame.width(), frame.height());
	reaction_side_bar_shown(true);
	VTOSideBarDialogView::showEvent(event);
	VTOFileDownloader::instance()->RetryTasks(accept_sticker_cache_task);
	// Every opening starts with the bar folded to two rows.
	categoryCollapsed = true;
	if (!shownOnce) {
		shownOnce = true;
		if (dataReady)
			OnHandleStickerDataFinished();
		return;
	}
	if (!dataReady)
		return;
	PostToPanel([this] {
		if (!categoryCollapsed)
			return;
		UpdateCategoryLayout();
		UpdateRetryPageGeometry();
		const bool recent = !CategoryVeltoSticker::instance().getUsedItems(k_recent_list).isEmpty();
		SwitchToGroup(recent ? QStringLiteral("Recent") : QStringLiteral("All"));
	});
}

void VTOVeltoSticker::hideEvent(QHideEvent *event)
{
	reaction_side_bar_shown(false);
	if (toast)
		toast->HideToast();
	VTOSideBarDialogView::hideEvent(event);
}

void VTOVeltoSticker::resizeEvent(QResizeEvent *event)
{
	VTOSideBarDialogView::resizeEvent(event);
	if (loadingOverlay) {
		QWidget *form = content() ? content() : this;
		loadingOverlay->setGeometry(form->rect());
	}
	UpdateRetryPageGeometry();
}
