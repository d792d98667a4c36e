/*
 * Shows and steers the background music sources of the current scene: one of them is chosen, and
 * the play list, buttons, slider and cover follow it. The source owns the list and the play modes;
 * the dock reads them as private data and changes them with messages that carry a "method" name,
 * updating its own rows beside that. Media states come in through OnMediaStateChanged and scene
 * changes through OnFrontendEvent. Two workers on threads of their own probe songs and read
 * covers, and answer with queued signals. currentSceneItem and currentSourceName hold the choice
 * that the rest works from.
 */
#include "VTOBackgroundMusicView.h"

#include "VTOBgmDragView.h"
#include "VTOBgmDropFrame.h"
#include "VTOBgmItemCoverThread.h"
#include "VTOBgmItemCoverView.h"
#include "VTOBgmItemDelegate.h"
#include "VTOBgmItemViewModel.h"
#include "VTOBgmLibraryView.h"
#include "VTOBgmPlayListRow.h"
#include "music/VTOBgmClock.h"
#include "music/VTOBgmMedia.h"
#include "music/VTOBgmSharedStore.h"

#include "absolute-slider.hpp"
#include "common/VTOToastMsgFrame.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/action-log.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <host-api/host-api.h>
#include <host-api/sceneitem-lookup.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libobs-vto/media-info.h>
#include <libobs-vto/media-open.h>

#include <cstring>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/HotKeyLocker.h>
#include <libwidgetkit/VTODelayResponseButton.h>
#include <libwidgetkit/VTOLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// What the music source plays now; nothing without a source.
VTOBgmItemData current_song_of(const OBSSource &source)
{
	// A song without a title means "no song" to the callers, and the empty row returned here reads
	// the same way.
	if (!source)
		return {};
	// One object carries the question in and the answer out: the source writes the song's fields
	// into it.
	OBSDataAutoRelease request = obs_data_create();
	obs_data_set_string(request, "method", "get_current_url");
	vto_source_get_private_data(source, request);
	return ReadPlayListRow(request);
}

constexpr const char *k_module = "main/bgm";

OBSSource sourceByName(const QString &name)
{
	OBSSourceAutoRelease source = vto_get_source_by_name(name.toUtf8().constData());
	// OBSSource takes a reference of its own before the lookup's reference is released at the
	// return.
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
	// The number is a scene item's address. It is not turned back into a pointer in this file but
	// looked up in the current scene, since the item may have been removed after the number was
	// stored.
	OBSSceneAutoRelease scene = main->GetCurrentScene();
	return vto_get_sceneitem_by_pointer_address(scene, sceneItem);
}

void sendMessage(obs_source_t *source, obs_data_t *message)
{
	if (source)
		vto_source_set_private_data(source, message);
}

// A worker on a thread of its own that goes with the worker's last task: the
// dock never waits for a probe or a cover read still under way (a name
// lookup has no deadline of its own).
QThread *startWorkerThread(QObject *worker)
{
	// The worker must have no parent, or it could not be moved to the thread. Both objects delete
	// themselves when the thread finishes, so nobody has to wait for them.
	auto *thread = new QThread;
	worker->moveToThread(thread);
	QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
	QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
	thread->start(QThread::InheritPriority);
	return thread;
}

// An idle thread ends at once; a busy one ends on its own later.
void endWorkerThread(QThread *thread)
{
	if (!thread)
		return;
	// quit takes effect when the thread's event loop gets control back, that is after the task
	// under way.
	thread->quit();
	// After 100 ms without an end the thread is left to the deleteLater connected in
	// startWorkerThread. A finished one is deleted here, which also drops its pending deleteLater.
	if (thread->wait(100))
		delete thread;
}

// The slider's range is fixed and does not depend on the song: a value is a share of the duration,
// so 512 stands for the middle of a song of any length.
constexpr int k_slider_max = 1024;
const QString k_default_cover = QStringLiteral(":/resource/images/bgm/bgm-default.png");

} // namespace

VTOBackgroundMusicView::VTOBackgroundMusicView(DialogInfo info, QWidget *parent) : VTOSideBarDialogView(info, parent)
{
	setObjectName(QStringLiteral("bgmView"));
	// Queued signals and invokeMethod copy their arguments through the meta-type system, so the
	// song and state types must be registered before the first such call.
	RegisterBgmMetaTypes();
	RegisterBgmSourceListType();
	qRegisterMetaType<obs_media_state>("obs_media_state");
	sliderTimer = new QTimer(this);
	connect(sliderTimer, &QTimer::timeout, this, &VTOBackgroundMusicView::SetSliderPos, Qt::QueuedConnection);
	initUI();

	connect(stackedWidget, &QStackedWidget::currentChanged, this, &VTOBackgroundMusicView::OnCurrentPageChanged);
	connect(addSourceBtn, &QPushButton::clicked, this, &VTOBackgroundMusicView::OnAddSourceBtnClicked);
	connect(&seekTimer, &QTimer::timeout, this, &VTOBackgroundMusicView::SeekTimerCallback);
	connect(&loadingTimer, &QTimer::timeout, this, &VTOBackgroundMusicView::LoadingTimerTick);
	connect(playBtn, &QPushButton::clicked, this, &VTOBackgroundMusicView::OnPlayButtonClicked);
	connect(preBtn, &VTODelayResponseButton::buttonClicked, this, &VTOBackgroundMusicView::OnPreButtonClicked);
	connect(nextBtn, &VTODelayResponseButton::buttonClicked, this, &VTOBackgroundMusicView::OnNextButtonClicked);
	// Reads currentSceneItem at the click, not at the connection, so the button acts on the source
	// chosen then.
	connect(loopBtn, &QAbstractButton::clicked, this,
		[this](bool checked) { OnLoopBtnClicked(currentSceneItem, checked); });
	connect(refreshBtn, &QPushButton::clicked, this, &VTOBackgroundMusicView::OnRefreshButtonClicked);
	connect(playingSlider, SIGNAL(sliderPressed()), this, SLOT(SliderClicked()));
	connect(playingSlider, SIGNAL(sliderMoved(int)), this, SLOT(SliderMoved(int)));
	connect(playingSlider, SIGNAL(sliderReleased()), this, SLOT(SliderReleased()));
	connect(addMusicBtn, &QPushButton::clicked, this, &VTOBackgroundMusicView::OnAddMusicBtnClicked);
	connect(playListWidget, &VTOBgmDragView::AudioFileDraggedIn, this,
		&VTOBackgroundMusicView::OnAudioFileDraggedIn);
	connect(noPlayListFrame, &VTOBgmDropFrame::AudioFileDraggedIn, this,
		&VTOBackgroundMusicView::OnAudioFileDraggedIn);
	connect(playListWidget, &VTOBgmDragView::DelButtonClickedSignal, this,
		[this](const VTOBgmItemData &data, bool) { OnDelButtonClicked(data); });
	connect(playListWidget, &VTOBgmDragView::RowChanged, this, &VTOBackgroundMusicView::OnPlayListItemRowChanged);
	connect(playListWidget, &VTOBgmDragView::MouseDoublePressedSignal, this,
		&VTOBackgroundMusicView::OnPlayListItemDoublePressed);
	// Registered after initUI, as the handlers use its widgets. The destructor must remove it with
	// the same function and the same pointer.
	obs_frontend_add_event_callback(OnFrontendEvent, this);
	if (VTOBasic *main = VTOBasic::instance())
		if (RUZOriravAPI *table = main->getApi()) {
			// The monitor tells changes only: start from the state of now.
			*networkAvailable = table->vto_get_network_state();
			table->vto_network_state_monitor([flag = networkAvailable](bool available) {
				// Only a flag: the host may call from any thread, also after the dock is gone.
				*flag = available;
			});
		}
}

VTOBackgroundMusicView::~VTOBackgroundMusicView()
{
	obs_frontend_remove_event_callback(OnFrontendEvent, this);
	seekTimer.stop();
	// The workers' answers come queued to this dock and go with it.
	endWorkerThread(coverThread);
	endWorkerThread(checkThread);
	VTOBgmSharedStore::Instance().ClearCachePlayList();
}

