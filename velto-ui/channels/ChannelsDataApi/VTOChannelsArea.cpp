/*
 * Keeps a horizontal strip of channel capsules, and a folded variant of it, in step with the
 * channel store. Store signals arrive queued and change two maps keyed by channel UUID, which own
 * the capsules; the layouts only place them by display order. Start-up runs in small steps:
 * startInitialize takes a list of records and holds the store, initializeNextStep builds one
 * channel per turn of the event loop, and endInitialize enables the area. Later changes mostly
 * pass through restartable single-shot timers, so a burst of signals ends in one refresh. The fold
 * flag, the initialised flag and the loading hold decide which frame is shown and which controls
 * respond.
 */
#include "VTOChannelsArea.h"
#include "window-dock-youtube-app.hpp"

#include "ui_ChannelsArea.h"

#include "ChannelCapsule.h"
#include "ChannelFoldCapsule.h"
#include "ChannelStartup.h"
#include "ChannelsAddWin.h"
#include "DefaultPlatformsAddList.h"
#include "VTOAddingFrame.h"
#include "VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace channel_data;

namespace {

constexpr const char *k_module = "VTOChannelsArea";
constexpr const char *k_channels_module = "Channels";
// The intervals ending in Ms that go to the refresh timer or to delayCall are adjusted by
// delayInterval first, so they are requested delays rather than exact ones.
constexpr int k_refreshMs = 200;
constexpr int k_liveStateMs = 200;
constexpr int k_resortMs = 200;
constexpr int k_hideLoadingMs = 300;
constexpr int k_loadingFrameMs = 200;
constexpr int k_platformListStep = 90;
constexpr int k_capsuleStep = 200;
constexpr int k_foldedHeight = 30;
constexpr int k_unfoldedHeight = 60;
constexpr int k_unscrolledMargin = 20;
// How far inside the strip's edge the capsule under it is looked for.
constexpr int k_edgeProbe = 10;

const QString k_channelName = QStringLiteral("channel_name");
const QString k_fixPlatformName = QStringLiteral("fix_platform_name");

template<typename T> T value_of(const QVariantMap &record, const QString &key, const T &defaultValue)
{
	return VTOChannelDataAPI::readValue<T>(record, key, defaultValue);
}

// Both conditions are needed: a record of another type is refused even if its name matches. The
// name is searched, not compared, so "youtube" and "My YouTube" both pass.
bool is_youtube(const QVariantMap &record)
{
	return value_of<int>(record, g_data_type, NoType) == ChannelType &&
	       value_of<QString>(record, k_channelName, {}).contains(QLatin1String("YouTube"), Qt::CaseInsensitive);
}

// The widget leaves its layout at once; it is deleted when the event loop
// next runs, so a handler still working on it keeps a valid object.
template<typename T> void detach_and_delete_later(T *widget)
{
	widget->setParent(nullptr);
	widget->deleteLater();
}

VTOChannelDataAPI *store()
{
	return VTOChannelDataAPI::instance();
}

} // namespace

VTOChannelsArea::VTOChannelsArea(QWidget *parent) : QFrame(parent), ui(new Ui::ChannelsArea)
{
	ui->setupUi(this);
	// Must follow setupUi, because the buttons go into the header layout that the form creates.
	createMyChannelsButtons();
	vto_add_css(this, {QStringLiteral("VTOChannelsArea")});

	ui->AddFrame->layout()->addWidget(new DefaultPlatformsAddList(ui->AddFrame));
	ui->AddFrame->hide();
	ui->FoldDisPlay->hide();

	createFoldButton();
	createScrollButtons();

	ui->MidFrame->setAttribute(Qt::WA_Hover);
	ui->MidFrame->installEventFilter(this);
	ui->MidFrame->setProperty("showRightBorder", QStringLiteral("false"));

	ui->AddFrameInvisible->hide();
	// Queued, so the settings open after the button has finished handling its click.
	connect(
		ui->GotoAddWinButton, &QRadioButton::clicked, this, [] { showChannelsSetting(0); },
		Qt::QueuedConnection);

	// The cover is a child of MidFrame but is in no layout, so its position is set by hand: in
	// showLoading, and in eventFilter when either widget is resized.
	m_loadingFrame = new VTOAddingFrame(ui->MidFrame);
	m_loadingFrame->setObjectName(QStringLiteral("LoadingFrame"));
	m_loadingFrame->setContent(tr("Channels.Loading"));
	m_loadingFrame->setSourceIconPath(g_loadingPixPath);
	m_loadingFrame->hide();
	m_loadingFrame->installEventFilter(this);

	m_refreshTimer = new QTimer(this);
	m_refreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
	m_refreshTimer->setSingleShot(true);
	// The order matters. refreshCapsules decides which capsules are visible, and hidden ones take
	// no room in the layout, so the scroll checks that follow measure the right width. Once
	// initialised, edge 0 leaves the scroll position alone; before that, 1 brings the capsule at
	// the left edge fully into view.
	connect(m_refreshTimer, &QTimer::timeout, this, [this] {
		refreshCapsules();
		switchDisplayFrame();
		updateScrollState(m_initialized ? 0 : 1);
	});

	connectStore();
	connect(this, &VTOChannelsArea::sigNextInitialize, this, &VTOChannelsArea::initializeNextStep,
		Qt::QueuedConnection);
	if (VTOBasic *main = VTOBasic::instance())
		connect(main, &VTOBasic::sigOpenDualOutput, this, &VTOChannelsArea::updateAllChannelsByDualOutput);

	// The area takes no input until endInitialize enables it again.
	setDisabled(true);
}

