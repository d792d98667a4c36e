#include "VTOBackgroundMusicView.h"

#include "VTOBgmDragView.h"
#include "VTOBgmDropFrame.h"
#include "VTOBgmPlayListRow.h"
#include "VTOBgmSharedStore.h"

#include "VTOBasic.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/sceneitem-lookup.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTODelayResponseButton.h>
#include <libwidgetkit/VTOLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "main/bgm";

OBSSource sourceByName(const QString &name)
{
	OBSSourceAutoRelease source = vto_get_source_by_name(name.toUtf8().constData());
	return OBSSource(source.Get());
}

// The source's state without a request: its rows and modes.
OBSDataAutoRelease sourceState(obs_source_t *source)
{
	OBSDataAutoRelease settings = obs_data_create();
	vto_source_get_private_data(source, settings);
	return settings;
}

OBSSceneItemAutoRelease currentSceneItemOf(qulonglong sceneItem)
{
	VTOBasic *main = VTOBasic::instance();
	if (!main || !sceneItem)
		return nullptr;
	OBSSceneAutoRelease scene = main->GetCurrentScene();
	return vto_get_sceneitem_by_pointer_address(scene, sceneItem);
}

} // namespace

VTOBackgroundMusicView::VTOBackgroundMusicView(DialogInfo info, QWidget *parent) : VTOSideBarDialogView(info, parent)
{
	setObjectName(QStringLiteral("bgmView"));
	RegisterBgmMetaTypes();
	RegisterBgmSourceListType();
	qRegisterMetaType<obs_media_state>("obs_media_state");
	initUI();

	connect(stackedWidget, &QStackedWidget::currentChanged, this, &VTOBackgroundMusicView::OnCurrentPageChanged);
	connect(addSourceBtn, &QPushButton::clicked, this, &VTOBackgroundMusicView::OnAddSourceBtnClicked);
	// TODO(VTOBackgroundMusicView transport): play, previous, next, loop, refresh, the slider, adding songs,
	// deleting, double clicks, row moves and file drops reach the source
	obs_frontend_add_event_callback(OnFrontendEvent, this);
	if (VTOBasic *main = VTOBasic::instance())
		if (RUZOriravAPI *table = main->getApi())
			table->vto_network_state_monitor([flag = networkAvailable](bool available) {
				// Only a flag: the host may call from any thread, also after the dock is gone.
				*flag = available;
			});
}

VTOBackgroundMusicView::~VTOBackgroundMusicView()
{
	obs_frontend_remove_event_callback(OnFrontendEvent, this);
	VTOBgmSharedStore::Instance().ClearCachePlayList();
}

