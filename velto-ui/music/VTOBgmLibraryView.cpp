#include "VTOBgmLibraryView.h"

#include "ui_VTOBgmLibraryView.h"

#include "CategoryMusic.h"
#include "VTOBackgroundMusicView.h"
#include "VTOBgmLibraryItem.h"
#include "music/VTOBgmSharedStore.h"

#include "common/VTOToastMsgFrame.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "scene/VTOFloatScrollBarScrollArea.h"

#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libobs-vto/media-open.h>
#include <libwidgetkit/VTOCategoryButton.h>
#include <libwidgetkit/VTOStyle.h>

#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char *k_library_module = "main/bgm";
constexpr int k_preview_watch_ms = 100;
// Past FFmpeg's own bound of an opening (10 s).
constexpr qint64 k_preview_start_bound_ms = 15000;

// What libobs 29 raises on a media source as its playback changes.
constexpr const char *k_library_media_signals[] = {"media_play",    "media_pause", "media_restart",
						   "media_started", "media_ended", "media_stopped"};

bool libraryStateAtRest(obs_media_state state)
{
	return state == OBS_MEDIA_STATE_NONE || state == OBS_MEDIA_STATE_STOPPED || state == OBS_MEDIA_STATE_ENDED ||
	       state == OBS_MEDIA_STATE_ERROR;
}

QString libraryLoadedUrl(obs_source_t *source)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	return QString::fromUtf8(obs_data_get_string(settings, "local_file"));
}

std::string libraryMaskedUrl(const QString &url)
{
	return vto_log_mask_url(url.toStdString());
}

} // namespace

VTOBgmLibraryView::VTOBgmLibraryView(QWidget *parent) : VTODialogView(parent), ui(new Ui::VTOBgmLibraryView)
{
	toast = new VTOToastMsgFrame();
	ui->setupUi(content());
	qRegisterMetaType<obs_media_state>("obs_media_state");
	RegisterBgmMetaTypes();

	vto_add_css(this, {QStringLiteral("VTOBgmLibraryView")});
	setWindowTitle(lookup_text("Bgm.library.title"));
	setAttribute(Qt::WA_AlwaysShowToolTips);

	toast->setParent(this);
	toast->setObjectName(QStringLiteral("bgmLibraryToast"));
	toast->hide();
	connect(toast, &VTOToastMsgFrame::resizeFinished, this, &VTOBgmLibraryView::placeToast);

	initGroups();

	connect(ui->preGroupBtn, &QPushButton::clicked, this, &VTOBgmLibraryView::OnPreGroupButtonClicked);
	connect(ui->nextGroupBtn, &QPushButton::clicked, this, &VTOBgmLibraryView::OnNextGroupButtonClicked);
	QScrollBar *bar = ui->groupScrollArea->horizontalScrollBar();
	connect(bar, &QScrollBar::valueChanged, this, &VTOBgmLibraryView::OnGroupScrolled);
	connect(bar, &QScrollBar::rangeChanged, this, &VTOBgmLibraryView::OnGroupScrolled);
	QPushButton *cancel = ui->buttonBox->button(QDialogButtonBox::Cancel);
	QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
	cancel->setObjectName(QStringLiteral("Cancel"));
	cancel->setText(lookup_text("Cancel"));
	ok->setObjectName(QStringLiteral("Ok"));
	ok->setText(lookup_text("OK"));
	connect(ok, &QPushButton::clicked, this, &VTOBgmLibraryView::OnOkButtonClicked);
	connect(cancel, &QPushButton::clicked, this, &VTOBgmLibraryView::OnCancelButtonClicked);

	previewWatch.setInterval(k_preview_watch_ms);
	connect(&previewWatch, &QTimer::timeout, this, &VTOBgmLibraryView::watchPreview);

	if (vto_frontend_callbacks *table = vto_frontend_get_callbacks()) {
		// Heard on this dialog's thread and only while it lives: each opening
		// is a dialog of its own.
		const vto::QObjectPtr<VTOBgmLibraryView> self(this);
		table->vto_network_state_monitor_while(this, [self](bool connected) {
			if (VTOBgmLibraryView *alive = self.get())
				alive->OnNetWorkStateChanged(connected);
		});
	}
	networkConnected = vto_get_network_state();
}