VTOChannelsArea::~VTOChannelsArea()
{
	// Dropping the last reference runs the deleter, which takes the capsule out of the widget
	// tree. The parent's own child deletion then cannot delete it a second time.
	m_capsules.clear();
	m_foldCapsules.clear();
	m_dualOutputSnapshot.clear();
	m_pendingRecords.clear();
	// Frees only the structure of pointers; the widgets it names are children of this frame and go
	// with it.
	delete ui;
	// The timers are children of this object as well. Deleting one removes it from the parent's
	// child list, so it is not deleted twice.
	for (auto &entry : m_delayTimers)
		delete entry.second;
	m_delayTimers.clear();
}

// ---- Building -------------------------------------------------------------------

void VTOChannelsArea::createMyChannelsButtons()
{
	m_myChannelsIconBtn = new QToolButton();
	m_myChannelsIconBtn->setObjectName(QStringLiteral("MyChannelsIconBtn"));
	m_myChannelsTxtBtn = new QPushButton(tr("Channels.MyChannel"));
	m_myChannelsTxtBtn->setObjectName(QStringLiteral("MyChannelsTxtBtn"));
	m_myChannelsTxtBtn->setProperty("notShowHandCursor", true);
	m_myChannelsTxtBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	// The cast is unchecked and relies on the form giving HeaderFrame a box layout. Adding the
	// buttons to that layout also gives them their parent.
	auto *header = static_cast<QBoxLayout *>(ui->HeaderFrame->layout());
	header->addWidget(m_myChannelsTxtBtn, 25);
	header->addWidget(m_myChannelsIconBtn, 1, Qt::AlignLeft | Qt::AlignHCenter);

	auto *menu = new QMenu(m_myChannelsIconBtn);
	// retranslate finds the menu by this object name and sets its texts by position, so the name
	// and the order of the three actions must match what is used there.
	menu->setObjectName(QStringLiteral("MyChannelsMenu"));
	menu->setWindowFlag(Qt::NoDropShadowWindowHint);
	QAction *settings = menu->addAction(tr("Channels.SettingChannels"), this, [] {
		vto_ui_step(false, k_channels_module, "My Channels Setting [menu] ", "Clicked", __FILE__, __LINE__);
		showChannelsSetting(0);
	});
	menu->addAction(tr("Channels.AddChannels"), this, &VTOChannelsArea::showChannelsAdd);
	menu->addAction(tr("Channels.RefreshChannels"), this, &VTOChannelsArea::refreshChannels);

	connect(
		m_myChannelsIconBtn, &QToolButton::clicked, this,
		[this, menu, settings] {
			if (vto_get_app_exiting())
				return;
			// Evaluated at each opening, since the store may have been filled or emptied since the
			// last one.
			settings->setEnabled(!store()->isEmpty());
			// The menu opens under the middle of the button: for a button 20 wide and 16 high the
			// point is (10, 16), then mapped to the screen. exec runs its own event loop until the
			// menu closes, and the queued connection keeps that loop out of the button's click
			// handling.
			const QPoint at(m_myChannelsIconBtn->width() / 2, m_myChannelsIconBtn->height());
			menu->exec(m_myChannelsIconBtn->mapToGlobal(at));
		},
		Qt::QueuedConnection);
}

void VTOChannelsArea::createFoldButton()
{
	auto *tail = static_cast<QBoxLayout *>(ui->TailFrame->layout());
	m_foldUpButton = new QPushButton(ui->TailFrame);
	m_foldUpButton->setObjectName(QStringLiteral("FoldUpButton"));
	m_foldUpButton->setToolTip(tr("Channels.dashbrod.tooltip"));
	tail->insertWidget(0, m_foldUpButton);
	m_foldDownButton = new QPushButton(ui->TailFrame);
	m_foldDownButton->setObjectName(QStringLiteral("FoldDownButton"));
	tail->insertWidget(1, m_foldDownButton);
	// The area starts unfolded, so only the fold-up button can be used. The two click handlers
	// swap the buttons from then on.
	m_foldDownButton->setEnabled(false);
	m_foldDownButton->hide();
	connect(m_foldUpButton, &QPushButton::clicked, this, &VTOChannelsArea::onFoldUpButtonClick);
	connect(m_foldDownButton, &QPushButton::clicked, this, &VTOChannelsArea::onFoldDownButtonClick);
}

void VTOChannelsArea::createScrollButtons()
{
	auto *mid = static_cast<QBoxLayout *>(ui->MidFrame->layout());
	const auto make = [this](const char *name) {
		auto *button = new QPushButton(ui->MidFrame);
		button->setObjectName(QString::fromLatin1(name));
		// While a button is held down, clicked is emitted again every 500 ms, so each repeat makes
		// one more scrollStep.
		button->setAutoRepeat(true);
		button->setAutoRepeatDelay(500);
		button->setAutoRepeatInterval(500);
		button->hide();
		return button;
	};
	m_leftButton = make("LeftButton");
	m_rightButton = make("RightButton");
	// Left goes before and right after whatever the form put in MidFrame, so the two enclose the
	// strip.
	mid->insertWidget(0, m_leftButton);
	mid->addWidget(m_rightButton);
	connect(
		m_leftButton, &QPushButton::clicked, this, [this] { scrollStep(true); }, Qt::DirectConnection);
	connect(
		m_rightButton, &QPushButton::clicked, this, [this] { scrollStep(false); }, Qt::DirectConnection);

	ui->ChannelScrollArea->verticalScrollBar()->setDisabled(true);
	ui->NormalDisFrameLayout->addStretch(10);
	ui->FoldLayout->addStretch(10);
}