void VTOBackgroundMusicView::initUI()
{
	// TODO(VTOBackgroundMusicView form): the generated form, its style sheet, cover view and menus
	QWidget *form = content();
	auto *layout = new QVBoxLayout(form);
	layout->setContentsMargins(0, 0, 0, 0);
	stackedWidget = new QStackedWidget(form);
	stackedWidget->setObjectName("stackedWidget");
	layout->addWidget(stackedWidget);

	playListPage = new QWidget(stackedWidget);
	playListPage->setObjectName("playListPage");
	auto *pageLayout = new QVBoxLayout(playListPage);
	tabWidget = new QWidget(playListPage);
	tabWidget->setObjectName("tabWidget");
	auto *tabLayout = new QHBoxLayout(tabWidget);
	sourceNameLabel = new VTOLabel(tabWidget);
	sourceNameLabel->setObjectName("sourceNameLabel");
	tabLayout->addWidget(sourceNameLabel);
	pageLayout->addWidget(tabWidget);
	playListFrame = new QWidget(playListPage);
	playListFrame->setObjectName("playListFrame");
	auto *listLayout = new QVBoxLayout(playListFrame);
	listLayout->setContentsMargins(0, 0, 0, 0);
	playListWidget = new VTOBgmDragView(playListFrame);
	playListWidget->setObjectName("playListWidget");
	playListWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	playListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	playListWidget->setFrameShape(QFrame::NoFrame);
	listLayout->addWidget(playListWidget);
	pageLayout->addWidget(playListFrame);
	noPlayListFrame = new VTOBgmDropFrame(playListPage);
	noPlayListFrame->setObjectName("noPlayListFrame");
	pageLayout->addWidget(noPlayListFrame);
	stackedWidget->addWidget(playListPage);

	noSourcePage = new QWidget(stackedWidget);
	noSourcePage->setObjectName("noSourcePage");
	auto *noSourceLayout = new QVBoxLayout(noSourcePage);
	addSourceBtn = new QPushButton(lookup_text("Bgm.Add.Source"), noSourcePage);
	addSourceBtn->setObjectName("addSourceBtn");
	noSourceLayout->addWidget(addSourceBtn);
	stackedWidget->addWidget(noSourcePage);

	auto *controls = new QWidget(form);
	controls->setObjectName("controlsWidget");
	auto *controlsLayout = new QHBoxLayout(controls);
	coverLabel = new QLabel(controls);
	coverLabel->setObjectName("coverLabel");
	titleLabel = new QLabel(controls);
	titleLabel->setObjectName("playingTitleLabel");
	playingTimeLabel = new QLabel(controls);
	playingTimeLabel->setObjectName("playingTimeLabel");
	durationLabel = new QLabel(controls);
	durationLabel->setObjectName("durationLabel");
	playingSlider = new QSlider(Qt::Horizontal, controls);
	playingSlider->setObjectName("playingSlider");
	preBtn = new VTODelayResponseButton(controls);
	preBtn->setObjectName("preBtn");
	playBtn = new QPushButton(controls);
	playBtn->setObjectName("playBtn");
	nextBtn = new VTODelayResponseButton(controls);
	nextBtn->setObjectName("nextBtn");
	loopBtn = new QPushButton(controls);
	loopBtn->setObjectName("loopBtn");
	loopBtn->setCheckable(true);
	refreshBtn = new QPushButton(controls);
	refreshBtn->setObjectName("refreshBtn");
	addMusicBtn = new QPushButton(lookup_text("Bgm.Add.Music"), controls);
	addMusicBtn->setObjectName("addMusicBtn");
	for (QWidget *w :
	     std::initializer_list<QWidget *>{coverLabel, titleLabel, playingTimeLabel, playingSlider, durationLabel,
					      preBtn, playBtn, nextBtn, loopBtn, refreshBtn, addMusicBtn})
		controlsLayout->addWidget(w);
	layout->addWidget(controls);

	stackedWidget->setCurrentWidget(noSourcePage);
	OnCurrentPageChanged(stackedWidget->currentIndex());
}

void VTOBackgroundMusicView::OnFrontendEvent(enum obs_frontend_event event, void *data)
{
	switch (event) {
	case OBS_FRONTEND_EVENT_SCENE_CHANGED:
	case OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED:
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED:
	case OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED:
		QMetaObject::invokeMethod(static_cast<VTOBackgroundMusicView *>(data), "OnSceneChanged",
					  Qt::QueuedConnection);
		break;
	default:
		break;
	}
}

OBSSource VTOBackgroundMusicView::SourceOfSceneItem(qulonglong sceneItem) const
{
	OBSSceneItemAutoRelease item = currentSceneItemOf(sceneItem);
	return item ? OBSSource(obs_sceneitem_get_source(item)) : OBSSource();
}

bool VTOBackgroundMusicView::SceneItemVisible(qulonglong sceneItem) const
{
	OBSSceneItemAutoRelease item = currentSceneItemOf(sceneItem);
	return item && obs_sceneitem_visible(item);
}

bool VTOBackgroundMusicView::IsCurrentSceneItem(qulonglong sceneItem) const
{
	OBSSource source = SourceOfSceneItem(sceneItem);
	OBSSource current = SourceOfSceneItem(currentSceneItem);
	return source && source == current;
}

bool VTOBackgroundMusicView::IsCurrentSource(const QString &sourceName) const
{
	OBSSource current = SourceOfSceneItem(currentSceneItem);
	return current && sourceName == QString::fromUtf8(obs_source_get_name(current));
}

void VTOBackgroundMusicView::ShowPage(QWidget *page)
{
	if (stackedWidget->currentWidget() != page)
		stackedWidget->setCurrentWidget(page);
}