VTOBgmLibraryView::~VTOBgmLibraryView()
{
	// Whatever closed the dialog, a selection not confirmed is dropped.
	VTOBgmSharedStore::Instance().ClearCachePlayList();
	previewWatch.stop();
	releasePreviewSource();
	delete ui;
}

bool VTOBgmLibraryView::IsPlayableUrl(const QString &url)
{
	if (url.isEmpty())
		return false;
	const QByteArray address = url.toUtf8();
	// The same rule the music source plays by; a local path ("file") is
	// no catalogue song.
	const char *allowed = vto::media::protocol_whitelist(address.constData());
	return allowed && std::strcmp(allowed, "file") != 0;
}

VTOBackgroundMusicView *VTOBgmLibraryView::dock() const
{
	return qobject_cast<VTOBackgroundMusicView *>(parentWidget());
}

// ---- groups ----

void VTOBgmLibraryView::initGroups()
{
	ui->preFrame->hide();
	ui->nextFrame->hide();
	const QList<vto::rsm::Group> groups = CategoryMusic::instance().getGroups();
	if (groups.isEmpty()) {
		CategoryMusic::instance().download();
		log_warn(false, k_library_module, __FILE__, __LINE__, "Get music groups failed, downloading again.");
		return;
	}
	for (qsizetype i = 0; i < groups.size(); ++i) {
		if (i > 0)
			ui->groupHLayout->addStretch(0);
		addGroupButton(groups[i].groupId);
	}
	OnGroupButtonClicked(groups.first().groupId);
}

void VTOBgmLibraryView::addGroupButton(const QString &id)
{
	auto *button = new VTOCategoryButton(ui->widgetContent);
	button->setCheckable(true);
	button->SetDisplayText(id);
	connect(button, &QPushButton::clicked, this, [this, id] { OnGroupButtonClicked(id); });
	ui->groupHLayout->addWidget(button);
	groupButtons.append(button);
}

void VTOBgmLibraryView::checkGroupButton(const QString &id)
{
	for (VTOCategoryButton *button : groupButtons) {
		if (button->text() == id) {
			button->setChecked(true);
			scrollToGroupButton(button);
		} else {
			button->setChecked(false);
		}
	}
}

void VTOBgmLibraryView::scrollToGroupButton(VTOCategoryButton *button)
{
	QScrollBar *bar = ui->groupScrollArea->horizontalScrollBar();
	const int x = button->x();
	const int w = ui->groupScrollArea->width();
	if (x - bar->value() < 0)
		bar->setValue(x);
	if (x + button->width() - bar->value() - w > 0)
		bar->setValue(std::min(bar->maximum(), x + button->width() - w));
}

void VTOBgmLibraryView::OnPreGroupButtonClicked()
{
	QScrollBar *bar = ui->groupScrollArea->horizontalScrollBar();
	bar->setValue(bar->value() - (ui->groupFrame->width() / 110) * 100);
}

void VTOBgmLibraryView::OnNextGroupButtonClicked()
{
	QScrollBar *bar = ui->groupScrollArea->horizontalScrollBar();
	bar->setValue(bar->value() + (width() / 100) * 100);
}

void VTOBgmLibraryView::OnGroupScrolled()
{
	const QScrollBar *bar = ui->groupScrollArea->horizontalScrollBar();
	const int max = bar->maximum();
	ui->preFrame->setVisible(max > 0);
	ui->nextFrame->setVisible(max > 0);
	if (max >= 1) {
		ui->preGroupBtn->setEnabled(bar->value() != bar->minimum());
		ui->nextGroupBtn->setEnabled(bar->value() != max);
		ui->frame_bottom->layout()->update();
	}
}

// ---- pages ----

void VTOBgmLibraryView::OnGroupButtonClicked(QString group)
{
	if (group == currentGroup) {
		checkGroupButton(group);
		return;
	}
	currentGroup = group;
	checkGroupButton(group);
	if (!groupPages.contains(group)) {
		buildGroupPage(group);
		markPlayListCuts(group);
	} else {
		relistGroupPage(group);
	}
	showGroupPage(group);
}