void VTOChannelsArea::connectStore()
{
	VTOChannelDataAPI *api = store();
	using S = VTOChannelDataAPI;
	// A queued handler runs after the emitting call has returned, and the store may have changed
	// by then. That is why the handlers take the UUID and read the record again, and why an empty
	// record has to be accepted.
	const auto queued = Qt::QueuedConnection;
	connect(api, &S::channelAdded, this, &VTOChannelsArea::addChannel, queued);
	connect(
		api, &S::channelRemoved, this,
		[this](const QString &uuid, const QVariantMap &) { removeChannel(uuid); }, queued);
	connect(api, &S::channelModified, this, &VTOChannelsArea::updateChannelUi, queued);
	connect(
		api, &S::addChannelForDashBord, this,
		[this](const QString &uuid) {
			const QVariantMap record = store()->getChannelInfo(uuid);
			if (record.isEmpty())
				return;
			if (value_of<bool>(record, g_displayState, true)) {
				addChannel(uuid);
				return;
			}
			// A channel switched to hidden gives up its dual output setting before its capsules
			// go. Its record is still in the store, so this is not handled as a removal.
			emit store()->sigSetChannelDualOutput(uuid, NoSet);
			removeCapsules(uuid);
		},
		queued);
	connect(
		api, &S::holdOnChannelArea, this,
		[this](bool hold) {
			// The content and size are set only when a hold begins. This hold shows a small cover
			// without text, while addingHold below shows a wider one with text; both share the
			// same cover and the same showLoading state.
			if (hold) {
				m_loadingFrame->setContent(QString());
				m_loadingFrame->resize(48, 48);
			}
			showLoading(hold);
		},
		queued);
	connect(
		api, &S::addingHold, this,
		[this](bool hold) {
			if (hold) {
				m_loadingFrame->setContent(tr("Channels.Adding"));
				m_loadingFrame->resize(200, 48);
			}
			showLoading(hold);
		},
		queued);
	connect(api, &S::sigAllClear, this, &VTOChannelsArea::clearAll, queued);
	// State and type changes share one delayed call, so when both arrive together
	// updateByLiveState runs once.
	connect(
		api, &S::liveStateChanged, this, [this](int) { delayUpdateByLiveState(); }, queued);
	connect(
		api, &S::liveTypeChanged, this, [this] { delayUpdateByLiveState(); }, queued);
	connect(
		api, &S::toDoinitialize, this, [this] { startInitialize(); }, queued);
	connect(
		api, &S::networkInvalidOcurred, this,
		[] {
			if (!vto_get_app_exiting())
				store()->handleNetworkInvalid();
		},
		queued);
}

void VTOChannelsArea::retranslate()
{
	ui->retranslateUi(this);
	// retranslateUi covers only what the form created; the texts of widgets made in code are set
	// again here.
	m_myChannelsTxtBtn->setText(tr("Channels.MyChannel"));
	m_foldUpButton->setToolTip(tr("Channels.dashbrod.tooltip"));
	if (auto *menu = m_myChannelsIconBtn->findChild<QMenu *>(QStringLiteral("MyChannelsMenu"))) {
		const QList<QAction *> actions = menu->actions();
		const char *texts[] = {"Channels.SettingChannels", "Channels.AddChannels", "Channels.RefreshChannels"};
		// The index pairs each action with its key, so the array must keep the order in which the
		// actions were added.
		for (int i = 0; i < actions.size() && i < 3; ++i)
			actions.at(i)->setText(tr(texts[i]));
	}
}

// ---- Overrides ------------------------------------------------------------------

bool VTOChannelsArea::eventFilter(QObject *watched, QEvent *event)
{
	const bool mid = watched == ui->MidFrame;
	if (!mid && watched != m_loadingFrame)
		return false;
	// Centres the cover by halving the spare room: a 600 by 60 frame with a 200 by 48 cover leaves
	// 400 by 12, which puts the cover at (200, 6). A resize of the cover itself also comes here,
	// since its size differs between the kinds of hold.
	if (event->type() == QEvent::Resize) {
		const QSize room = ui->MidFrame->size() - m_loadingFrame->size();
		m_loadingFrame->move(static_cast<int>(std::lround(room.width() * 0.5)),
				     static_cast<int>(std::lround(room.height() * 0.5)));
		// A resize of the cover does not change the room for capsules, so only MidFrame's own
		// resize updates the scroll state, and only once the capsules have been built.
		if (mid && m_initialized)
			updateScrollState(1);
		// Returning true ends the event here; the watched widget's own handler does not receive
		// it. Show events are passed on instead.
		return true;
	}
	if (event->type() == QEvent::Show && m_initialized)
		updateScrollState(1);
	return false;
}

void VTOChannelsArea::wheelEvent(QWheelEvent *event)
{
	// Only the sign and the zero case matter. A common notch of 120 gives 2.4, rounded to 2, and
	// makes one step; a delta of 20 gives 0.4, rounded to 0, and goes to the base class. A larger
	// turn in one event still makes only one step.
	const long steps = std::lround(event->angleDelta().y() / 50.0);
	if (steps == 0) {
		QFrame::wheelEvent(event);
		return;
	}
	// Turning the wheel away from the user goes toward the start.
	scrollStep(steps > 0);
	event->accept();
}

void VTOChannelsArea::showEvent(QShowEvent *event)
{
	QFrame::showEvent(event);
	// With this object as context, the delayed call is dropped if the area is destroyed within the
	// 200 ms.
	QTimer::singleShot(200, this, [this] {
		log_info(false, k_module, __FILE__, __LINE__, "singleShot showEvent");
		ui->scrollAreaWidgetContents->adjustSize();
	});
}

void VTOChannelsArea::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() == QEvent::LanguageChange)
		retranslate();
}

// ---- Initialisation ---------------------------------------------------------------

void VTOChannelsArea::startInitialize()
{
	// Cleared first, so that switchDisplayFrame does not take a strip without capsules for one
	// whose channels are all hidden, and resizes during the build leave the scroll state alone.
	m_initialized = false;
	switchDisplayFrame();
	showLoading(true);
	m_pendingRecords = store()->getSortedChannels();
	// Balanced by one releaseLocker in initializeNextStep, on its exit path or after the last
	// record.
	store()->holdLocker();
	emit sigNextInitialize();
}