void VTOBackgroundMusicView::OnSceneChanged()
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	QString selectedName;
	obs_sceneitem_t *selected = nullptr;
	main->GetSelectedBgmSource(selectedName, selected);
	InitSceneSources(selectedName, reinterpret_cast<qulonglong>(selected), main->GetCurrentSceneBgmSources());
	sourceNameLabel->setText(currentSourceName);
	SelectCurrentSource();
}

void VTOBackgroundMusicView::InitSceneSources(const QString &selectedName, qulonglong selectedItem,
					      const BgmSourceVecType &list)
{
	if (SceneItemVisible(selectedItem))
		for (const auto &[name, item] : list)
			InitSourceSettingsData(name, item, false);
	if (selectedName.isEmpty()) {
		UpdatePlayUI(selectedItem, false);
		UpdatePlayListPage(selectedItem);
	}
}

void VTOBackgroundMusicView::SelectCurrentSource()
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	QString selectedName;
	obs_sceneitem_t *selected = nullptr;
	const bool found = main->GetSelectedBgmSource(selectedName, selected);
	const qulonglong selectedItem = reinterpret_cast<qulonglong>(selected);
	const bool chosenVisible = found && SceneItemVisible(selectedItem);
	const BgmSourceVecType list = main->GetCurrentSceneBgmSources();
	auto none = [this] {
		currentSceneItem = 0;
		currentSourceName.clear();
		ShowPage(noSourcePage);
	};
	if (list.empty()) {
		none();
		return;
	}
	if (chosenVisible) {
		SetSourceSelect(selectedName, selectedItem, true);
		return;
	}
	for (const auto &[name, item] : list) {
		if (SceneItemVisible(item)) {
			SetSourceSelect(name, item, true);
			return;
		}
	}
	none();
}

void VTOBackgroundMusicView::SetSourceSelect(const QString &sourceName, qulonglong sceneItem, bool)
{
	if (!VTOBasic::instance() || !SceneItemVisible(sceneItem))
		return;
	if (!IsCurrentSource(sourceName)) {
		if (isLoading && !*networkAvailable)
			OnLoadFailed(currentSourceName);
		currentSceneItem = sceneItem;
		currentSourceName = sourceName;
		isLoading = false;
		InitSourceSettingsData(currentSourceName, currentSceneItem, false);
	}
	currentSceneItem = sceneItem;
	sourceNameLabel->setText(currentSourceName);
	ShowPage(playListPage);
	UpdatePlayListPage(sceneItem);
	UpdatePlayUI(sceneItem, false);
	UpdateCover(GetSourceCurrentSong(sourceName));
	RefreshAllRowStates();
}

void VTOBackgroundMusicView::InitSourceSettingsData(const QString &sourceName, qulonglong sceneItem, bool createNew,
						    bool)
{
	OBSSource source = sourceByName(sourceName);
	if (!source)
		return;
	OBSDataAutoRelease settings = sourceState(source);
	if (createNew) {
		currentSceneItem = sceneItem;
		currentSourceName = sourceName;
	}
	UpdateUIBySourceSettings(settings, source, sceneItem, createNew);
}

void VTOBackgroundMusicView::UpdateUIBySourceSettings(obs_data_t *settings, OBSSource source, qulonglong sceneItem,
						      bool createNew)
{
	// TODO(VTOBackgroundMusicView transport): the play-mode button and the strip follow the settings
	playMode = obs_data_get_bool(settings, "random play") ? RandomMode : InOrderMode;
	bool loop = obs_data_get_bool(settings, "is_loop");
	if (createNew) {
		// A new source loops its list.
		OBSDataAutoRelease message = obs_data_create();
		obs_data_set_string(message, "method", "bgm_loop");
		obs_data_set_bool(message, "is_loop", true);
		vto_source_set_private_data(source, message);
		loop = true;
	}
	if (IsCurrentSceneItem(sceneItem)) {
		loopBtn->setChecked(loop);
		LoadPlayList(sceneItem);
	}
}

void VTOBackgroundMusicView::LoadPlayList(qulonglong sceneItem)
{
	// TODO(VTOBackgroundMusicView play list): the availability check of the loaded songs
	if (!IsCurrentSceneItem(sceneItem))
		return;
	OBSSource source = SourceOfSceneItem(sceneItem);
	OBSDataAutoRelease settings = sourceState(source);
	playListWidget->SetData(ReadPlayList(settings));
}