namespace {

// A row shared by two pages is in one page's layout at a time.
void libraryPlaceRow(QVBoxLayout *layout, VTOBgmLibraryItem *row)
{
	QWidget *holder = row->parentWidget();
	if (holder && holder->layout() && holder->layout() != layout)
		holder->layout()->removeWidget(row);
	layout->addWidget(row);
}

} // namespace

void VTOBgmLibraryView::buildGroupPage(const QString &id)
{
	auto *page = new VTOFloatScrollBarScrollArea(this);
	// Rows move between pages (a song of "HOT" and of its own group); Qt
	// 6.4 leaves dangling windows behind when a row moves between native
	// viewports, and the next event after the dialog has gone crashes. The
	// pages hold nothing that needs a native viewport.
	page->viewport()->setAttribute(Qt::WA_NativeWindow, false);
	page->setScrollBarRightMargin(1);
	page->setObjectName(QStringLiteral("musicLibraryList"));
	page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	page->setWidgetResizable(true);
	auto *content = new QWidget(page);
	content->setObjectName(QStringLiteral("musicLibraryContent"));
	auto *layout = new QVBoxLayout(content);
	layout->setAlignment(Qt::AlignTop);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->setEnabled(false);
	page->setWidget(content);
	ui->verticalLayout_list->addWidget(page);

	const vto::rsm::Group group = CategoryMusic::instance().getGroup(id);
	if (!group.isValid()) {
		const QByteArray name = id.toUtf8();
		log_warn(false, k_library_module, __FILE__, __LINE__, "Get music group %s failed.", name.constData());
		return;
	}
	QList<VTOBgmLibraryItem *> rows;
	for (const vto::rsm::Item &item : group.items) {
		// The song's row wherever it was built first: it moves to the
		// page shown last. Known by the item, not by its title, so that
		// another song of the same title keeps a row of its own.
		VTOBgmLibraryItem *row = rowsByItem.value(item.shared.get());
		if (!row) {
			row = createLibraryItem(VTOBgmItemData(id, item));
			rowsByItem.insert(item.shared.get(), row);
		}
		libraryPlaceRow(layout, row);
		row->setGroup(id);
		if (!rows.contains(row))
			rows.append(row);
	}
	layout->setEnabled(true);
	groupRows.insert(id, rows);
	groupPages.insert(id, page);
}

VTOBgmLibraryItem *VTOBgmLibraryView::createLibraryItem(const VTOBgmItemData &data)
{
	auto *row = new VTOBgmLibraryItem(data, this);
	if (previewSource && row->hasUrl(currentPreviewUrl))
		row->onMediaStateChanged(currentPreviewUrl, obs_source_media_get_state(previewSource));
	connect(this, &VTOBgmLibraryView::signal_meida_state_changed, row, &VTOBgmLibraryItem::onMediaStateChanged);
	connect(row, &VTOBgmLibraryItem::ListenButtonClickedSignal, this, &VTOBgmLibraryView::OnListenButtonClicked,
		Qt::QueuedConnection);
	connect(row, &VTOBgmLibraryItem::AddButtonClickedSignal, this, &VTOBgmLibraryView::OnAddButtonClicked,
		Qt::QueuedConnection);
	connect(row, &VTOBgmLibraryItem::CheckedButtonClickedSignal, this, &VTOBgmLibraryView::OnCheckedButtonClicked,
		Qt::QueuedConnection);
	connect(row, &VTOBgmLibraryItem::DurationTypeChangeSignal, this, &VTOBgmLibraryView::OnDurationTypeChanged,
		Qt::QueuedConnection);
	return row;
}

void VTOBgmLibraryView::markPlayListCuts(const QString &id)
{
	const QList<VTOBgmLibraryItem *> rows = groupRows.value(id);
	VTOBackgroundMusicView *owner = dock();
	if (rows.isEmpty() || !owner)
		return;
	const QList<VTOBgmItemData> playList = owner->GetData();
	for (VTOBgmLibraryItem *row : rows) {
		for (const VTOBgmItemData &song : playList) {
			const QString url = song.url(song.duration_type);
			if (row->hasUrl(url))
				row->markInPlayList(url);
		}
	}
}