// Handles at most one record per call and continues through a queued signal, so painting and input
// get a turn in between. With three records, the first two calls emit the signal again and the
// third builds the last channel and finishes. An empty list finishes on the first call.
void VTOChannelsArea::initializeNextStep()
{
	VTOChannelDataAPI *api = store();
	if (api->isExiting()) {
		api->releaseLocker();
		return;
	}
	if (!m_pendingRecords.isEmpty()) {
		const QVariantMap pending = m_pendingRecords.takeFirst();
		// The pending record serves only for its UUID. The store is asked again because the
		// channel may have changed or gone since the list was taken.
		const QVariantMap record = api->getChannelInfo(value_of<QString>(pending, g_channelUUID, {}));
		if (record.isEmpty()) {
			log_warn(false, k_module, __FILE__, __LINE__, "initialize channel,channelInfo is empty");
		} else if (value_of<bool>(record, g_displayState, true) || is_youtube(record)) {
			// A hidden YouTube channel still needs its capsule: the dock and
			// its saved layout are restored from it.
			createChannelCapsule(record, true);
			createFoldCapsule(record);
		}
	}
	if (!m_pendingRecords.isEmpty()) {
		emit sigNextInitialize();
		return;
	}
	// Must come before endInitialize: its showLoading(false) returns early while a hold is
	// outstanding, and the cover would then stay.
	api->releaseLocker();
	// A start-up that came meanwhile may have ended its refresh while this
	// held the store: it initialises now, on the store's thread.
	QMetaObject::invokeMethod(api, &VTOChannelDataAPI::initializeWhenIdle, Qt::QueuedConnection);
	endInitialize();
}

void VTOChannelsArea::endInitialize()
{
	VTOChannelDataAPI *api = store();
	setEnabled(true);
	emit api->sigChannelAreaInialized();
	// The handler for this signal is connected queued, so it runs after this function has
	// finished.
	if (api->hasNetworkError())
		emit api->networkInvalidOcurred();
	showLoading(false);
	// From here on, resizes, added channels and the refresh timer treat the strip as complete.
	m_initialized = true;
	api->removeUnusedImages();
}

// ---- Capsules -------------------------------------------------------------------

void VTOChannelsArea::createChannelCapsule(const QVariantMap &record, bool restoreDockState)
{
	// Made in the row's frame, where the layout puts it: a move there would
	// restyle its whole tree once more.
	const CapsulePtr capsule(new ChannelCapsule(ui->CapusuleLayout->parentWidget()),
				 detach_and_delete_later<ChannelCapsule>);
	const QString uuid = value_of<QString>(record, g_channelUUID, {});
	// A record without an order gets -1 and therefore goes before the first capsule with an order
	// of 0 or more.
	const int order = value_of<int>(record, g_displayOrder, -1);
	capsule->setChannelID(uuid);
	capsule->setScrollArea(ui->ChannelScrollArea);
	insertCapsule(capsule.data(), order);
	// If the UUID is already present, the map lets go of the older capsule, and its deleter
	// removes the widget once no other reference is left.
	m_capsules.insert(uuid, capsule);

	const bool displayed = value_of<bool>(record, g_displayState, true);
	// A capsule for a hidden channel is built without a refresh and stays invisible.
	if (displayed)
		capsule->updateUi(false);
	capsule->setVisible(displayed);

	// Start-up builds are not logged here, only channels that arrive later through an add command.
	if (m_initialized && store()->getTransactionsCMDType() == channel_transactions_keys::AddChannel) {
		const QString text = QStringLiteral("Channel UI Added, ID:%1, sub ID:%2, order: %3, platform :%4 ")
					     .arg(uuid, value_of<QString>(record, g_subChannelId, {}),
						  QString::number(order), value_of<QString>(record, k_channelName, {}));
		log_flow(false, VTO_LOG_INFO, k_channels_module, "Add Channel", __FILE__, __LINE__, "%s",
			 text.toUtf8().constData());
	}

	VTOBasic *main = VTOBasic::instance();
	if (main && main->browserPanelsAvailable() && is_youtube(record)) {
		// The dock is requested only when it does not exist yet. It is read again afterwards and
		// may still be null, which the checks below allow for.
		if (!main->GetYouTubeAppDock())
			main->RefreshYouTubeAppDock();
		auto *dock = qobject_cast<YouTubeAppDock *>(main->GetYouTubeAppDock());
		if (dock)
			dock->OnYouTubeChannelAdded();
		// Start-up passes true and restores the saved dock layout; a channel added later leaves
		// the layout alone and only refreshes the dock.
		if (restoreDockState)
			main->RestoreDockState();
		else if (dock)
			dock->RefreshForChannels(false);
	}
}

void VTOChannelsArea::createFoldCapsule(const QVariantMap &record)
{
	const FoldCapsulePtr capsule(new ChannelFoldCapsule(ui->FoldCapslesFrameLayout->parentWidget()),
				     detach_and_delete_later<ChannelFoldCapsule>);
	const QString uuid = value_of<QString>(record, g_channelUUID, {});
	capsule->setChannelUUID(uuid);
	insertFoldCapsule(capsule.data(), value_of<int>(record, g_displayOrder, -1));
	m_foldCapsules.insert(uuid, capsule);
	capsule->updateUi();
	// Starts hidden. onFoldUpButtonClick decides which folded capsules are shown, depending on
	// type and selection.
	capsule->hide();
}