// Builds the widget tree in code from top to bottom: song header, transport, source name, the two
// pages and the row of buttons. Style sheets can select widgets by object name, so a name should
// change only together with the sheet that uses it. The starting visibility and texts are set at
// the end.
void VTOBackgroundMusicView::initUI()
{
	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName("VTOBackgroundMusicView");
	form->resize(489, 859);
	form->setFocusPolicy(Qt::ClickFocus);
	form->setWindowTitle("Form");
	auto frame = [](QFrame *f, const char *name, QFrame::Shadow shadow = QFrame::Raised) {
		f->setObjectName(name);
		f->setFrameShape(QFrame::NoFrame);
		f->setFrameShadow(shadow);
		f->setMinimumSize(0, 0);
		return f;
	};
	auto box = [](QBoxLayout *l, const char *name, int spacing, int left, int top, int right, int bottom) {
		l->setObjectName(name);
		l->setSpacing(spacing);
		l->setContentsMargins(left, top, right, bottom);
		return l;
	};
	auto *layout = box(new QVBoxLayout(form), "verticalLayout_3", 0, 0, 0, 0, 4);

	noSongFrame = frame(new QFrame(form), "noSongFrame");
	auto *noSongLayout = box(new QVBoxLayout(noSongFrame), "verticalLayout_9", 0, 10, 0, 10, 0);
	noSongLayout->setSizeConstraint(QLayout::SetNoConstraint);
	noSongLabel = new DragLabel(noSongFrame);
	noSongLabel->setObjectName("noSongLabel");
	noSongLabel->setAlignment(Qt::AlignCenter);
	noSongLabel->setText(lookup_text("Bgm.No.Songs.Being.Played"));
	noSongLayout->addWidget(noSongLabel);
	layout->addWidget(noSongFrame);

	coverLabel = new VTOBgmItemCoverView(form);
	coverLabel->setObjectName("coverLabel");
	coverLabel->setProperty("text", QString());
	layout->addWidget(coverLabel);
	auto *separator2 = new QLabel(form);
	separator2->setObjectName("seperatorLabel2");
	layout->addWidget(separator2);

	auto *info = frame(new QFrame(form), "infoframe", QFrame::Plain);
	info->setCursor(Qt::ArrowCursor);
	auto *infoLayout = box(new QVBoxLayout(info), "verticalLayout_6", 0, 0, 20, 0, 0);
	infoLayout->setSizeConstraint(QLayout::SetNoConstraint);
	auto *buttons = box(new QHBoxLayout, "horizontalLayout_2", 25, 27, 0, 26, 0);
	buttons->setSizeConstraint(QLayout::SetNoConstraint);
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	auto *loopRadio = new QRadioButton(info);
	loopRadio->setAutoExclusive(true);
	loopBtn = loopRadio;
	loopBtn->setObjectName("loopBtn");
	preBtn = new VTODelayResponseButton(info);
	preBtn->setObjectName("preBtn");
	playBtn = new QPushButton(info);
	playBtn->setObjectName("playBtn");
	loadingBtn = new QPushButton(info);
	loadingBtn->setObjectName("loadingBtn");
	nextBtn = new VTODelayResponseButton(info);
	nextBtn->setObjectName("nextBtn");
	refreshBtn = new QPushButton(info);
	refreshBtn->setObjectName("refreshBtn");
	for (QWidget *w : std::initializer_list<QWidget *>{loopBtn, preBtn, playBtn, loadingBtn, nextBtn, refreshBtn})
		buttons->addWidget(w);
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	infoLayout->addLayout(buttons);
	auto *times = box(new QHBoxLayout, "horizontalLayout_4", 8, 15, 7, 15, 15);
	times->setSizeConstraint(QLayout::SetNoConstraint);
	currentTimeLabel = new QLabel(info);
	currentTimeLabel->setObjectName("currentTimeLabel");
	playingSlider = new AbsoluteSlider(info);
	playingSlider->setOrientation(Qt::Horizontal);
	playingSlider->setMaximum(k_slider_max);
	playingSlider->setObjectName("playingSlider");
	durationLabel = new QLabel(info);
	durationLabel->setObjectName("durationLabel");
	times->addWidget(currentTimeLabel);
	times->addWidget(playingSlider);
	times->addWidget(durationLabel);
	infoLayout->addLayout(times);
	auto *separator3 = new QLabel(info);
	separator3->setObjectName("seperatorLabel3");
	infoLayout->addWidget(separator3);
	layout->addWidget(info);

	auto *tabRow = box(new QHBoxLayout, "horizontalLayout_3", 0, 0, -1, 0, -1);
	tabRow->setSizeConstraint(QLayout::SetNoConstraint);
	auto *tabFrame = frame(new QFrame(form), "tabWidget");
	tabFrame->setMidLineWidth(0);
	tabWidget = tabFrame;
	auto *tabLayout = box(new QVBoxLayout(tabFrame), "verticalLayout_2", 0, 0, 0, 0, 0);
	auto *nameRow = new QHBoxLayout;
	nameRow->setObjectName("horizontalLayout");
	nameRow->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
	sourceNameLabel = new VTOLabel(tabFrame, true);
	sourceNameLabel->setObjectName("sourceNameLabel");
	nameRow->addWidget(sourceNameLabel);
	nameRow->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
	tabLayout->addLayout(nameRow);
	auto *separator = new QLabel(tabFrame);
	separator->setObjectName("seperatorLabel");
	tabLayout->addWidget(separator);
	tabRow->addWidget(tabFrame);
	layout->addLayout(tabRow);

	stackedWidget = new QStackedWidget(form);
	stackedWidget->setObjectName("stackedWidget");
	// This page has two faces, of which UpdatePlayListPage shows one: the list, or a drop target
	// while the list has no rows.
	playListPage = new QWidget(stackedWidget);
	playListPage->setObjectName("playListPage");
	auto *pageLayout = box(new QVBoxLayout(playListPage), "verticalLayout_4", 0, 0, 0, 0, 0);
	pageLayout->setSizeConstraint(QLayout::SetNoConstraint);
	playListFrame = frame(new QFrame(playListPage), "playListFrame");
	auto *listLayout = box(new QVBoxLayout(playListFrame), "verticalLayout", 0, 0, 0, 0, 0);
	listLayout->setSizeConstraint(QLayout::SetMaximumSize);
	listLayout->setAlignment(Qt::AlignTop);
	playListWidget = new VTOBgmDragView(playListFrame);
	playListWidget->setObjectName("playListWidget");
	playListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	playListWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
	playListWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	playListWidget->setMovement(QListView::Free);
	playListWidget->setResizeMode(QListView::Adjust);
	playListWidget->setFrameShape(QFrame::NoFrame);
	listLayout->addWidget(playListWidget);
	pageLayout->addWidget(playListFrame);
	noPlayListFrame = new VTOBgmDropFrame(playListPage);
	frame(noPlayListFrame, "noPlayListFrame");
	auto *dropLayout = box(new QVBoxLayout(noPlayListFrame), "verticalLayout_5", 0, 0, 0, 0, 0);
	dropLayout->setSizeConstraint(QLayout::SetMaximumSize);
	dropLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *noMusicIcon = new QLabel(noPlayListFrame);
	noMusicIcon->setObjectName("noMusicIconLabel");
	dropLayout->addWidget(noMusicIcon, 0, Qt::AlignCenter);
	dropLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Maximum));
	auto *noPlayListLabel = new QLabel(lookup_text("Bgm.Add.Free.Music.From.Library"), noPlayListFrame);
	noPlayListLabel->setObjectName("noPlayListLabel");
	noPlayListLabel->setAlignment(Qt::AlignCenter);
	noPlayListLabel->setWordWrap(true);
	dropLayout->addWidget(noPlayListLabel);
	dropLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
	pageLayout->addWidget(noPlayListFrame);
	stackedWidget->addWidget(playListPage);

	noSourcePage = new QWidget(stackedWidget);
	noSourcePage->setObjectName("noSourcePage");
	auto *noSourceLayout = box(new QVBoxLayout(noSourcePage), "verticalLayout_8", 0, 0, 0, 0, 0);
	noSourceLayout->setSizeConstraint(QLayout::SetMaximumSize);
	noSourceLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *icon = new QLabel(noSourcePage);
	icon->setObjectName("iconLabel");
	noSourceLayout->addWidget(icon, 0, Qt::AlignHCenter);
	noSourceLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Maximum));
	auto *notice = new QLabel(lookup_text("Bgm.No.Free.Music"), noSourcePage);
	notice->setObjectName("noticeLabel");
	notice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	notice->setAlignment(Qt::AlignCenter);
	notice->setWordWrap(true);
	notice->setContentsMargins(20, 0, 20, 0);
	noSourceLayout->addWidget(notice);
	noSourceLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
	stackedWidget->addWidget(noSourcePage);
	layout->addWidget(stackedWidget);

	auto *buttonFrame = frame(new QFrame(form), "buttonFrame");
	auto *buttonLayout = box(new QHBoxLayout(buttonFrame), "horizontalLayout_5", 20, 15, 16, 15, 15);
	buttonLayout->setSizeConstraint(QLayout::SetNoConstraint);
	addSourceBtn = new QPushButton(lookup_text("Bgm.Add.Source"), buttonFrame);
	addSourceBtn->setObjectName("addSourceBtn");
	addMusicBtn = new QPushButton(lookup_text("Bgm.Add.Music"), buttonFrame);
	addMusicBtn->setObjectName("addMusicBtn");
	buttonLayout->addWidget(addSourceBtn);
	buttonLayout->addWidget(addMusicBtn);
	layout->addWidget(buttonFrame);

	vto_add_css(this, {"VTOBackgroundMusicView"});
	currentTimeLabel->setText(TimeText(0));
	addMusicBtn->hide();
	playListFrame->hide();
	tabWidget->hide();
	loadingBtn->hide();
	preBtn->setToolTip(lookup_text("Bgm.Previous"));
	nextBtn->setToolTip(lookup_text("Bgm.Next"));
	loopBtn->setToolTip(lookup_text("Bgm.Repeat"));
	// The offset is measured inside the label from the point of the press. The label moves with
	// the dock, so each offset holds just the part that the dock has not followed yet.
	connect(noSongLabel, &DragLabel::CoverPressed, this,
		[this](QPoint offset) { move(frameGeometry().topLeft() + offset); });
	connect(coverLabel, &VTOBgmItemCoverView::CoverPressed, this,
		[this](QPoint offset) { move(frameGeometry().topLeft() + offset); });

	const int delay = GetDelayResponseIntervalMs();
	preBtn->SetDelayMs(delay);
	nextBtn->SetDelayMs(delay);
	SetPlayMode(PlayMode::InOrderMode);
	ResetTransportUI();
	toast = new VTOToastMsgFrame(this);
	toast->setObjectName("bgmToast");
	toast->hide();
	vto_flush_style(playBtn, "state", "play");
	playBtn->setToolTip(lookup_text("Bgm.Play"));
	setAttribute(Qt::WA_AlwaysShowToolTips);
	setWindowTitle(lookup_text("Bgm.Title"));

	stackedWidget->setCurrentWidget(noSourcePage);
	// currentChanged gets connected after initUI, so the handler is called by hand to bring
	// buttons and labels in line with the first page.
	OnCurrentPageChanged(stackedWidget->currentIndex());
}