void VTOBackgroundMusicView::UpdatePlayUI(qulonglong sceneItem, bool)
{
	// TODO(VTOBackgroundMusicView transport): the slider, time labels and play button follow the source
	if (!IsCurrentSceneItem(sceneItem))
		return;
	OBSSource source = SourceOfSceneItem(sceneItem);
	const obs_media_state state = obs_source_media_get_state(source);
	vto_flush_style(playBtn, "playing", state == OBS_MEDIA_STATE_PLAYING);
}

void VTOBackgroundMusicView::ResetTransportUI()
{
	playingSlider->setValue(0);
	playingTimeLabel->setText(TimeText(0));
	durationLabel->setText(TimeText(0));
	titleLabel->clear();
	vto_flush_style(playBtn, "playing", false);
}

void VTOBackgroundMusicView::PlaySong(obs_source_t *source, const VTOBgmItemData &data)
{
	if (!source)
		return;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_play");
	WritePlayListRow(message, data);
	vto_source_set_private_data(source, message);
	obs_source_media_restart(source);
}

void VTOBackgroundMusicView::ResetAfterSourceRemoved(qulonglong sceneItem)
{
	// TODO(VTOBackgroundMusicView media states): the loading state of a removed source ends
	if (sceneItem == currentSceneItem)
		isLoading = false;
}

void VTOBackgroundMusicView::RefreshAllRowStates()
{
	// TODO(VTOBackgroundMusicView media states): loading and paused rows, the animation timers
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	const obs_media_state state = source ? obs_source_media_get_state(source) : OBS_MEDIA_STATE_NONE;
	for (int row = 0; row < playListWidget->Count(); ++row) {
		const VTOBgmItemData data = playListWidget->GetData(row);
		MediaStatus status = MediaStatus::Normal;
		if (data.is_disable)
			status = MediaStatus::Invalid;
		else if (data.is_current && state == OBS_MEDIA_STATE_PLAYING)
			status = MediaStatus::Playing;
		else if (data.is_current && state == OBS_MEDIA_STATE_PAUSED)
			status = MediaStatus::Paused;
		playListWidget->SetMediaStatus(row, status);
	}
}

void VTOBackgroundMusicView::UpdateCover(const VTOBgmItemData &song)
{
	// TODO(VTOBgmCoverView): the song's own cover, fetched and cached
	titleLabel->setText(song.title);
	coverLabel->setProperty("cover", QStringLiteral("default"));
}

void VTOBackgroundMusicView::OnLoadFailed(const QString &name)
{
	// TODO(VTOBackgroundMusicView media states): the failed song is marked and the next one plays
	log_warn(false, k_module, __FILE__, __LINE__, "loading a song of '%s' failed", name.toUtf8().constData());
	isLoading = false;
}

void VTOBackgroundMusicView::AddSourceAndRefresh(const QString &sourceName, qulonglong sceneItem)
{
	InitSourceSettingsData(sourceName, sceneItem, true);
	SelectCurrentSource();
}

void VTOBackgroundMusicView::RemoveSource(const QString &, qulonglong sceneItem)
{
	ResetAfterSourceRemoved(sceneItem);
	if (sceneItem == currentSceneItem || IsCurrentSceneItem(sceneItem)) {
		playListWidget->Clear();
		currentSceneItem = 0;
		currentSourceName.clear();
	}
}

void VTOBackgroundMusicView::RemoveSourceAndRefresh(const QString &sourceName, qulonglong sceneItem)
{
	RemoveSource(sourceName, sceneItem);
	SelectCurrentSource();
}

void VTOBackgroundMusicView::RemoveBgmSourceList(const BgmSourceVecType &sourceList)
{
	for (const auto &[name, item] : sourceList)
		RemoveSource(name, item);
}

void VTOBackgroundMusicView::SetSourceVisible(const QString &, qulonglong, bool)
{
	SelectCurrentSource();
}

void VTOBackgroundMusicView::RenameSource(qulonglong, const QString &newName, const QString &prevName)
{
	if (prevName != currentSourceName)
		return;
	currentSourceName = newName;
	sourceNameLabel->setText(currentSourceName);
}