// Returns the position of the first capsule whose order is greater. With capsules of order 1, 3, 3
// and 5, a new 3 gets index 3, just before the 5. The orders are read from the store on each call,
// so a renumbering there takes effect without touching the capsules.
int VTOChannelsArea::insertIndexByOrder(QBoxLayout *layout, bool folded, int order) const
{
	VTOChannelDataAPI *api = store();
	for (int i = 0; i < layout->count(); ++i) {
		QWidget *widget = layout->itemAt(i)->widget();
		QString uuid;
		if (folded) {
			// Layout items that are not capsules, such as stretches with no widget, give null here
			// and are skipped, though they still count in the index.
			auto *capsule = qobject_cast<ChannelFoldCapsule *>(widget);
			if (!capsule)
				continue;
			uuid = capsule->channelUUID();
		} else {
			auto *capsule = qobject_cast<ChannelCapsule *>(widget);
			if (!capsule)
				continue;
			uuid = capsule->channelID();
		}
		// Strictly greater: an equal order goes after those already there.
		if (api->getChannelInfoValue<int>(uuid, g_displayOrder, -1) > order)
			return i;
	}
	// No greater order was found, or the layout is empty; insertWidget takes a negative index as
	// the end.
	return -1;
}

void VTOChannelsArea::insertCapsule(ChannelCapsule *capsule, int order)
{
	ui->CapusuleLayout->insertWidget(insertIndexByOrder(ui->CapusuleLayout, false, order), capsule);
}

void VTOChannelsArea::insertFoldCapsule(ChannelFoldCapsule *capsule, int order)
{
	ui->FoldCapslesFrameLayout->insertWidget(insertIndexByOrder(ui->FoldCapslesFrameLayout, true, order), capsule);
}

void VTOChannelsArea::addChannel(const QString &channelUUID)
{
	const QVariantMap record = store()->getChannelInfo(channelUUID);
	// The call is queued, so the channel may already have been removed or hidden again.
	if (record.isEmpty() || !value_of<bool>(record, g_displayState, true))
		return;
	createChannelCapsule(record, false);
	createFoldCapsule(record);
	const CapsulePtr capsule = m_capsules.value(channelUUID);
	if (m_initialized && capsule && capsule->isVisible() && value_of<bool>(record, g_isLeader, true)) {
		// Goes before ensureWidgetVisible because it makes needScroll adjust the content's size,
		// so the new capsule is part of the scrollable width when it is brought into view. Records
		// marked as not being a leader do not move the strip.
		updateScrollState(2);
		ui->ChannelScrollArea->ensureWidgetVisible(capsule.data(), 10, 10);
	}
}

void VTOChannelsArea::removeChannel(const QString &channelUUID)
{
	if (m_capsules.contains(channelUUID)) {
		// The local reference keeps the capsule alive after its map entry is gone, until this
		// block ends.
		const CapsulePtr capsule = m_capsules.value(channelUUID);
		const bool youtube = capsule->isYoutube();
		capsule->hide();
		m_capsules.remove(channelUUID);
		// Delayed and shared with removeCapsules, so removing several channels in a row has the
		// store renumber them once.
		delayCall(&VTOChannelsArea::resortChannels, k_resortMs);
		VTOBasic *main = VTOBasic::instance();
		if (youtube && main && main->browserPanelsAvailable()) {
			if (!main->GetYouTubeAppDock())
				main->RefreshYouTubeAppDock();
			if (auto *dock = qobject_cast<YouTubeAppDock *>(main->GetYouTubeAppDock())) {
				// The dock is told about the removal before it is itself removed below, while the
				// pointer is still valid.
				dock->OnYouTubeChannelRemoved();
				dock->LoadControlPage();
			}
			main->RemoveYouTubeAppDock();
		}
	}
	if (m_foldCapsules.contains(channelUUID)) {
		const FoldCapsulePtr capsule = m_foldCapsules.value(channelUUID);
		capsule->hide();
		m_foldCapsules.remove(channelUUID);
	}
}

// Unlike removeChannel, this leaves the YouTube dock alone: the channel is only hidden and still
// exists in the store. A UUID without capsules gives null pointers and nothing happens.
void VTOChannelsArea::removeCapsules(const QString &uuid)
{
	if (const CapsulePtr capsule = m_capsules.value(uuid)) {
		capsule->hide();
		m_capsules.remove(uuid);
		delayCall(&VTOChannelsArea::resortChannels, k_resortMs);
	}
	if (const FoldCapsulePtr capsule = m_foldCapsules.value(uuid)) {
		capsule->hide();
		m_foldCapsules.remove(uuid);
	}
}

void VTOChannelsArea::resortChannels()
{
	// Called for its side effect: the store numbers the display orders again.
	store()->getSortedChannels();
}

void VTOChannelsArea::updateChannelUi(const QString &channelUUID)
{
	// During a broadcast the whole row follows the selection, once per burst.
	if (store()->isLiving()) {
		delayRefresh();
		return;
	}
	// Hidden channels usually have no capsule, so a missing one is normal here.
	const CapsulePtr capsule = m_capsules.value(channelUUID);
	if (!capsule)
		return;
	if (capsule->isDisplayed()) {
		capsule->show();
		capsule->updateUi(false);
	} else {
		capsule->hide();
	}
}

void VTOChannelsArea::refreshCapsules()
{
	// While folded, the texts are refreshed but visibility is left as onFoldUpButtonClick set it.
	if (m_isFolded) {
		for (const FoldCapsulePtr &capsule : std::as_const(m_foldCapsules))
			capsule->updateUi();
		return;
	}
	const bool living = store()->isLiving();
	// Iterating over a copy keeps the loop valid, and the capsules alive, should a refresh lead to
	// a change in m_capsules. The copy shares its data with the original, so it costs little.
	const QMap<QString, CapsulePtr> capsules = m_capsules;
	for (const CapsulePtr &capsule : capsules) {
		if (!capsule->isDisplayed()) {
			capsule->hide();
			continue;
		}
		// Refreshed before the selection is read: the selection shown is the
		// one of the capsule's last refresh.
		capsule->updateUi(false);
		// Outside a broadcast each displayed channel is shown; during one, only the selected ones
		// are.
		if (!living || capsule->isSelected())
			capsule->show();
		else
			capsule->hide();
	}
}