void VTOBgmLibraryView::relistGroupPage(const QString &id)
{
	QScrollArea *page = groupPages.value(id);
	auto *layout = page && page->widget() ? qobject_cast<QVBoxLayout *>(page->widget()->layout()) : nullptr;
	if (!layout)
		return;
	while (QLayoutItem *item = layout->takeAt(0))
		delete item;
	// By title (songs of one title in their first order): a row shared
	// with "HOT" comes back to the page shown.
	QList<VTOBgmLibraryItem *> rows = groupRows.value(id);
	std::stable_sort(rows.begin(), rows.end(), [](const VTOBgmLibraryItem *a, const VTOBgmLibraryItem *b) {
		return a->GetData().title < b->GetData().title;
	});
	for (VTOBgmLibraryItem *row : rows)
		libraryPlaceRow(layout, row);
}

void VTOBgmLibraryView::showGroupPage(const QString &id)
{
	for (QScrollArea *page : groupPages)
		page->hide();
	if (QScrollArea *page = groupPages.value(id))
		page->show();
}

// ---- preview ----

void VTOBgmLibraryView::createPreviewSource()
{
	if (previewSource)
		return;
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "input_format", "MP3");
	obs_data_set_bool(settings, "is_local_file", true);
	obs_data_set_bool(settings, "bgm_source", true);
	obs_data_set_bool(settings, "looping", false);
	// Only a click plays: the engine's late activation would start the loaded cut again.
	obs_data_set_bool(settings, "restart_on_activate", false);
	previewSource = obs_source_create_private("ffmpeg_source", k_preview_source_name, settings);
	if (!previewSource) {
		log_warn(false, k_library_module, __FILE__, __LINE__, "the preview player could not be created");
		return;
	}
	// Heard by the broadcaster only, never in the stream or a recording.
	obs_source_set_monitoring_type(previewSource, OBS_MONITORING_TYPE_MONITOR_ONLY);
	obs_source_inc_active(previewSource);
	signal_handler_t *handler = obs_source_get_signal_handler(previewSource);
	for (const char *name : k_library_media_signals)
		signal_handler_connect(handler, name, &VTOBgmLibraryView::MediaStateChanged, this);
}

void VTOBgmLibraryView::releasePreviewSource()
{
	if (!previewSource)
		return;
	signal_handler_t *handler = obs_source_get_signal_handler(previewSource);
	for (const char *name : k_library_media_signals)
		signal_handler_disconnect(handler, name, &VTOBgmLibraryView::MediaStateChanged, this);
	obs_source_media_stop(previewSource);
	obs_source_dec_active(previewSource);
	previewSource = nullptr;
}