void VTOBackgroundMusicView::UpdatePlayListPage(qulonglong sceneItem)
{
	if (!IsCurrentSceneItem(sceneItem)) {
		if (sceneItem && sceneItem == currentSceneItem) {
			tabWidget->hide();
			noPlayListFrame->show();
			playListFrame->hide();
			ResetTransportUI();
		}
		return;
	}
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	OBSDataAutoRelease settings = sourceState(source);
	OBSDataArrayAutoRelease rows = obs_data_get_array(settings, "play list");
	const bool hasRows = obs_data_array_count(rows) > 0;
	if (!hasRows)
		ResetTransportUI();
	noPlayListFrame->setVisible(!hasRows);
	playListFrame->setVisible(hasRows);
	tabWidget->show();
}

void VTOBackgroundMusicView::OnCurrentPageChanged(int index)
{
	if (stackedWidget->widget(index) == playListPage) {
		UpdatePlayListPage(currentSceneItem);
		if (playListWidget->Count() == 0)
			LoadPlayList(currentSceneItem);
		addSourceBtn->hide();
		addMusicBtn->show();
		tabWidget->show();
		const int current = playListWidget->GetCurrentRow();
		if (current >= 0 && isVisible())
			playListWidget->scrollTo(playListWidget->GetIndex(current), QAbstractItemView::EnsureVisible);
		return;
	}
	ResetTransportUI();
	playListWidget->Clear();
	sourceNameLabel->setText(QString());
	addSourceBtn->show();
	addMusicBtn->hide();
	tabWidget->hide();
}

VTOBgmItemData VTOBackgroundMusicView::GetSourceCurrentSong()
{
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	if (!source)
		return {};
	OBSDataAutoRelease request = obs_data_create();
	obs_data_set_string(request, "method", "get_current_url");
	vto_source_get_private_data(source, request);
	return ReadPlayListRow(request);
}

VTOBgmItemData VTOBackgroundMusicView::GetSourceCurrentSong(const QString &sourceName)
{
	OBSSource source = sourceByName(sourceName);
	if (!source)
		return {};
	OBSDataAutoRelease request = obs_data_create();
	obs_data_set_string(request, "method", "get_current_url");
	vto_source_get_private_data(source, request);
	return ReadPlayListRow(request);
}

void VTOBackgroundMusicView::NotifySourcePropertyChanged()
{
	if (!currentSourceName.isEmpty())
		emit RefreshSourceProperty(currentSourceName, isVisible());
}

void VTOBackgroundMusicView::OnAddSourceBtnClicked()
{
	if (VTOBasic *main = VTOBasic::instance())
		main->AddSource("velto_bgm_source");
}

void VTOBackgroundMusicView::ResetAllSourcesSong()
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	for (const auto &[name, item] : main->GetAllSceneBgmSources())
		if (OBSSource source = SourceOfSceneItem(item))
			PlaySong(source, VTOBgmItemData());
}

void VTOBackgroundMusicView::showEvent(QShowEvent *event)
{
	VTOSideBarDialogView::showEvent(event);
	SelectCurrentSource();
}

void VTOBackgroundMusicView::OnMediaStateChanged(const QString &sourceName, obs_media_state state)
{
	// TODO(VTOBackgroundMusicView media states): loading, playing, paused and failed rows and the strip
	if (!IsCurrentSource(sourceName))
		return;
	if (state == OBS_MEDIA_STATE_PLAYING || state == OBS_MEDIA_STATE_ENDED || state == OBS_MEDIA_STATE_STOPPED) {
		playListWidget->SetCurrent(GetSourceCurrentSong());
		UpdateCover(GetSourceCurrentSong());
	}
	RefreshAllRowStates();
	UpdatePlayUI(currentSceneItem, state == OBS_MEDIA_STATE_PLAYING);
}

void VTOBackgroundMusicView::OnLoopStateChanged(const QString &sourceName)
{
	if (!IsCurrentSource(sourceName))
		return;
	OBSDataAutoRelease settings = sourceState(SourceOfSceneItem(currentSceneItem));
	loopBtn->setChecked(obs_data_get_bool(settings, "is_loop"));
}

void VTOBackgroundMusicView::OnModeStateChanged(const QString &sourceName)
{
	if (!IsCurrentSource(sourceName))
		return;
	OBSDataAutoRelease settings = sourceState(SourceOfSceneItem(currentSceneItem));
	playMode = obs_data_get_bool(settings, "random play") ? RandomMode : InOrderMode;
}