int VTOChannelsArea::displayedCapsuleCount() const
{
	int count = 0;
	for (const CapsulePtr &capsule : m_capsules)
		if (capsule->isDisplayed())
			++count;
	return count;
}

void VTOChannelsArea::clearAll()
{
	m_foldCapsules.clear();
}

void VTOChannelsArea::clearAllRTMP()
{
	// Drops the capsules whose channel the store no longer knows, whatever its type. erase returns
	// the next iterator, so the loops stay valid while entries are removed.
	VTOChannelDataAPI *api = store();
	for (auto it = m_capsules.begin(); it != m_capsules.end();)
		it = api->isChannelInfoExists(it.key()) ? std::next(it) : m_capsules.erase(it);
	for (auto it = m_foldCapsules.begin(); it != m_foldCapsules.end();)
		it = api->isChannelInfoExists(it.key()) ? std::next(it) : m_foldCapsules.erase(it);
}

// ---- Display frames and scrolling -----------------------------------------------

bool VTOChannelsArea::switchDisplayFrame()
{
	// The frame is shown first: whether the content needs scrolling depends on it.
	const auto scrollButtons = [this] {
		m_leftButton->hide();
		m_rightButton->hide();
		if (needScroll()) {
			m_leftButton->show();
			m_rightButton->show();
		}
	};
	// Shows one of the alternatives: the platform list for an empty store, a notice when channels
	// exist but none is displayed, or else the folded or normal strip. Only the platform list
	// returns true, which scrollStep uses to pick its step width.
	if (store()->isEmpty()) {
		ui->AddFrameInvisible->hide();
		ui->NormalDisFrame->hide();
		ui->FoldDisPlay->hide();
		ui->AddFrame->show();
		scrollButtons();
		return true;
	}
	// Skipped before initialisation ends, because until then a count of zero may only mean that
	// the capsules have not been built.
	if (m_initialized && displayedCapsuleCount() < 1) {
		ui->NormalDisFrame->hide();
		ui->AddFrame->hide();
		ui->FoldDisPlay->hide();
		ui->AddFrameInvisible->show();
		scrollButtons();
		return false;
	}
	ui->AddFrame->hide();
	ui->AddFrameInvisible->hide();
	ui->FoldDisPlay->setVisible(m_isFolded);
	ui->NormalDisFrame->setVisible(!m_isFolded);
	scrollButtons();
	return false;
}

bool VTOChannelsArea::needScroll()
{
	// Not a pure query: the content is resized to its current needs first, as its old width would
	// give a stale answer. An area 500 wide needs scrolling for content of 620, but not for
	// content of exactly 500.
	ui->scrollAreaWidgetContents->adjustSize();
	return ui->ChannelScrollArea->contentsRect().width() < ui->scrollAreaWidgetContents->contentsRect().width();
}

void VTOChannelsArea::setLeftMargin(int margin)
{
	ui->NormalDisFrameLayout->setContentsMargins(margin, 0, 0, 0);
	ui->AddFrame->setContentsMargins(margin, 0, 0, 0);
}

void VTOChannelsArea::updateScrollState(int edge)
{
	// The edge argument is 1 for the left capsule and 2 for the right one; any other value leaves
	// the scroll position as it is. It has no effect when everything fits.
	const bool scroll = needScroll();
	for (QPushButton *button : {m_leftButton, m_rightButton}) {
		button->setEnabled(scroll);
		button->setVisible(scroll);
	}
	if (!scroll) {
		vto_flush_style(ui->MidFrame, "showRightBorder", QStringLiteral("false"));
		setLeftMargin(k_unscrolledMargin);
		return;
	}
	if (edge == 1)
		ensureEdgeCapsuleVisible(true);
	else if (edge == 2)
		ensureEdgeCapsuleVisible(false);
	vto_flush_style(ui->MidFrame, "showRightBorder", QStringLiteral("true"));
	updateScrollButtons();
	// Relies on updateScrollButtons having just run, since both buttons were enabled further up. A
	// disabled left button means the strip is at its start, and only then is the margin dropped.
	if (!m_leftButton->isEnabled())
		setLeftMargin(0);
}

void VTOChannelsArea::updateScrollButtons()
{
	const QScrollBar *bar = ui->ChannelScrollArea->horizontalScrollBar();
	// Each button is disabled at its own end of the range; at value 0 of 0 to 300, only the right
	// one is enabled.
	m_rightButton->setEnabled(bar->value() != bar->maximum());
	m_leftButton->setEnabled(bar->value() != bar->minimum());
}

void VTOChannelsArea::ensureEdgeCapsuleVisible(bool left)
{
	QScrollArea *area = ui->ChannelScrollArea;
	const QRect rect = area->contentsRect();
	// For a rectangle from x 0 to 499, the probe is at x 10 on the left and x 489 on the right.
	const QPoint probe(left ? rect.left() + k_edgeProbe : rect.right() - k_edgeProbe, rect.top() + k_edgeProbe);
	// childAt returns the innermost widget, such as a label inside a capsule, so the loop climbs
	// through the parents until it meets a capsule or the area. If the probe hits a gap, nothing
	// moves.
	for (QWidget *widget = area->childAt(probe); widget && widget != area; widget = widget->parentWidget()) {
		const bool capsule = m_isFolded ? qobject_cast<ChannelFoldCapsule *>(widget) != nullptr
						: qobject_cast<ChannelCapsule *>(widget) != nullptr;
		if (capsule) {
			area->ensureWidgetVisible(widget, 1, 1);
			return;
		}
	}
}