void VTOBgmLibraryView::OnListenButtonClicked(const VTOBgmLibraryItem *item)
{
	if (!item)
		return;
	// A song of this machine (the local back end's) plays whatever the system says of the network.
	if (!networkConnected && !vto::NetworkState::isThisMachine(QUrl(item->url(item->GetData().duration_type)))) {
		showToastMessage(lookup_text("Bgm.library.no.network"));
		return;
	}
	createPreviewSource();
	if (!previewSource)
		return;
	const obs_media_state state = obs_source_media_get_state(previewSource);
	if (previewToastPending && state != OBS_MEDIA_STATE_PLAYING) {
		showToastMessage(lookup_text("Bgm.Preview.Played"));
		previewToastPending = false;
	}
	const QString url = item->url(item->GetData().duration_type);
	if (url == currentPreviewUrl) {
		const std::string masked = libraryMaskedUrl(url);
		log_info(false, k_library_module, __FILE__, __LINE__, "obs_source_media_stop called: %s",
			 masked.c_str());
		stopPreview();
		return;
	}
	OBSDataAutoRelease settings = obs_source_get_settings(previewSource);
	const QString loaded = QString::fromUtf8(obs_data_get_string(settings, "local_file"));
	if (!IsPlayableUrl(url)) {
		// FFmpeg would open whatever it is given: files, pipes, other hosts.
		log_warn(false, k_library_module, __FILE__, __LINE__,
			 "a song address that is neither https nor loopback http is not played");
		if (!currentPreviewUrl.isEmpty())
			stopPreview();
		showToastMessage(lookup_text("Bgm.library.preview.refused"));
		return;
	}
	currentPreviewUrl = url;
	if (url == loaded && state != OBS_MEDIA_STATE_PLAYING && state != OBS_MEDIA_STATE_OPENING) {
		// What the restart reports at once is this cut's.
		++loadGeneration;
		obs_source_media_restart(previewSource);
	} else {
		// The row of the cut heard before goes back to rest first.
		emit signal_meida_state_changed(loaded, OBS_MEDIA_STATE_STOPPED);
		// Counted before the update: the new cut's start may be reported
		// while it runs. The cut before's stop, reported then too, is told
		// apart by coming before the new cut has started.
		++loadGeneration;
		obs_data_set_string(settings, "local_file", url.toUtf8().constData());
		obs_source_update(previewSource, settings);
	}
	// The player's reports come queued, after this.
	OnMediaLoad(url, true);
}

void VTOBgmLibraryView::MediaStateChanged(void *data, calldata_t *calldata)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(calldata, "source"));
	if (!source || std::strcmp(obs_source_get_name(source), k_preview_source_name) != 0)
		return;
	// The dialog outlives every call: it disconnects before it goes.
	auto *dialog = static_cast<VTOBgmLibraryView *>(data);
	const quint64 generation = dialog->loadGeneration.load();
	const QString url = libraryLoadedUrl(source);
	const obs_media_state state = obs_source_media_get_state(source);
	QMetaObject::invokeMethod(
		dialog, [dialog, url, state, generation] { dialog->OnPlayerState(url, state, generation); },
		Qt::QueuedConnection);
}

void VTOBgmLibraryView::OnPlayerState(QString url, obs_media_state state, quint64 generation)
{
	// The cut heard before was put to rest when the new one was loaded.
	if (generation != loadGeneration.load())
		return;
	OnMediaStateChanged(url, state);
}

void VTOBgmLibraryView::OnMediaLoad(QString url, bool load)
{
	const obs_media_state state =
		load ? OBS_MEDIA_STATE_OPENING
		     : (previewSource ? obs_source_media_get_state(previewSource) : OBS_MEDIA_STATE_NONE);
	if (load) {
		watchedUrl = url;
		watchedState = state;
		watchedStarted = false;
		watchedSince.start();
		previewWatch.start();
	}
	emit signal_meida_state_changed(url, state);
}

void VTOBgmLibraryView::watchPreview()
{
	if (!previewSource || watchedUrl.isEmpty()) {
		previewWatch.stop();
		return;
	}
	const obs_media_state state = obs_source_media_get_state(previewSource);
	if (state != watchedState && libraryStateAtRest(state))
		OnMediaStateChanged(watchedUrl, state);
}

void VTOBgmLibraryView::OnMediaStateChanged(QString url, obs_media_state state)
{
	if (url == watchedUrl) {
		// Until the new cut has started, an end or a stop is the cut
		// before's; a failed opening still ends once started or bounded.
		if (libraryStateAtRest(state) && state != OBS_MEDIA_STATE_ERROR && !watchedStarted &&
		    watchedSince.elapsed() < k_preview_start_bound_ms)
			return;
		watchedState = state;
		watchedStarted = watchedStarted || state == OBS_MEDIA_STATE_PLAYING ||
				 state == OBS_MEDIA_STATE_BUFFERING || state == OBS_MEDIA_STATE_PAUSED;
		if (libraryStateAtRest(state)) {
			previewWatch.stop();
			watchedUrl.clear();
		}
	}
	emit signal_meida_state_changed(url, state);
	if (libraryStateAtRest(state) && url == currentPreviewUrl)
		currentPreviewUrl.clear();
}