void VTOBackgroundMusicView::OnFrontendEvent(enum obs_frontend_event event, void *data)
{
	switch (event) {
	case OBS_FRONTEND_EVENT_SCENE_CHANGED:
	case OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED:
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED:
	case OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED:
		// Queued by name, so OnSceneChanged must stay a slot. It runs from the dock's event loop
		// after this callback has returned, and is dropped if the dock is deleted before.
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
	// obs_sceneitem_get_source lends its pointer without a reference; OBSSource adds one, so the
	// source outlives the item reference released here.
	return item ? OBSSource(obs_sceneitem_get_source(item)) : OBSSource();
}

bool VTOBackgroundMusicView::SceneItemVisible(qulonglong sceneItem) const
{
	OBSSceneItemAutoRelease item = currentSceneItemOf(sceneItem);
	return item && obs_sceneitem_visible(item);
}

bool VTOBackgroundMusicView::IsCurrentSceneItem(qulonglong sceneItem) const
{
	// Compares the sources, not the items: two items of the scene that show one source count as
	// the same. The answer is false when the item is not found in the current scene.
	OBSSource source = SourceOfSceneItem(sceneItem);
	OBSSource current = SourceOfSceneItem(currentSceneItem);
	return source && source == current;
}

bool VTOBackgroundMusicView::IsCurrentSource(const QString &sourceName) const
{
	// Compares with the live name of the chosen item's source, not with currentSourceName. Once
	// the chosen item has left the current scene, no name matches.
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
	// The selected item goes on as a number only. This call reloads the rows of the source shown
	// so far; SelectCurrentSource then decides which source is shown from here on.
	InitSceneSources(selectedName, reinterpret_cast<qulonglong>(selected), main->GetCurrentSceneBgmSources());
	sourceNameLabel->setText(currentSourceName);
	SelectCurrentSource();
}

void VTOBackgroundMusicView::InitSceneSources(const QString &selectedName, qulonglong selectedItem,
					      const BgmSourceVecType &list)
{
	// The loop visits all music sources of the scene, but UpdateUIBySourceSettings returns at once
	// for one that is not the current source, so just the chosen one's rows are loaded.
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
	// A selected source that is hidden does not count. The choice then falls to the first visible
	// music source in the scene's list, and to none if all are hidden.
	const bool chosenVisible = found && SceneItemVisible(selectedItem);
	const BgmSourceVecType list = main->GetCurrentSceneBgmSources();
	auto none = [this] {
		// Both fields are cleared before the page changes, because the page change runs
		// OnCurrentPageChanged, which empties the list and resets the transport.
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
	// Entered just for a change of source. Choosing another item of the same source skips the
	// reload and takes over the item below.
	if (!IsCurrentSource(sourceName)) {
		// A song still loading that cannot be reached is given up while the fields name the old
		// source; after the assignments below the failure would go to the new one.
		if (isLoading && !Reaches(playListWidget->GetCurrent()))
			OnLoadFailed(currentSourceName);
		currentSceneItem = sceneItem;
		currentSourceName = sourceName;
		// The loading state belonged to the old source's song and must not put a spinner on the
		// new one.
		isLoading = false;
		InitSourceSettingsData(currentSourceName, currentSceneItem, false);
	}
	currentSceneItem = sceneItem;
	sourceNameLabel->setText(currentSourceName);
	// A page change may load the list through OnCurrentPageChanged, so it comes before the page,
	// the transport, the cover and the row states are refreshed from the chosen source.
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
	// A new source becomes the choice before its settings are applied, since
	// UpdateUIBySourceSettings ignores an item that is not the current one.
	if (createNew) {
		currentSceneItem = sceneItem;
		currentSourceName = sourceName;
	}
	UpdateUIBySourceSettings(settings, source, sceneItem, createNew);
}

void VTOBackgroundMusicView::UpdateUIBySourceSettings(obs_data_t *settings, OBSSource, qulonglong sceneItem,
						      bool createNew)
{
	if (!settings || !IsCurrentSceneItem(sceneItem))
		return;
	// SetPlayMode also sends the mode back to the source, so a mode that already fits is left
	// alone. If both flags are set, the random test comes last and wins. If neither is set, the
	// source is told to play in order.
	const bool inOrder = obs_data_get_bool(settings, "play in order");
	const bool random = obs_data_get_bool(settings, "random play");
	if (inOrder && playMode != PlayMode::InOrderMode)
		SetPlayMode(PlayMode::InOrderMode);
	if (random && playMode != PlayMode::RandomMode)
		SetPlayMode(PlayMode::RandomMode);
	if (!inOrder && !random)
		SetPlayMode(PlayMode::InOrderMode);
	// A new source starts with the loop on, whatever its settings say, and SetLoop passes that on
	// to the source.
	const bool loop = createNew || obs_data_get_bool(settings, "is_loop");
	loopBtn->setChecked(loop);
	SetLoop(sceneItem, loop);
	LoadPlayList(sceneItem);
}

void VTOBackgroundMusicView::LoadPlayList(qulonglong sceneItem)
{
	OBSSource source = SourceOfSceneItem(sceneItem);
	if (!source)
		return;
	OBSDataAutoRelease settings = sourceState(source);
	OBSDataArrayAutoRelease rows = obs_data_get_array(settings, "play list");
	// An empty list also clears what an earlier source left in the widget and the transport.
	if (obs_data_array_count(rows) == 0) {
		playListWidget->Clear();
		ResetTransportUI();
		return;
	}
	const obs_media_state state = obs_source_media_get_state(source);
	QList<VTOBgmItemData> list;
	QList<VTOBgmItemData> toEnable;
	VTOBgmItemData current;
	for (size_t i = 0, n = obs_data_array_count(rows); i < n; ++i) {
		OBSDataAutoRelease row = obs_data_array_item(rows, i);
		VTOBgmItemData song = ReadPlayListRow(row);
		// The stored list may still mark a current song although the source has nothing open. The
		// mark is dropped then, so that no row shows as current.
		if (song.is_current) {
			if (state != OBS_MEDIA_STATE_NONE)
				current = song;
			else
				song.is_current = false;
		}
		// A disabled local file has to be opened to know more, so it goes to the worker, stays
		// disabled for now and is enabled in OnCheckFinished. A disabled network song is enabled
		// at once if its address can be reached.
		if (song.is_disable) {
			if (song.is_local_file) {
				RequestCheck(song);
			} else if (Reaches(song)) {
				toEnable.append(song);
				song.is_disable = false;
			}
		}
		list.append(song);
	}
	// The rows collected above were changed in the dock's copy only; this brings the source in
	// line.
	if (!toEnable.isEmpty())
		EnableSongs(sceneItem, toEnable);
	playListWidget->SetData(list);
	RefreshAllRowStates();
	const int row = playListWidget->GetCurrentRow();
	if (current.is_current && row != -1) {
		// Scrolling is left out while the dock is hidden; OnCurrentPageChanged scrolls to the
		// current row under the same condition.
		if (isVisible())
			playListWidget->scrollTo(playListWidget->GetIndex(row), QAbstractItemView::EnsureVisible);
		loadingRow = row;
		if (state == OBS_MEDIA_STATE_PLAYING || state == OBS_MEDIA_STATE_OPENING) {
			isLoading = false;
			// The playing animation has 21 frames and the loading spinner 8. loadingTimer drives
			// both, and it repaints loadingRow, so the row must be set before the timer runs.
			VTOBgmItemDelegate::SetFrameCount(21);
			VTOBgmItemDelegate::SetFrame(1);
			playListWidget->SetMediaStatus(row, MediaStatus::Playing);
			StartLoadingTimer(200);
		} else {
			StopLoadingTimer();
		}
		UpdatePlayUI(sceneItem, true);
	} else {
		StopLoadingTimer();
	}
}

void VTOBackgroundMusicView::UpdatePlayUI(qulonglong sceneItem, bool refreshTime)
{
	// Scene changes, list edits and media states all end up here, also for items that are not
	// shown; those must not touch the transport.
	if (!IsCurrentSceneItem(sceneItem))
		return;
	OBSSource source = SourceOfSceneItem(sceneItem);
	const obs_media_state state = source ? obs_source_media_get_state(source) : OBS_MEDIA_STATE_NONE;
	// A hidden item counts like a source without a song, whatever its media does.
	if (!source || state == OBS_MEDIA_STATE_NONE || state == OBS_MEDIA_STATE_ENDED ||
	    !SceneItemVisible(sceneItem)) {
		ResetTransportUI();
		return;
	}
	const VTOBgmItemData song = GetSourceCurrentSong(QString::fromUtf8(obs_source_get_name(source)));
	if (song.title.isEmpty()) {
		ResetTransportUI();
		return;
	}
	switch (state) {
	case OBS_MEDIA_STATE_PLAYING:
		// Without refreshTime the old times stay until the slider timer's next tick.
		if (refreshTime)
			ShowTimes(static_cast<float>(obs_source_media_get_time(source)),
				  static_cast<float>(obs_source_media_get_duration(source)));
		playingSlider->setEnabled(true);
		StartSliderTimer();
		vto_flush_style(playBtn, "state", "pause");
		playBtn->setToolTip(lookup_text("Bgm.Pause"));
		break;
	// The media is not open yet, so the duration comes from the song's row, and the slider stays
	// off because there is nothing to seek in.
	case OBS_MEDIA_STATE_OPENING:
		playingSlider->setEnabled(false);
		currentTimeLabel->setText(TimeText(0));
		durationLabel->setText(TimeText(song.duration(song.duration_type)));
		playingSlider->setValue(0);
		break;
	case OBS_MEDIA_STATE_PAUSED:
		playingSlider->setEnabled(true);
		// The timer stops while paused, so the position is written once by hand.
		StopSliderTimer();
		SetSliderPos();
		vto_flush_style(playBtn, "state", "play");
		playBtn->setToolTip(lookup_text("Bgm.Play"));
		break;
	default:
		break;
	}
	// The loading button takes the place of the play button. The two must be switched together, or
	// both or neither would show.
	if (isLoading) {
		loadingEvent.startLoadingTimer(loadingBtn, 100);
		playBtn->hide();
		loadingBtn->show();
	} else {
		loadingEvent.stopLoadingTimer();
		loadingBtn->hide();
		playBtn->show();
	}
	coverLabel->SetTitleAndProducer(song.title, song.producer);
	// Enables the buttons but leaves the slider as the switch above set it: SetControlsEnabled
	// touches the slider only when it disables.
	SetNoSongUI(false);
	SetCoverPlaying(state == OBS_MEDIA_STATE_PLAYING);
	playingSlider->setMinimum(0);
}

void VTOBackgroundMusicView::ResetTransportUI()
{
	durationLabel->setText(TimeText(0));
	currentTimeLabel->setText(TimeText(0));
	playingSlider->setValue(0);
	vto_flush_style(playingSlider, "enter", false);
	StopSliderTimer();
	StopLoadingTimer();
	// StopLoadingTimer resets the row only if the timer was running, so it is reset here in any
	// case.
	loadingRow = -1;
	loadingEvent.stopLoadingTimer();
	loadingBtn->hide();
	playBtn->show();
	vto_flush_style(playBtn, "state", "play");
	SetNoSongUI(true);
}

void VTOBackgroundMusicView::PlaySong(obs_source_t *source, const VTOBgmItemData &data)
{
	if (!source)
		return;
	OBSDataAutoRelease message = obs_data_create();
	// The row must reach the source before the restart, which then starts this song and not the
	// one before.
	obs_data_set_string(message, "method", "bgm_play");
	WritePlayListRow(message, data);
	vto_source_set_private_data(source, message);
	vto::bgm::Media().restart(source);
}

void VTOBackgroundMusicView::ResetAfterSourceRemoved(qulonglong sceneItem)
{
	// Runs while currentSceneItem and currentSourceName still name the removed source;
	// RemoveSource clears them afterwards.
	UpdatePlayUI(sceneItem, false);
	SetPlayMode(PlayMode::InOrderMode);
	UpdatePlayListPage(sceneItem);
	loadingBtn->hide();
	loadingEvent.stopLoadingTimer();
	if (sceneItem == currentSceneItem)
		StopLoadingTimer();
}

void VTOBackgroundMusicView::RefreshRowState(int row, const VTOBgmItemData &song)
{
	OBSSource source = sourceByName(currentSourceName);
	// The order of the tests is the order of precedence: no source gives Normal, a disabled song
	// is Invalid even if it is current, and the media state counts for the current song only.
	// Other rows are Normal.
	MediaStatus status = MediaStatus::Normal;
	if (!source) {
		status = MediaStatus::Normal;
	} else if (song.is_disable) {
		status = MediaStatus::Invalid;
	} else if (song.is_current) {
		switch (obs_source_media_get_state(source)) {
		case OBS_MEDIA_STATE_PLAYING:
		case OBS_MEDIA_STATE_OPENING:
			// A loading row keeps its spinner until the loading ends.
			if (isLoading)
				return;
			status = obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING ? MediaStatus::Playing
											       : MediaStatus::Loading;
			break;
		case OBS_MEDIA_STATE_PAUSED:
			status = MediaStatus::Paused;
			break;
		case OBS_MEDIA_STATE_ERROR:
			status = MediaStatus::Invalid;
			break;
		default:
			break;
		}
	}
	playListWidget->SetRowValue(row, QVariant::fromValue(status), VTOBgmItemViewModel::MediaStatusRole);
}

void VTOBackgroundMusicView::RefreshAllRowStates()
{
	for (int row = 0; row < playListWidget->Count(); ++row)
		RefreshRowState(row, playListWidget->GetData(row));
}

void VTOBackgroundMusicView::RefreshCurrentRowState(const QString &name)
{
	if (name != currentSourceName)
		return;
	OBSSource source = sourceByName(name);
	const int row = playListWidget->GetCurrentRow();
	if (!source || row < 0)
		return;
	// Needed after the rows moved: loadingRow is a plain number, and with two songs inserted in
	// front, the playing row 0 has become row 2. Without the update the animation would repaint
	// the wrong row.
	switch (obs_source_media_get_state(source)) {
	case OBS_MEDIA_STATE_PLAYING:
		loadingRow = row;
		playListWidget->SetMediaStatus(row, isLoading ? MediaStatus::Loading : MediaStatus::Playing);
		break;
	case OBS_MEDIA_STATE_OPENING:
		loadingRow = row;
		playListWidget->SetMediaStatus(row, MediaStatus::Loading);
		break;
	default:
		break;
	}
}

void VTOBackgroundMusicView::StartLoadingTimer(int ms)
{
	// A running timer keeps its pace and its start time. A caller that wants a new interval or a
	// new time-out must call StopLoadingTimer first.
	if (loadingTimer.isActive())
		return;
	loadingTimer.start(vto::bgm::Clock::Interval(ms));
	loadingStartMs = vto::bgm::Clock::NowMs();
}

void VTOBackgroundMusicView::StopLoadingTimer()
{
	// Cleared even when no timer runs. As loadingRow may be reset below too, callers set isLoading
	// and loadingRow after this call, not before.
	isLoading = false;
	if (!loadingTimer.isActive())
		return;
	loadingTimer.stop();
	loadingRow = -1;
	loadingStartMs = 0;
}

void VTOBackgroundMusicView::LoadingTimerTick()
{
	if (loadingRow == -1)
		return;
	// The frame number is shared by the delegate as a whole, but only the animated row is
	// repainted.
	VTOBgmItemDelegate::AdvanceFrame();
	const QModelIndex index = playListWidget->GetIndex(loadingRow);
	const int status = index.data(VTOBgmItemViewModel::MediaStatusRole).toInt();
	playListWidget->update(index);
	// The tick serves both animations, so the status decides: a row that plays has no time limit,
	// a row still loading after 10000 ms is treated as failed.
	if (status == static_cast<int>(MediaStatus::Loading) && vto::bgm::Clock::NowMs() - loadingStartMs >= 10000) {
		log_info(false, k_module, __FILE__, __LINE__, "Loading [%s] timeout.",
			 playListWidget->GetData(loadingRow).title.toUtf8().constData());
		OnLoadFailed(currentSourceName);
	}
}

void VTOBackgroundMusicView::UpdateCover(const VTOBgmItemData &song)
{
	if (song.title.isEmpty())
		return;
	// An existing picture is shown as it is; a resource path such as the default cover counts as
	// existing. If the file is missing but the song carries a cover, the worker reads it.
	// Otherwise the default cover is shown, and it is stored only where no path was set, so a path
	// whose file has gone is kept.
	if (song.cover_path.isEmpty() || !QFileInfo::exists(song.cover_path)) {
		if (song.has_cover) {
			RequestCoverImage(song);
			return;
		}
		coverLabel->SetImage(k_default_cover);
		if (song.cover_path.isEmpty()) {
			// Remembered, so that the song is not looked at again.
			VTOBgmItemData copy = song;
			copy.cover_path = k_default_cover;
			UpdateCoverPath(copy);
		}
		return;
	}
	coverLabel->SetImage(song.cover_path);
}

void VTOBackgroundMusicView::EnsureCoverWorker()
{
	if (coverWorker)
		return;
	// Made when a source first opens a song and kept until the dock goes. The results are queued
	// because the worker lives on another thread and the handlers touch widgets.
	coverWorker = new GetCoverThread;
	connect(coverWorker, &GetCoverThread::Finished, this, &VTOBackgroundMusicView::UpdateCoverPath,
		Qt::QueuedConnection);
	connect(coverWorker, &GetCoverThread::GetPreviewImage, this, &VTOBackgroundMusicView::OnCoverPreview,
		Qt::QueuedConnection);
	coverThread = startWorkerThread(coverWorker);
}

void VTOBackgroundMusicView::RequestCoverImage(const VTOBgmItemData &song)
{
	// Before any song was opened there is no worker: the shown cover stays.
	if (!coverWorker)
		return;
	QMetaObject::invokeMethod(coverWorker, "GetCoverImage", Qt::QueuedConnection, Q_ARG(VTOBgmItemData, song));
}

void VTOBackgroundMusicView::OnCoverPreview(const QImage &image, const VTOBgmItemData &data)
{
	// A song is known by its address together with its cut (duration_type): one song may have
	// several cuts with addresses of their own.
	const VTOBgmItemData current = playListWidget->GetCurrent();
	// The list may have moved on while the picture was read.
	if (current.duration_type != data.duration_type ||
	    current.url(current.duration_type) != data.url(data.duration_type))
		return;
	// A song whose picture cannot be read gets the default cover as its path, so that UpdateCover
	// finds a path the next time and does not ask the worker again.
	if (image.isNull()) {
		coverLabel->SetImage(k_default_cover);
		VTOBgmItemData copy = data;
		copy.cover_path = k_default_cover;
		UpdateCoverPath(copy);
		return;
	}
	coverLabel->SetImage(image);
}

void VTOBackgroundMusicView::UpdateCoverPath(const VTOBgmItemData &song)
{
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	if (!source)
		return;
	// The row is looked up now because the worker's answer may come after the list was edited. If
	// the song has left the list, the source's copy is still looked at.
	const int row = playListWidget->GetRow(song);
	if (row >= 0)
		playListWidget->SetRowValue(row, song.cover_path, VTOBgmItemViewModel::CoverPathRole);
	const QString url = song.url(song.duration_type);
	OBSDataAutoRelease settings = sourceState(source);
	for (const VTOBgmItemData &entry : ReadPlayList(settings)) {
		if (entry.duration_type != song.duration_type || entry.url(entry.duration_type) != url)
			continue;
		// A usable picture that the source already knows is not replaced; a missing path or a file
		// that has gone is.
		if (entry.cover_path.isEmpty() || !QFileInfo::exists(entry.cover_path)) {
			OBSDataAutoRelease message = obs_data_create();
			obs_data_set_string(message, "method", "bgm_update_cover_path");
			obs_data_set_string(message, "music", url.toUtf8().constData());
			// The cut travels as text in these messages; IsSelectedSongCurrent reads it back with
			// atoi.
			obs_data_set_string(message, "duration_type",
					    QByteArray::number(song.duration_type).constData());
			obs_data_set_string(message, "cover_path", song.cover_path.toUtf8().constData());
			sendMessage(source, message);
		}
		// The first entry that matches ends the search, whether or not it needed the path.
		break;
	}
}

void VTOBackgroundMusicView::SetCoverPlaying(bool playing)
{
	coverLabel->SetPlaying(playing);
}

void VTOBackgroundMusicView::AddSourceAndRefresh(const QString &sourceName, qulonglong sceneItem)
{
	// Loads the new source as the chosen one. SelectCurrentSource then applies the normal rule,
	// which may go back to another source if the new one is hidden or not selected.
	InitSourceSettingsData(sourceName, sceneItem, true);
	SelectCurrentSource();
}

void VTOBackgroundMusicView::RemoveSource(const QString &, qulonglong sceneItem)
{
	// The first test catches an item that has already left the scene: IsCurrentSceneItem cannot
	// find it any more and answers false.
	if (sceneItem == currentSceneItem || IsCurrentSceneItem(sceneItem))
		ResetAfterSourceRemoved(sceneItem);
	// The list and the two fields are cleared after the reset, which still needs them to find what
	// it resets.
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
	// Chooses no new source; that is left to the next SelectCurrentSource.
	for (const auto &[name, item] : sourceList)
		RemoveSource(name, item);
}

void VTOBackgroundMusicView::SetSourceVisible(const QString &, qulonglong, bool)
{
	// Which source changed does not matter: showing or hiding any of them can change which one the
	// rule picks.
	SelectCurrentSource();
}

void VTOBackgroundMusicView::RenameSource(qulonglong, const QString &newName, const QString &prevName)
{
	if (prevName != currentSourceName)
		return;
	// Many methods find the source by this name, so after a missed rename the lookups for play,
	// seek and play mode would use a name that the source no longer has.
	currentSourceName = newName;
	sourceNameLabel->setText(currentSourceName);
}

void VTOBackgroundMusicView::UpdatePlayListPage(qulonglong sceneItem)
{
	if (!IsCurrentSceneItem(sceneItem)) {
		// The chosen item is no longer found in the current scene: the empty face is shown instead
		// of rows that nothing stands behind. Any other foreign item leaves the page alone.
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
	// Counted in the source's list, not in the widget, so the source must have been told of an
	// edit before this runs.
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
		// Rows already in the widget are kept; loading them again would start the checks of
		// disabled songs once more.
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
	// On the page without a source everything that belongs to a source is emptied, and the button
	// offers to add a source instead of music.
	ResetTransportUI();
	playListWidget->Clear();
	sourceNameLabel->setText(QString());
	addSourceBtn->show();
	addMusicBtn->hide();
	tabWidget->hide();
}

VTOBgmItemData VTOBackgroundMusicView::GetSourceCurrentSong()
{
	// Goes through the chosen scene item and so finds a source of the current scene only; the
	// variant with a name also serves sources that are not shown.
	return current_song_of(SourceOfSceneItem(currentSceneItem));
}

VTOBgmItemData VTOBackgroundMusicView::GetSourceCurrentSong(const QString &sourceName)
{
	return current_song_of(sourceByName(sourceName));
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
	// The window exists from the first show on, and is made anew after a
	// reparenting.
	if (QWindow *handle = window()->windowHandle())
		connect(handle, &QWindow::screenChanged, this, &VTOBackgroundMusicView::OnScreenChanged,
			static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
	// Songs disabled while the dock was hidden get another chance before the source is chosen and
	// its rows are painted.
	OnRetryNetwork();
	SelectCurrentSource();
	if (VTOMainView *frame = VTOApp::getMainView())
		frame->updateSideBarButtonShowMode(3, true);
}

void VTOBackgroundMusicView::OnMediaStateChanged(const QString &sourceName, obs_media_state state)
{
	if (!sourceByName(sourceName))
		return;
	switch (state) {
	// The opening step comes first, as it puts title, cover and current row in place; it leaves
	// early if the same song was merely resumed. The second step starts the animation and logs the
	// song.
	case OBS_MEDIA_STATE_PLAYING:
		UpdateOpeningUIState(sourceName);
		UpdateStatuPlayling(sourceName);
		break;
	case OBS_MEDIA_STATE_OPENING:
		UpdateOpeningUIState(sourceName);
		break;
	case OBS_MEDIA_STATE_PAUSED:
		UpdatePauseUIState(sourceName);
		break;
	case OBS_MEDIA_STATE_STOPPED:
	case OBS_MEDIA_STATE_ENDED:
		UpdateStopUIState(sourceName);
		break;
	case OBS_MEDIA_STATE_ERROR:
		UpdateErrorUIState(sourceName, true);
		break;
	default:
		break;
	}
	// Stored after the handlers on purpose: during them it still holds the state before this one,
	// and IsSelectedSongCurrent depends on that.
	lastMediaState = state;
}

void VTOBackgroundMusicView::UpdateOpeningUIState(const QString &name)
{
	OnUpdateOpeningUIState(name);
}

bool VTOBackgroundMusicView::IsSelectedSongCurrent(obs_source_t *source, int state)
{
	OBSDataAutoRelease request = obs_data_create();
	obs_data_set_string(request, "method", "get_select_url");
	vto_source_get_private_data(source, request);
	// No selected song in the answer means there is nothing to compare with.
	if (!obs_data_has_user_value(request, "music") || !obs_data_has_user_value(request, "duration_type"))
		return false;
	const VTOBgmItemData current = playListWidget->GetCurrent();
	const QString url = QString::fromUtf8(obs_data_get_string(request, "music"));
	const int type = atoi(obs_data_get_string(request, "duration_type"));
	// True when the source's selected song is the one the dock shows as current and the last
	// reported state was the given one. That is how a resume is told from the start of another
	// song.
	return url == current.url(current.duration_type) && type == current.duration_type && lastMediaState == state;
}

void VTOBackgroundMusicView::OnUpdateOpeningUIState(const QString &name)
{
	OBSSource source = sourceByName(name);
	// The message goes to the source even if the dock shows another one; the widgets below follow
	// the shown source only.
	if (source) {
		OBSDataAutoRelease message = obs_data_create();
		obs_data_set_string(message, "method", "bgm_get_opening");
		sendMessage(source, message);
	}
	if (!source || !IsCurrentSource(name))
		return;
	EnsureCoverWorker();
	// With the song paused at 1:05 and then resumed, the last state is PAUSED and the song is the
	// same. Returning here keeps the slider and the time at 1:05 instead of setting them back to
	// 0.
	if (IsSelectedSongCurrent(source, OBS_MEDIA_STATE_PLAYING) ||
	    IsSelectedSongCurrent(source, OBS_MEDIA_STATE_PAUSED))
		return;
	// The old current row loses its status before SetCurrent moves the mark, since afterwards
	// GetCurrentRow would answer the new row.
	const int row = playListWidget->GetCurrentRow();
	if (row >= 0)
		playListWidget->SetMediaStatus(row, MediaStatus::Normal);
	const VTOBgmItemData song = GetSourceCurrentSong();
	playingSlider->setEnabled(false);
	playingSlider->setValue(0);
	currentTimeLabel->setText(TimeText(0));
	coverLabel->SetTitleAndProducer(song.title, song.producer);
	playListWidget->SetCurrent(song);
	SetCoverPlaying(false);
	UpdateCover(song);
	UpdatePlayUI(currentSceneItem, false);
}

void VTOBackgroundMusicView::UpdateStatuPlayling(const QString &name)
{
	// The widgets change only for the shown source, but the logs below are written for any source
	// that plays a song with a title.
	UpdatePlayingUIState(name);
	const VTOBgmItemData song = GetSourceCurrentSong(name);
	if (song.title.isEmpty())
		return;
	send_action_log(ActionLogEvent("play", "veltoMusic", "played", song.title));
	send_source_content_log("velto_bgm_source", "played", song.title.toUtf8().constData());
}

void VTOBackgroundMusicView::UpdatePlayingUIState(const QString &name)
{
	if (!IsCurrentSource(name))
		return;
	const int row = playListWidget->GetCurrentRow();
	if (row >= 0) {
		// Stopping first has two effects: it clears isLoading, so UpdatePlayUI brings the play
		// button back, and it lets StartLoadingTimer take the new interval, which it would ignore
		// on a running timer.
		StopLoadingTimer();
		loadingRow = row;
		VTOBgmItemDelegate::SetFrameCount(21);
		VTOBgmItemDelegate::SetFrame(1);
		playListWidget->SetMediaStatus(row, MediaStatus::Playing);
		StartLoadingTimer(100);
		playingSlider->setEnabled(true);
	}
	UpdatePlayUI(currentSceneItem, false);
	SetCoverPlaying(true);
}

void VTOBackgroundMusicView::UpdatePauseUIState(const QString &name)
{
	// SliderClicked pauses the source for the length of a drag. That pause is not the user's and
	// must not turn the button or the row to "paused".
	if (!IsCurrentSource(name) || isSeeking)
		return;
	StopLoadingTimer();
	const int row = playListWidget->GetCurrentRow();
	if (row >= 0)
		playListWidget->SetMediaStatus(row, MediaStatus::Paused);
	UpdatePlayUI(currentSceneItem, false);
}

void VTOBackgroundMusicView::ProbeThenNext(const QString &sourceName, const VTOBgmItemData &song)
{
	const QString url = song.url(song.duration_type);
	// The flag comes from the collection: only a path that opens as a file
	// answers at once, an address marked local still goes to the worker.
	const QByteArray address = url.toUtf8();
	// The whole answer must be "file": a list of several protocols does not match, and such an
	// address is probed on the worker's thread.
	const char *allowed = vto::media::protocol_whitelist(address.constData());
	if (song.is_local_file && allowed && std::strcmp(allowed, "file") == 0) {
		// A local file answers at once; nothing else is opened on this thread.
		OnProbeFinished(sourceName, song, CheckValidThread::Probe(url));
		return;
	}
	EnsureCheckWorker();
	// Both ways end in OnProbeFinished, here later and from the dock's event loop, so callers must
	// not count on a result when this returns.
	QMetaObject::invokeMethod(checkWorker, "ProbeSong", Qt::QueuedConnection, Q_ARG(QString, sourceName),
				  Q_ARG(VTOBgmItemData, song));
}

void VTOBackgroundMusicView::OnProbeFinished(const QString &sourceName, const VTOBgmItemData &data, bool playable)
{
	// The worker's answer can come long after the question; the source may have been removed or
	// renamed since.
	OBSSource source = sourceByName(sourceName);
	if (!source)
		return;
	// Our source moves on by itself at a song's end; the dock skips only one that did not.
	const obs_media_state state = obs_source_media_get_state(source);
	// A source that has gone from ENDED to PLAYING or OPENING counts as moved on, and a second
	// "next" would then skip a song.
	const bool movedOn = state != OBS_MEDIA_STATE_ENDED && state != OBS_MEDIA_STATE_STOPPED;
	if (sourceName == currentSourceName) {
		// For the shown source: a playable song leads to the next one if the source still stands
		// still, an unplayable one is handled as an error, and after a move only the failed song
		// itself is disabled.
		if (playable) {
			if (!movedOn)
				vto::bgm::Media().next(source);
		} else if (!movedOn) {
			UpdateErrorUIState(sourceName, true);
		} else {
			// The source already plays another song: only the missing one is disabled.
			const int row = playListWidget->GetRow(data);
			if (row >= 0)
				playListWidget->SetMediaStatus(row, MediaStatus::Invalid);
			ShowToast(lookup_text("Bgm.Songs.Invalid.Toast").arg(data.title));
			DisableSong(source, data, false);
		}
		return;
	}
	// Another source: only when it still is on that song.
	const VTOBgmItemData now = GetSourceCurrentSong(sourceName);
	if (!now.isSameSong(data))
		return;
	// The song must open and also be reachable now; otherwise it is disabled and the source is
	// sent on to its next song.
	if (playable && Reaches(data))
		vto::bgm::Media().next(source);
	else
		OnInvalidSongs(sourceName, true);
}

void VTOBackgroundMusicView::UpdateStopUIState(const QString &name)
{
	// A source that is not shown has no rows in the dock, so its current song is asked from the
	// source itself.
	if (!IsCurrentSource(name)) {
		const VTOBgmItemData song = GetSourceCurrentSong(name);
		if (!Reaches(song) || song.url(song.duration_type).isEmpty())
			OnInvalidSongs(name, true);
		else
			ProbeThenNext(name, song);
		return;
	}
	const VTOBgmItemData song = playListWidget->GetCurrent();
	const int row = playListWidget->GetCurrentRow();
	// Two cases need the dock at a song's end: a network song that can no longer be reached, and a
	// local file, which may have been removed. A network song within reach is left to the source.
	if (row >= 0 && !song.is_local_file && !Reaches(song))
		OnNoNetwork(lookup_text("Bgm.No.Network.Toast"), song, false);
	else if (row >= 0 && song.is_local_file)
		ProbeThenNext(name, song);
	StopLoadingTimer();
	StopSliderTimer();
	vto_flush_style(playBtn, "state", "play");
	playBtn->setToolTip(lookup_text("Bgm.Play"));
	// Looked up again because the steps above can disable the row at once, as a local file is
	// probed without a detour. A disabled row must keep its Invalid mark.
	const int after = playListWidget->GetCurrentRow();
	if (after >= 0 && !playListWidget->GetData(after).is_disable)
		playListWidget->SetMediaStatus(after, MediaStatus::Normal);
	UpdatePlayUI(currentSceneItem, false);
}

void VTOBackgroundMusicView::UpdateErrorUIState(const QString &name, bool gotoNextSongs)
{
	// A hidden source's song is disabled without a request to go on to the next one.
	if (!IsCurrentSource(name)) {
		OnInvalidSongs(name, false);
		return;
	}
	const VTOBgmItemData song = playListWidget->GetCurrent();
	// The reason is judged by reachability: a song that could be reached but failed is invalid,
	// otherwise the network gets the blame.
	OnNoNetwork(lookup_text(Reaches(song) ? "Bgm.Songs.Invalid.Toast" : "Bgm.No.Network.Toast"), song,
		    gotoNextSongs);
}

void VTOBackgroundMusicView::OnNoNetwork(const QString &toastText, const VTOBgmItemData &data, bool)
{
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	if (!source)
		return;
	const obs_media_state state = obs_source_media_get_state(source);
	// With nothing open, or while still buffering, no song has failed, so no row is disabled.
	if (state == OBS_MEDIA_STATE_NONE || state == OBS_MEDIA_STATE_BUFFERING)
		return;
	const int row = playListWidget->GetCurrentRow();
	if (row < 0) {
		ResetTransportUI();
		return;
	}
	// The dock's row is changed here and the source's copy through DisableSong below; the two
	// lists are separate and must both learn of it.
	VTOBgmItemData failed = data;
	failed.is_current = false;
	failed.is_disable = true;
	playListWidget->SetRowData(row, failed);
	playListWidget->SetMediaStatus(row, MediaStatus::Invalid);
	// A local file does not depend on the network, so it gets the text for invalid songs whatever
	// the caller passed.
	const QString text = data.is_local_file ? lookup_text("Bgm.Songs.Invalid.Toast").arg(data.title)
						: QString(toastText).arg(data.title);
	ShowToast(text);
	StopSliderTimer();
	StopLoadingTimer();
	// The row that failed, not whatever the source has moved to since.
	if (data.url(data.duration_type).isEmpty())
		OnInvalidSongs(currentSourceName, true);
	else
		DisableSong(source, data, true);
}

void VTOBackgroundMusicView::OnLoadFailed(const QString &name)
{
	const QString n = name.isEmpty() ? currentSourceName : name;
	// Loading is ended first because that may set the row to Playing or Paused; the error handling
	// afterwards has the last word and marks it Invalid. An empty name means the chosen source.
	UpdateLoadingEndState(n);
	UpdateErrorUIState(n, true);
}

void VTOBackgroundMusicView::UpdateLoadUIState(const QString &name, bool load, bool)
{
	// Without a way to reach the song its loading reports are ignored; the error path deals with
	// it.
	if (!Reaches(playListWidget->GetCurrent()))
		return;
	// The report is about another source, so the shown one has no spinner to run.
	if (!IsCurrentSource(name)) {
		isLoading = false;
		return;
	}
	if (load)
		UpdateLoadingStartState(name);
	else
		UpdateLoadingEndState(name);
}

void VTOBackgroundMusicView::UpdateLoadingStartState(const QString &)
{
	if (!Reaches(playListWidget->GetCurrent()))
		return;
	const int row = playListWidget->GetCurrentRow();
	if (row >= 0) {
		// Clears isLoading and loadingRow, which is why the row is set after it and isLoading at
		// the very end. It also resets the start of the 10 s time-out.
		StopLoadingTimer();
		VTOBgmItemDelegate::SetFrameCount(8);
		VTOBgmItemDelegate::SetFrame(1);
		loadingRow = row;
		playListWidget->SetMediaStatus(row, MediaStatus::Loading);
		StartLoadingTimer(200);
	}
	isLoading = true;
	UpdatePlayUI(currentSceneItem, false);
}

void VTOBackgroundMusicView::UpdateLoadingEndState(const QString &sourceName)
{
	if (!IsCurrentSource(sourceName) || !Reaches(playListWidget->GetCurrent()))
		return;
	const int row = playListWidget->GetCurrentRow();
	if (row >= 0) {
		StopLoadingTimer();
		OBSSource source = sourceByName(sourceName);
		// The row's new mark follows what the source does now, not what it did when the loading
		// began. In any state but playing and paused the mark is left for the next state report.
		const obs_media_state state = source ? obs_source_media_get_state(source) : OBS_MEDIA_STATE_NONE;
		if (state == OBS_MEDIA_STATE_PLAYING) {
			loadingRow = row;
			VTOBgmItemDelegate::SetFrameCount(21);
			VTOBgmItemDelegate::SetFrame(1);
			playListWidget->SetMediaStatus(row, MediaStatus::Playing);
			StartLoadingTimer(100);
		} else if (state == OBS_MEDIA_STATE_PAUSED) {
			playListWidget->SetMediaStatus(row, MediaStatus::Paused);
		}
	}
	UpdatePlayUI(currentSceneItem, false);
}

void VTOBackgroundMusicView::OnLoopStateChanged(const QString &sourceName)
{
	OBSSource source = sourceByName(sourceName);
	if (!source || !IsCurrentSource(sourceName))
		return;
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	const bool loop = obs_data_get_bool(settings, "is_loop");
	// setChecked does not emit clicked, so taking over the source's state sends no message back to
	// it.
	if (loop == loopBtn->isChecked())
		return;
	loopBtn->setChecked(loop);
	vto_flush_style(loopBtn, "pressed", loop);
}

void VTOBackgroundMusicView::OnModeStateChanged(const QString &sourceName)
{
	OBSSource source = sourceByName(sourceName);
	if (!source || !IsCurrentSource(sourceName))
		return;
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	const bool inOrder = obs_data_get_bool(settings, "play in order");
	// Set directly and not through SetPlayMode, which would send the mode back to the source that
	// has just reported it.
	playMode = inOrder ? PlayMode::InOrderMode : PlayMode::RandomMode;
	refreshBtn->setToolTip(lookup_text(inOrder ? "Bgm.PlayInOrder" : "Bgm.Shuffle"));
	vto_flush_style(refreshBtn, "playMode", inOrder ? "inOrder" : "random");
}

int VTOBackgroundMusicView::GetDelayResponseIntervalMs()
{
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	// A value counts only if the user's configuration holds one; a mere default there is passed
	// over for the 200 ms below.
	if (global && config_has_user_value(global, "General", "DelayIntervalMs"))
		return static_cast<int>(config_get_int(global, "General", "DelayIntervalMs"));
	return 200;
}

void VTOBackgroundMusicView::ShowToast(const QString &text)
{
	toast->SetMessage(text);
	LayoutToast();
	toast->ShowToast();
	emit ToastShown(text);
}

// ---- transport ----

bool VTOBackgroundMusicView::SourceHasCurrentSong(obs_source_t *source) const
{
	OBSDataAutoRelease request = obs_data_create();
	obs_data_set_string(request, "method", "get_current_url");
	vto_source_get_private_data(source, request);
	// obs_data gives an empty string, not null, for a missing value, so the first character can be
	// read without a test.
	return *obs_data_get_string(request, "music") != '\0';
}

void VTOBackgroundMusicView::OnPlayButtonClicked()
{
	OBSSource source = sourceByName(currentSourceName);
	if (!source)
		return;
	switch (vto::bgm::Media().get_state(source)) {
	case OBS_MEDIA_STATE_NONE:
	case OBS_MEDIA_STATE_STOPPED:
	case OBS_MEDIA_STATE_ENDED:
		// A list that has not played yet, or whose last song ended, has no
		// song to restart: it plays from its first song.
		if (!SourceHasCurrentSong(source))
			vto::bgm::Media().play_pause(source, false);
		else
			vto::bgm::Media().restart(source);
		break;
	case OBS_MEDIA_STATE_PLAYING:
		// The flag means "pause": true pauses, false plays.
		vto::bgm::Media().play_pause(source, true);
		break;
	case OBS_MEDIA_STATE_PAUSED:
		vto::bgm::Media().play_pause(source, false);
		break;
	default:
		// Opening, buffering or failed: the source decides what comes next.
		break;
	}
}

void VTOBackgroundMusicView::OnPreButtonClicked()
{
	if (OBSSource source = SourceOfSceneItem(currentSceneItem))
		vto::bgm::Media().previous(source);
}

void VTOBackgroundMusicView::OnNextButtonClicked()
{
	if (OBSSource source = SourceOfSceneItem(currentSceneItem))
		vto::bgm::Media().next(source);
}

void VTOBackgroundMusicView::OnLoopBtnClicked(qulonglong sceneItem, bool checked)
{
	SetLoop(sceneItem, checked);
}

void VTOBackgroundMusicView::SetLoop(qulonglong sceneItem, bool on)
{
	// The button's look changes even without a source; the message needs one.
	vto_flush_style(loopBtn, "pressed", on);
	OBSSource source = SourceOfSceneItem(sceneItem);
	if (!source)
		return;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_loop");
	obs_data_set_bool(message, "is_loop", on);
	sendMessage(source, message);
}

void VTOBackgroundMusicView::OnRefreshButtonClicked()
{
	if (playMode == PlayMode::InOrderMode)
		SetPlayMode(PlayMode::RandomMode);
	else if (playMode == PlayMode::RandomMode)
		SetPlayMode(PlayMode::InOrderMode);
}

void VTOBackgroundMusicView::SetPlayMode(PlayMode mode)
{
	playMode = mode;
	const bool inOrder = mode == PlayMode::InOrderMode;
	refreshBtn->setToolTip(lookup_text(inOrder ? "Bgm.PlayInOrder" : "Bgm.Shuffle"));
	vto_flush_style(refreshBtn, "playMode", inOrder ? "inOrder" : "random");
	// The dock's mode and the button are set before this lookup, so they change even when no
	// source takes the message.
	OBSSource source = sourceByName(currentSourceName);
	if (!source)
		return;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_play_mode");
	// The source keeps the mode as two flags, so both are sent, one true and the other false.
	obs_data_set_bool(message, "play in order", inOrder);
	obs_data_set_bool(message, "random play", mode == PlayMode::RandomMode);
	sendMessage(source, message);
}

int64_t VTOBackgroundMusicView::SliderValueToTime(int value) const
{
	OBSSource source = sourceByName(currentSourceName);
	if (!source)
		return 0;
	const float duration = static_cast<float>(obs_source_media_get_duration(source));
	// The reverse of ShowTimes: value 256 of 1024 in a song of 200000 ms gives 50000 ms.
	return static_cast<int64_t>(static_cast<float>(value) / static_cast<float>(k_slider_max) * duration);
}

void VTOBackgroundMusicView::SliderClicked()
{
	OBSSource source = sourceByName(currentSourceName);
	if (!source)
		return;
	const obs_media_state state = vto::bgm::Media().get_state(source);
	// A playing song is paused while the slider is held, and pausedBeforeSeek remembers whether
	// SliderReleased must start it again.
	if (state == OBS_MEDIA_STATE_PLAYING) {
		pausedBeforeSeek = false;
		vto::bgm::Media().play_pause(source, true);
		StopSliderTimer();
	} else if (state == OBS_MEDIA_STATE_PAUSED) {
		pausedBeforeSeek = true;
	}
	pendingSeekValue = playingSlider->value();
	isSeeking = true;
	// The timer applies the position about every 100 ms, so a fast drag does not seek at each
	// mouse move.
	seekTimer.start(vto::bgm::Clock::Interval(100));
}

void VTOBackgroundMusicView::SliderMoved(int val)
{
	// Just notes the newest position: of the moves 300, 320 and 350 within one interval only 350
	// is sought.
	if (seekTimer.isActive())
		pendingSeekValue = val;
	playingSlider->setValue(val);
}

void VTOBackgroundMusicView::SeekTimerCallback()
{
	// The slider has not moved since the last seek, so the source is left alone.
	if (pendingSeekValue == appliedSeekValue)
		return;
	if (OBSSource source = sourceByName(currentSourceName))
		vto::bgm::Media().set_time(source, SliderValueToTime(pendingSeekValue));
	appliedSeekValue = pendingSeekValue;
}

void VTOBackgroundMusicView::SliderReleased()
{
	OBSSource source = sourceByName(currentSourceName);
	if (!source)
		return;
	if (seekTimer.isActive()) {
		isSeeking = false;
		seekTimer.stop();
		// A move after the timer's last tick has not been applied yet and would be lost with the
		// timer stopped.
		if (pendingSeekValue != appliedSeekValue)
			vto::bgm::Media().set_time(source, SliderValueToTime(pendingSeekValue));
		// Both are set to -1, a value the slider cannot have, so the first position of the next
		// drag counts as new even if it equals the last one.
		pendingSeekValue = appliedSeekValue = -1;
	}
	// A song that was paused before the drag stays paused at its new position.
	if (!pausedBeforeSeek) {
		vto::bgm::Media().play_pause(source, false);
		StartSliderTimer();
	}
}

void VTOBackgroundMusicView::StartSliderTimer()
{
	// Starting a running timer again would push its next tick back, and frequent UI updates could
	// hold it off.
	if (!sliderTimer->isActive())
		sliderTimer->start(vto::bgm::Clock::Interval(1000));
}

void VTOBackgroundMusicView::StopSliderTimer()
{
	if (sliderTimer->isActive())
		sliderTimer->stop();
}

void VTOBackgroundMusicView::ShowTimes(float timeMs, float durationMs)
{
	currentTimeLabel->setText(TimeText(static_cast<int>(timeMs / 1000.0f)));
	durationLabel->setText(TimeText(static_cast<int>(durationMs / 1000.0f)));
	// 30000 ms of 120000 ms put the slider at 1024 * 0.25 = 256. An unknown duration of 0 would
	// divide by zero and gives 0 instead.
	playingSlider->setValue(
		durationMs > 0 ? static_cast<int>(static_cast<float>(k_slider_max) * (timeMs / durationMs)) : 0);
}

void VTOBackgroundMusicView::SetSliderPos()
{
	if (vto_get_app_exiting())
		return;
	OBSSource source = sourceByName(currentSourceName);
	if (!source)
		return;
	const obs_media_state state = obs_source_media_get_state(source);
	// In other states the source's time says nothing about the shown song, so the labels stay as
	// they are.
	if (state != OBS_MEDIA_STATE_PLAYING && state != OBS_MEDIA_STATE_PAUSED)
		return;
	if (!SceneItemVisible(currentSceneItem))
		return;
	// A time below 1 ms is not shown; the labels keep the values that the opening step wrote.
	const float t = static_cast<float>(obs_source_media_get_time(source));
	if (t < 1.0f)
		return;
	ShowTimes(t, static_cast<float>(obs_source_media_get_duration(source)));
}

void VTOBackgroundMusicView::SetNoSongUI(bool noSong)
{
	// The style property is set beside the enabled state, so the style sheet can tell the two
	// looks apart.
	const char *status = noSong ? "disable" : "enable";
	for (QWidget *w : std::initializer_list<QWidget *>{refreshBtn, playBtn, preBtn, nextBtn, loopBtn})
		vto_flush_style(w, "status", status);
	noSongFrame->setVisible(noSong);
	coverLabel->setVisible(!noSong);
	if (noSong)
		coverLabel->SetImage(k_default_cover);
	SetControlsEnabled(!noSong);
}

void VTOBackgroundMusicView::SetControlsEnabled(bool enabled)
{
	for (QWidget *w : std::initializer_list<QWidget *>{loopBtn, preBtn, playBtn, nextBtn, refreshBtn,
							   currentTimeLabel, durationLabel})
		w->setEnabled(enabled);
	// The slider is only switched off here. Switching it on is up to the media state: while a song
	// opens, the buttons work but the slider must not.
	if (!enabled)
		playingSlider->setEnabled(false);
}

void VTOBackgroundMusicView::OnPlayListItemDoublePressed(const QModelIndex &index)
{
	log_info(false, k_module, __FILE__, __LINE__, "music play list double clicked.");
	const VTOBgmItemData row = playListWidget->GetData(index);
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	// A disabled song cannot be started by hand; it must first be enabled by a check or a retry.
	if (!source || row.is_disable)
		return;
	log_info(false, k_module, __FILE__, __LINE__, "switch to next music: %s", row.title.toUtf8().constData());
	PlaySong(source, row);
}

// ---- editing ----

bool VTOBackgroundMusicView::ExistUrl(const QString &url) const
{
	return playListWidget->ExistUrl(url);
}

QList<VTOBgmItemData> VTOBackgroundMusicView::GetData() const
{
	return playListWidget->GetData();
}

void VTOBackgroundMusicView::SaveProject()
{
	if (VTOBasic *main = VTOBasic::instance())
		main->SaveProject();
}

void VTOBackgroundMusicView::AfterListEdit()
{
	// To be called after both the source and the widget were changed: the row state is taken from
	// the widget, the page from the source's rows.
	RefreshCurrentRowState(currentSourceName);
	UpdatePlayListPage(currentSceneItem);
	SaveProject();
	NotifySourcePropertyChanged();
}

void VTOBackgroundMusicView::OnAddMusicBtnClicked()
{
	// exec returns after the menu has closed, so the menu can live on the stack.
	QMenu menu(addMusicBtn);
	menu.setObjectName("addMusicMenu");
	connect(menu.addAction(lookup_text("Bgm.Add.Local.File")), &QAction::triggered, this,
		&VTOBackgroundMusicView::OnLocalFileBtnClicked);
	connect(menu.addAction(lookup_text("Bgm.Add.Free.Music")), &QAction::triggered, this,
		&VTOBackgroundMusicView::OnLibraryBtnClicked);
	menu.exec(QCursor::pos());
}

void VTOBackgroundMusicView::OnLocalFileBtnClicked()
{
	QString filter = QStringLiteral("Audio Files (");
	for (const QString &pattern : AudioFilePatterns())
		filter += pattern + QLatin1Char(' ');
	// Each pattern is followed by a space, and the last of these becomes the closing bracket:
	// "*.mp3 *.wav " turns into "*.mp3 *.wav)".
	filter[filter.size() - 1] = QLatin1Char(')');
	QString dir;
	// The first dialog opens in the user's music folder. Later ones get an empty path, which
	// leaves the starting folder to the dialog.
	if (localFileStartDir.isEmpty()) {
		localFileStartDir = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
		dir = localFileStartDir;
	}
	QStringList paths;
	{
		// The block bounds the locker's life to the time of the dialog. A cancelled dialog gives
		// no paths, and OnAudioFileDraggedIn returns at once for those.
		vto::HotKeyLocker locker;
		paths = QFileDialog::getOpenFileNames(this, lookup_text("Bgm.Free.Music.Local.File"), dir, filter);
	}
	OnAudioFileDraggedIn(paths);
}

void VTOBackgroundMusicView::OnLibraryBtnClicked()
{
	auto *library = new VTOBgmLibraryView(this);
	library->initSize(720, 650);
	library->setAttribute(Qt::WA_DeleteOnClose);
	connect(library, &VTOBgmLibraryView::AddCachePlayList, this, &VTOBackgroundMusicView::OnAddCachePlayList);
	// The view deletes itself when it closes, so the pointer must not be used after this call.
	library->exec();
}

void VTOBackgroundMusicView::OnAudioFileDraggedIn(const QStringList &paths)
{
	if (paths.isEmpty())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "Add %d Local Songs", static_cast<int>(paths.size()));
	QList<VTOBgmItemData> added;
	bool duplicate = false;
	for (const QString &path : paths) {
		if (path.isEmpty())
			continue;
		// Only the audio types the dock plays; anything else is refused as a whole.
		if (!IsSupportedAudioFile(path)) {
			log_warn(false, k_module, __FILE__, __LINE__, "refused a file that is no supported song");
			continue;
		}
		// A song already in the list is skipped, and one toast after the loop speaks for all of
		// them.
		if (playListWidget->ExistUrl(path)) {
			duplicate = true;
			continue;
		}
		VTOBgmItemData song;
		song.duration_type = 0;
		song.setUrl(path, 0);
		mi_handle_t info = nullptr;
		const bool opened = mi_open(&info, path.toUtf8().constData(), MI_OPEN_PROBE);
		// Title, artist and cover are read from mp3 files only. The duration comes in milliseconds
		// and is kept in whole seconds: 215400 becomes 215.
		if (opened && path.right(3).toLower() == QLatin1String("mp3")) {
			song.title = QString::fromUtf8(mi_get_string(info, "title"));
			song.producer = QString::fromUtf8(mi_get_string(info, "artist"));
			song.setDuration(0, static_cast<int>(mi_get_int(info, "duration") / 1000));
			song.has_cover = mi_get_bool(info, "has_cover");
		}
		// The list needs a title: an empty one means "no song" elsewhere, for example in
		// UpdatePlayUI and OnDelButtonClicked. The file name takes its place.
		if (song.title.isEmpty())
			song.title = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
		if (song.producer.isEmpty())
			song.producer = QStringLiteral("Unknown");
		if (song.duration(0) == 0)
			song.setDuration(0, static_cast<int>(mi_get_int(info, "duration") / 1000));
		song.is_local_file = true;
		added.append(song);
		mi_free(info);
	}
	if (duplicate)
		ShowToast(lookup_text("Bgm.Existed.Same.Url.Tips"));
	OnAddCachePlayList(added);
}

void VTOBackgroundMusicView::OnAddCachePlayList(const QList<VTOBgmItemData> &datas)
{
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	if (!source)
		return;
	// A copy, because the cover paths are filled in before the songs go to the source and to the
	// widget.
	QList<VTOBgmItemData> copy = datas;
	OBSDataArrayAutoRelease rows = obs_data_array_create();
	for (VTOBgmItemData &song : copy) {
		// A library song shows its group's picture.
		if (!song.group.isEmpty())
			song.cover_path =
				QStringLiteral(":/resource/images/bgm/group-%1.svg").arg(song.group.toLower());
		OBSDataAutoRelease row = obs_data_create();
		WritePlayListRow(row, song);
		// Inserted at the front, which turns the order round: songs A, B, C are sent as C, B, A.
		obs_data_array_insert(rows, 0, row);
	}
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_array(message, "play list", rows);
	obs_data_set_string(message, "method", "bgm_insert_playlist");
	sendMessage(source, message);
	playListWidget->InsertFront(copy);
	AfterListEdit();
}

void VTOBackgroundMusicView::OnDelButtonClicked(const VTOBgmItemData &data)
{
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	if (data.title.isEmpty() || !source)
		return;
	playListWidget->Remove(data);
	// The row below moves up under a mouse that has not moved, so no hover event comes for it; the
	// mark is set by hand.
	const QModelIndex hovered = playListWidget->indexAt(playListWidget->viewport()->mapFromGlobal(QCursor::pos()));
	if (hovered.isValid()) {
		playListWidget->SetRowValue(hovered.row(), QVariant::fromValue(RowStatus::Hovered),
					    VTOBgmItemViewModel::RowStatusRole);
		playListWidget->update(hovered);
	}
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_remove");
	// The address and the cut name the song to the source, not its row number.
	obs_data_set_string(message, "remove_url", data.url(data.duration_type).toUtf8().constData());
	obs_data_set_string(message, "duration_type", QByteArray::number(data.duration_type).constData());
	sendMessage(source, message);
	AfterListEdit();
}

void VTOBackgroundMusicView::OnPlayListItemRowChanged(int srcIndex, int destIndex)
{
	OBSSource source = SourceOfSceneItem(currentSceneItem);
	if (srcIndex == destIndex || !source)
		return;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_row_changed");
	obs_data_set_int(message, "src_index", srcIndex);
	obs_data_set_int(message, "dest_index", destIndex);
	vto_source_set_private_data(source, message);
	// Asks the source for its list after the move and rebuilds the widget from the answer, so both
	// show one order even if the source moved the row differently.
	vto_source_get_private_data(source, message);
	playListWidget->SetData(ReadPlayList(message));
	RefreshAllRowStates();
	UpdatePlayUI(currentSceneItem, false);
	RefreshCurrentRowState(currentSourceName);
	SaveProject();
	NotifySourcePropertyChanged();
}

void VTOBackgroundMusicView::OnInvalidSongs(const QString &name, bool gotoNext)
{
	OBSSource source = sourceByName(name);
	if (!source)
		return;
	// Takes the song the source is on now. A caller that knows which song failed uses DisableSong
	// instead, as the source may have moved on.
	DisableSong(source, GetSourceCurrentSong(name), gotoNext);
}

void VTOBackgroundMusicView::DisableSong(obs_source_t *source, const VTOBgmItemData &song, bool gotoNext)
{
	// Tells the source only; marking the row in the widget is the caller's part.
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_disable");
	obs_data_set_string(message, "music", song.url(song.duration_type).toUtf8().constData());
	obs_data_set_string(message, "duration_type", QByteArray::number(song.duration_type).constData());
	obs_data_set_bool(message, "goto_next_songs", gotoNext);
	sendMessage(source, message);
}

void VTOBackgroundMusicView::EnableSongs(qulonglong sceneItem, const QList<VTOBgmItemData> &songs)
{
	OBSSource source = SourceOfSceneItem(sceneItem);
	if (!source)
		return;
	// All songs go in one message, each with its address and cut. Like DisableSong this leaves the
	// widget's rows alone.
	OBSDataArrayAutoRelease urls = obs_data_array_create();
	for (const VTOBgmItemData &song : songs) {
		OBSDataAutoRelease entry = obs_data_create();
		obs_data_set_string(entry, "music", song.url(song.duration_type).toUtf8().constData());
		obs_data_set_string(entry, "duration_type", QByteArray::number(song.duration_type).constData());
		obs_data_array_push_back(urls, entry);
	}
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", "bgm_enable");
	obs_data_set_array(message, "urls", urls);
	sendMessage(source, message);
}

bool VTOBackgroundMusicView::Reaches(const VTOBgmItemData &song) const
{
	// A song of a back end on this machine plays whatever the system says of the network.
	return *networkAvailable || vto::NetworkState::isThisMachine(QUrl(song.url(song.duration_type)));
}

void VTOBackgroundMusicView::OnRetryNetwork()
{
	// Without a network nothing is tried again, not even the local files.
	if (!*networkAvailable || !SourceOfSceneItem(currentSceneItem))
		return;
	QList<VTOBgmItemData> collected;
	for (int row = 0; row < playListWidget->Count(); ++row) {
		const VTOBgmItemData song = playListWidget->GetData(row);
		if (!song.is_disable)
			continue;
		// A local file is opened on the worker's thread before it is enabled. A network song is
		// enabled without a probe; if it fails again, it is disabled again when it is played.
		if (song.is_local_file) {
			RequestCheck(song);
		} else {
			playListWidget->SetRowValue(row, QVariant::fromValue(MediaStatus::Normal),
						    VTOBgmItemViewModel::MediaStatusRole);
			collected.append(song);
		}
	}
	if (!collected.isEmpty())
		EnableSongs(currentSceneItem, collected);
	RefreshAllRowStates();
	SaveProject();
}

void VTOBackgroundMusicView::EnsureCheckWorker()
{
	if (checkWorker)
		return;
	// One worker serves both the checks and the probes. Its requests are queued to one thread, so
	// they run one after the other, and a slow address holds up those behind it.
	checkWorker = new CheckValidThread;
	connect(checkWorker, &CheckValidThread::checkFinished, this, &VTOBackgroundMusicView::OnCheckFinished,
		Qt::QueuedConnection);
	connect(checkWorker, &CheckValidThread::probeFinished, this, &VTOBackgroundMusicView::OnProbeFinished,
		Qt::QueuedConnection);
	checkThread = startWorkerThread(checkWorker);
}

void VTOBackgroundMusicView::RequestCheck(const VTOBgmItemData &song)
{
	EnsureCheckWorker();
	QMetaObject::invokeMethod(checkWorker, "CheckUrlAvailable", Qt::QueuedConnection, Q_ARG(VTOBgmItemData, song));
}

void VTOBackgroundMusicView::OnCheckFinished(VTOBgmItemData data, bool result)
{
	// A file that still cannot be opened stays disabled, without a toast.
	if (!result)
		return;
	// The row is looked up by song, since the list may have changed while the file was opened.
	const int row = playListWidget->GetRow(data);
	if (row >= 0)
		playListWidget->SetRowValue(row, QVariant::fromValue(MediaStatus::Normal),
					    VTOBgmItemViewModel::MediaStatusRole);
	EnableSongs(currentSceneItem, {data});
}

bool CheckValidThread::Probe(const QString &url)
{
	mi_handle_t info = nullptr;
	// Blocks the calling thread until the open has an answer, which is why ProbeThenNext calls it
	// directly for plain files only. The handle is freed after a failed open as well.
	const bool result = mi_open(&info, url.toUtf8().constData(), MI_OPEN_AVAILABLE);
	mi_free(info);
	return result;
}

void CheckValidThread::CheckUrlAvailable(VTOBgmItemData data)
{
	// The song goes back with the result: several requests may be waiting, and the receiver must
	// know which one this answers.
	emit checkFinished(data, Probe(data.url(data.duration_type)));
}

void CheckValidThread::ProbeSong(QString sourceName, VTOBgmItemData data)
{
	emit probeFinished(sourceName, data, Probe(data.url(data.duration_type)));
}

DragLabel::DragLabel(QWidget *parent) : QLabel(parent)
{
	// The label filters its own events, so they arrive in eventFilter before the label's normal
	// handlers.
	installEventFilter(this);
	setCursor(Qt::ArrowCursor);
}

bool DragLabel::eventFilter(QObject *watched, QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress: {
		auto *mouse = static_cast<QMouseEvent *>(event);
		// Other buttons start no drag and go on to the label's normal handling.
		if (mouse->button() != Qt::LeftButton)
			break;
		pressPos = mouse->position().toPoint();
		pressed = true;
		return true;
	}
	case QEvent::MouseMove:
		if (!pressed)
			break;
		// The press point stays fixed for the whole drag: a press at (10, 10) and a move to (14,
		// 9) report (4, -1).
		emit CoverPressed(static_cast<QMouseEvent *>(event)->position().toPoint() - pressPos);
		return true;
	case QEvent::MouseButtonRelease:
		pressed = false;
		return true;
	default:
		break;
	}
	return QLabel::eventFilter(watched, event);
}

void VTOBackgroundMusicView::hideEvent(QHideEvent *event)
{
	VTOSideBarDialogView::hideEvent(event);
	if (VTOMainView *frame = VTOApp::getMainView())
		frame->updateSideBarButtonShowMode(3, false);
}

void VTOBackgroundMusicView::closeEvent(QCloseEvent *event)
{
	// Closing only hides: the dock keeps its state for the next show.
	hide();
	event->ignore();
}

void VTOBackgroundMusicView::resizeEvent(QResizeEvent *event)
{
	VTOSideBarDialogView::resizeEvent(event);
	// Queued, so that the toast is placed after this resize has been handled.
	if (toast && toast->isVisible())
		QMetaObject::invokeMethod(this, &VTOBackgroundMusicView::LayoutToast, Qt::QueuedConnection);
}

void VTOBackgroundMusicView::LayoutToast()
{
	// Leaves 10 pixels free on each side: in a dock 489 wide the toast gets 469.
	toast->SetShowWidth(width() - 20);
	toast->move(10, 460);
}

void VTOBackgroundMusicView::OnScreenChanged()
{
	if (vto_get_app_exiting())
		return;
	// A shrink and grow by one pixel lays the dock out again on the new screen.
	const QSize size = this->size();
	resize(size.width() - 1, size.height() - 1);
	resize(size);
}