void VTOChannelsArea::scrollStep(bool left)
{
	// A capsule cut off at the edge is brought into view first, and the step is then added to the
	// resulting position.
	ensureEdgeCapsuleVisible(left);
	const int step = switchDisplayFrame() ? k_platformListStep : k_capsuleStep;
	QScrollBar *bar = ui->ChannelScrollArea->horizontalScrollBar();
	// Going left from 150 by 200 gives -50, raised to 0. At the other end, setValue itself limits
	// the value to the bar's maximum.
	bar->setValue(std::max(0, bar->value() + (left ? -step : step)));
	updateScrollButtons();
	vto_ui_step(false, k_module, "Scroll", QByteArray::number(bar->value()).constData(), __FILE__, __LINE__);
}

// ---- Folding --------------------------------------------------------------------

void VTOChannelsArea::setAreaHeight(int height)
{
	if (VTOMainView *frame = VTOApp::getMainView())
		frame->setChannelsAreaHeight(height);
}

void VTOChannelsArea::onFoldUpButtonClick()
{
	// Set before refreshCapsules, which uses it to choose between the folded and the normal
	// capsules.
	m_isFolded = true;
	m_foldUpButton->hide();
	m_foldDownButton->setEnabled(true);
	m_foldDownButton->show();
	ui->HeaderFrame->hide();
	ui->NormalDisFrame->hide();
	ui->AddFrame->hide();
	ui->AddFrameInvisible->hide();
	refreshCapsules();
	ui->FoldDisPlay->show();

	VTOChannelDataAPI *api = store();
	int shown = 0;
	int unsupported = 0;
	int community = 0;
	for (const FoldCapsulePtr &capsule : std::as_const(m_foldCapsules)) {
		const QVariantMap record = api->getChannelInfo(capsule->channelUUID());
		const int type = value_of<int>(record, g_data_type, NoType);
		const bool selected = value_of<int>(record, g_channelUserStatus, NotExist) == Enabled;
		// The custom destinations and the community service report no viewers.
		if (selected && type > DownloadType) {
			++unsupported;
			capsule->hide();
		} else if (selected && value_of<QString>(record, k_channelName, {}) == QLatin1String("GAVO")) {
			++community;
			capsule->hide();
		} else if (selected) {
			capsule->show();
			++shown;
		} else {
			capsule->hide();
		}
	}
	if (shown > 0) {
		ui->FoldCapslesFrame->show();
		ui->ErrorText->hide();
	} else {
		ui->FoldCapslesFrame->hide();
		// With two selected custom destinations and nothing else, shown is 0 and unsupported is 2,
		// so the text says that viewer counts are not supported. With no selection, all three
		// counters are 0 and the text says that nothing is connected.
		ui->ErrorText->setText(unsupported > 0 || community > 0 ? tr("Channels.dashbrod.viewerCount.nosupport")
									: tr("Channels.dashbrod.noconnect"));
		ui->ErrorText->show();
	}
	setAreaHeight(k_foldedHeight);
}

void VTOChannelsArea::onFoldDownButtonClick()
{
	// Cleared first, so that refreshCapsules handles the normal capsules again and
	// switchDisplayFrame shows their frame.
	m_isFolded = false;
	m_foldDownButton->hide();
	m_foldUpButton->setEnabled(true);
	m_foldUpButton->show();
	ui->HeaderFrame->show();
	refreshCapsules();
	switchDisplayFrame();
	setAreaHeight(k_unfoldedHeight);
	// The taller host is laid out only after this turn: paint now and once more then.
	repaint();
	vto_async_call(this, [this] { repaint(); });
}

// ---- Loading cover and live state -----------------------------------------------

void VTOChannelsArea::showLoading(bool hold)
{
	// Stored before anything else because enableForReadyState reads it, both in the direct update
	// below and in the delayed one after a release.
	m_holding = hold;
	// A new hold keeps the cover until its own release, even when an earlier
	// release had the cover about to go.
	if (hold)
		cancelDelayCall(&VTOChannelsArea::hideLoading);
	// The cover is already up, so a second hold must not raise the output count again.
	if (hold && !m_loadingFrame->isHidden())
		return;
	if (hold && !m_loadingShown) {
		m_loadingFrame->move(ui->MidFrame->contentsRect().center() - m_loadingFrame->contentsRect().center());
		m_loadingFrame->startTimer(k_loadingFrameMs);
		m_loadingFrame->show();
		m_loadingFrame->raise();
		// Paired with the -1 in hideLoading. m_loadingShown guards both sides, which keeps the
		// count balanced over repeated holds and releases.
		if (VTOBasic *main = VTOBasic::instance())
			main->changeOutputCount(1);
		log_info(false, k_module, __FILE__, __LINE__, "loding frame show");
		// Called directly rather than delayed, so that in the ready state the controls are
		// disabled as soon as the cover appears.
		updateByLiveState();
		m_loadingShown = true;
		return;
	}
	// isLocked: no hold of the store is outstanding.
	if (!store()->isLocked())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "loding frame delay hide");
	// The controls are updated through a delayed call of their own, and the cover goes after a
	// longer requested delay. A new hold in between cancels only the hiding.
	delayUpdateByLiveState();
	delayCall(&VTOChannelsArea::hideLoading, k_hideLoadingMs);
}

void VTOChannelsArea::hideLoading()
{
	if (!m_loadingShown)
		return;
	m_loadingFrame->hide();
	m_loadingFrame->stopTimer();
	log_info(false, k_module, __FILE__, __LINE__, "loding frame already hidden");
	if (VTOBasic *main = VTOBasic::instance())
		main->changeOutputCount(-1);
	m_loadingShown = false;
}