void VTOBgmLibraryView::OnNetWorkStateChanged(bool isConnected)
{
	if (isConnected)
		return;
	// Offline for the rest of this dialog's life, even when the network returns.
	networkConnected = false;
	if (previewSource && !vto::NetworkState::isThisMachine(QUrl(currentPreviewUrl)))
		stopPreview();
}

void VTOBgmLibraryView::stopPreview()
{
	obs_source_media_stop(previewSource);
	// A stop while the cut still opens is reported by nothing else.
	const QString stopped = watchedUrl.isEmpty() ? currentPreviewUrl : watchedUrl;
	previewWatch.stop();
	watchedUrl.clear();
	currentPreviewUrl.clear();
	if (!stopped.isEmpty())
		emit signal_meida_state_changed(stopped, OBS_MEDIA_STATE_STOPPED);
}

// ---- selection ----

void VTOBgmLibraryView::OnAddButtonClicked(VTOBgmLibraryItem *item)
{
	if (!item || !dock())
		return;
	VTOBgmSharedStore &store = VTOBgmSharedStore::Instance();
	if (store.IsInCachePlayList(item->GetData())) {
		showToastMessage(lookup_text("Bgm.Add.Free.Music.Once"));
		return;
	}
	item->setSelectedState(true);
	store.AddToCachePlayList(item->GetData());
	updateSelectedCount();
}

void VTOBgmLibraryView::OnCheckedButtonClicked(VTOBgmLibraryItem *item)
{
	if (!item)
		return;
	item->setSelectedState(false);
	VTOBgmSharedStore::Instance().RemoveFromCachePlayList(item->GetData());
	updateSelectedCount();
}

void VTOBgmLibraryView::OnDurationTypeChanged(VTOBgmLibraryItem *item, int durationType)
{
	if (!item)
		return;
	item->selectDuration(durationType);
	item->setSelectedState(VTOBgmSharedStore::Instance().IsInCachePlayList(item->GetData()));
	// Choosing a cut plays it; choosing the cut being heard stops it.
	OnListenButtonClicked(item);
}

void VTOBgmLibraryView::updateSelectedCount()
{
	const int count = VTOBgmSharedStore::Instance().CachePlayListCount();
	QString text;
	if (count == 1)
		text = lookup_text("Bgm.library.selected.one");
	else if (count > 1)
		text = lookup_text("Bgm.library.selected.more").arg(count);
	const QStringList parts = text.split(QLatin1Char('|'));
	if (parts.size() == 2)
		text = QStringLiteral("<span style='color:#effc35'>%1</span>").arg(parts[0]) + QLatin1Char(' ') +
		       parts[1];
	ui->countLabel->setText(text);
}

void VTOBgmLibraryView::OnOkButtonClicked()
{
	VTOBgmSharedStore &store = VTOBgmSharedStore::Instance();
	QList<VTOBgmItemData> picked = store.GetCachePlayList();
	if (!picked.isEmpty()) {
		VTOBackgroundMusicView *owner = dock();
		if (!owner)
			return;
		picked.removeIf(
			[owner](const VTOBgmItemData &song) { return owner->ExistUrl(song.url(song.duration_type)); });
		emit AddCachePlayList(picked);
		store.ClearCachePlayList();
		ui->countLabel->clear();
	}
	accept();
}

void VTOBgmLibraryView::OnCancelButtonClicked()
{
	VTOBgmSharedStore::Instance().ClearCachePlayList();
	ui->countLabel->clear();
	reject();
}

// ---- toasts ----

void VTOBgmLibraryView::showToastMessage(const QString &text)
{
	toast->SetMessage(text);
	toast->SetShowWidth(width() - 20);
	toast->ShowToast();
	emit ToastShown(text);
}

void VTOBgmLibraryView::resizeEvent(QResizeEvent *event)
{
	VTODialogView::resizeEvent(event);
	toast->SetShowWidth(width() - 20);
}

void VTOBgmLibraryView::placeToast()
{
	const QPoint p = ui->frame_bottom->mapTo(this, QPoint(10, 0));
	toast->move(p.x(), p.y() - toast->height() - 10);
}