void VTOChannelsArea::updateByLiveState()
{
	// The strip is locked while a broadcast starts or stops and usable while it runs, but the menu
	// button stays disabled until the ready state returns. States not listed change nothing, so
	// the last setting stays in force.
	switch (store()->currentBroadcastState()) {
	case LiveReady:
		enableForReadyState();
		break;
	case LiveGo:
		m_myChannelsIconBtn->setEnabled(false);
		ui->MidFrame->setEnabled(false);
		break;
	case LiveBroadcasting:
		m_myChannelsIconBtn->setEnabled(false);
		delayRefresh();
		ui->MidFrame->setEnabled(true);
		break;
	case LiveStopGo:
		ui->MidFrame->setEnabled(false);
		break;
	default:
		break;
	}
}

void VTOChannelsArea::enableForReadyState()
{
	// Being ready to go live does not unlock anything during a hold; the update requested on
	// release comes back here with m_holding cleared.
	if (m_holding) {
		m_myChannelsIconBtn->setEnabled(false);
		ui->MidFrame->setEnabled(false);
		ui->TailFrame->setEnabled(false);
		return;
	}
	delayRefresh();
	ui->MidFrame->setEnabled(true);
	m_myChannelsIconBtn->setEnabled(true);
	ui->TailFrame->setEnabled(true);
}

void VTOChannelsArea::delayRefresh()
{
	// Starting a running timer restarts it. With an interval of 200 ms, calls at 0, 50 and 120 ms
	// lead to one refresh at about 320 ms.
	m_refreshTimer->start(delayInterval(k_refreshMs));
}

void VTOChannelsArea::delayUpdateByLiveState()
{
	delayCall(&VTOChannelsArea::updateByLiveState, k_liveStateMs);
}

void VTOChannelsArea::delayCall(Method method, int ms)
{
	// Each method has one timer, which is restarted if it is already running. Member function
	// pointers can be compared for equality but have no order, so the pairs are searched one by
	// one.
	for (const auto &entry : m_delayTimers) {
		if (entry.first == method) {
			entry.second->start(delayInterval(ms));
			return;
		}
	}
	auto *timer = new QTimer(this);
	timer->setSingleShot(true);
	// Connected once, when the timer is created. The timer is then kept for later calls;
	// connecting again on each call would run the method several times per timeout.
	connect(timer, &QTimer::timeout, this, method);
	m_delayTimers.emplace_back(method, timer);
	timer->start(delayInterval(ms));
}

void VTOChannelsArea::cancelDelayCall(Method method)
{
	// A stopped timer stays in the list for reuse. A method that was never delayed has no entry,
	// and nothing happens.
	for (const auto &entry : m_delayTimers)
		if (entry.first == method)
			entry.second->stop();
}

// ---- Dual output and the menu's commands ----------------------------------------

void VTOChannelsArea::updateAllChannelsByDualOutput(bool bOpen)
{
	VTOChannelDataAPI *api = store();
	if (!bOpen) {
		// Closing dual output records the state of the channels, which the next opening compares
		// with the current one.
		m_dualOutputSnapshot = api->getAllChannelInfo();
	} else {
		// Old assignments are reset only if the user's selection changed while dual output was
		// closed. Before the first closing the snapshot is empty, so nothing counts as changed.
		if (isUserStatusChanged())
			api->resetAllDualOutputs();
		api->assignDualOutputs();
	}
	const QMap<QString, CapsulePtr> capsules = m_capsules;
	for (const CapsulePtr &capsule : capsules)
		capsule->updateUi(true);
}

bool VTOChannelsArea::isUserStatusChanged() const
{
	VTOChannelDataAPI *api = store();
	// Looks only at channels in the snapshot: one that has gone or has another status counts as a
	// change, while one added since does not.
	for (auto it = m_dualOutputSnapshot.cbegin(); it != m_dualOutputSnapshot.cend(); ++it) {
		if (!api->isChannelInfoExists(it.key()))
			return true;
		if (api->getChannelUserStatus(it.key()) != value_of<int>(it.value(), g_channelUserStatus, NotExist))
			return true;
	}
	return false;
}

void VTOChannelsArea::refreshChannels()
{
	vto_ui_step(false, k_channels_module, "Refresh [menu] ", "Clicked", __FILE__, __LINE__);
	VTOChannelDataAPI *api = store();
	const QMap<QString, QVariantMap> all = api->getAllChannelInfo();
	// A single matching channel is enough to ask for confirmation, since the refresh would discard
	// its live information. Without one, the refresh starts right away.
	const bool losesLiveInfo = std::any_of(all.cbegin(), all.cend(), [](const QVariantMap &record) {
		return value_of<int>(record, g_data_type, NoType) == ChannelType &&
		       g_platformsToClearData.contains(value_of<QString>(record, k_fixPlatformName, {}),
						       Qt::CaseInsensitive);
	});
	if (losesLiveInfo) {
		const auto answer = VTOAlertView::question(
			this, tr("Alert.Title"), tr("RefreshChannel.DeleteLiveInfo.Alert.Message"),
			{{QDialogButtonBox::Yes, tr("RefreshChannel.DeleteLiveInfo.Alert.Refresh")},
			 {QDialogButtonBox::Cancel, tr("Cancel")}},
			QDialogButtonBox::Cancel);
		// Anything but Yes leaves the channels untouched.
		if (answer != QDialogButtonBox::Yes)
			return;
	}
	// Set before the signal, so that directly connected receivers already see that the user asked
	// for the refresh.
	api->m_refreshByUser = true;
	emit api->sigRefreshAllChannels();
}

void VTOChannelsArea::showChannelsAdd()
{
	vto_ui_step(false, k_channels_module, "add channels [Menu]", "Clicked", __FILE__, __LINE__);
	auto *window = new ChannelsAddWin(this);
	// show returns at once and no pointer is kept, so the window deletes itself when closed.
	window->setAttribute(Qt::WA_DeleteOnClose);
	window->show();
}
