/*
 * Lets the user choose a camera, shows it live and, after a 3 s countdown, saves a screenshot
 * whose path getSnapshot() returns. The device list comes from VTOGetPropertiesThread; its answer
 * starts switchCamera(), which shares or creates a source and waits in a nested event loop until
 * VTOFrameCheck sees a picture. The dialog can be destroyed inside that loop, so code after it
 * checks a QPointer first. Engine callbacks hold the dialog as a raw pointer: signals are passed
 * on as queued calls, and drawPreview shares the source under m_sourceMutex. What switchCamera()
 * takes, releaseCamera() gives back.
 */
#include "VTOTakeCameraSnapshot.h"

#include "common/VTOClock.h"
#include "common/VTOLoadingEvent.h"
#include "log/log-wrappers.hpp"
#include "main/VTOGetPropertiesThread.h"
#include "qt-display.hpp"
#include "screenshot-obj.hpp"
#include "velto-login/VTOLoginCommon.h"

#include <host-api/settings.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <graphics/graphics.h>
#include <obs.hpp>

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QTimerEvent>
#include <QUuid>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr const char *k_snapshotModule = "VTOTakeCameraSnapshot";
// Request ids of the device listings: an address can come back with the next
// dialog on the same stack, an answer left for a closed one must not be taken
// for the next one's.
quint64 g_snapshotRequestCount = 0;
constexpr const char *k_snapshotMaskModule = "VTOTakeCameraSnapshotTakeTimerMask";
// The frame check's tick and the count it ends at (six ticks: 3 s).
constexpr int k_snapshotCheckTickMs = 500;
// Ticks count from 0, so number 5 is the sixth: 6 x 500 ms = 3 s.
constexpr int k_snapshotFinalTick = 5;

// A function-local static is built on first use, and the reference lets setAnswerForTesting()
// replace what getSnapshot() reads.
VTOTakeCameraSnapshot::SnapshotAnswer &snapshot_answer()
{
	static VTOTakeCameraSnapshot::SnapshotAnswer answer;
	return answer;
}

// Both dimensions must be non-zero; a null source counts as having no picture.
bool snapshot_has_picture(obs_source_t *source)
{
	return source && obs_source_get_base_width(source) && obs_source_get_base_height(source);
}

} // namespace

// ---- VTOFrameCheck ----

VTOFrameCheck::VTOFrameCheck(obs_source_t *source, QObject *parent) : QObject(parent), m_source(source)
{
	m_timerId = startTimer(vto::clock::interval(k_snapshotCheckTickMs), Qt::CoarseTimer);
}

VTOFrameCheck::~VTOFrameCheck()
{
	// startTimer() returns 0 when it could not start a timer, and then there is nothing to kill.
	if (m_timerId)
		killTimer(m_timerId);
}

void VTOFrameCheck::timerEvent(QTimerEvent *event)
{
	if (event->timerId() != m_timerId) {
		QObject::timerEvent(event);
		return;
	}
	// Checks at 0.5 s, 1 s, 2 s and, for the last time, 3 s.
	const int tick = m_ticks++;
	// Counting from 0, ticks 0, 1, 3 and 5 fall at 0.5, 1, 2 and 3 s; ticks 2 and 4 pass without a
	// check.
	if (tick == 0 || tick == 1 || tick == 3)
		check(false);
	else if (tick == k_snapshotFinalTick)
		check(true);
}

// A check without a picture stays silent unless it is the last one, so a listener hears true as
// soon as a picture is there and false only at 3 s. The timer runs on after a good check, so
// finished can come again while the object lives; switchCamera() destroys it after the first.
void VTOFrameCheck::check(bool final)
{
	m_valid = snapshot_has_picture(m_source);
	if (m_valid || final)
		emit finished(m_valid);
}

// ---- VTOTakeCameraSnapshotTakeTimerMask ----

VTOTakeCameraSnapshotTakeTimerMask::VTOTakeCameraSnapshotTakeTimerMask(QWidget *parent)
	: QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_label(new QLabel(this))
{
	setObjectName(QStringLiteral("VTOTakeCameraSnapshotTakeTimerMask"));
	setAttribute(Qt::WA_TranslucentBackground);
	m_label->setObjectName(QStringLiteral("maskLabel"));
	m_label->setAlignment(Qt::AlignCenter);
}

// Counts down by calling itself: start(3) shows 3, then 2, then 1 for a second each, and timeout
// comes 3 s after the first call.
void VTOTakeCameraSnapshotTakeTimerMask::start(int count)
{
	m_count = count;
	// Each start() and stop() raises the generation, so a single shot still pending from before
	// finds a different number and does nothing. Without it a quick restart would leave two
	// countdowns running at once.
	const int generation = ++m_generation;
	m_label->setText(QString::number(count));
	show();
	emit countChanged(count);
	QTimer::singleShot(vto::clock::interval(1000), this, [this, generation] {
		log_info(false, k_snapshotMaskModule, __FILE__, __LINE__,
			 "single shot timer triggered for VTOTakeCameraSnapshotTakeTimerMask start");
		if (generation != m_generation || m_count < 0)
			return;
		// The mask stays visible after timeout; stop() is what hides it, called from done() or
		// when the screenshot saved nothing.
		if (m_count > 1)
			start(m_count - 1);
		else
			emit timeout();
	});
}

void VTOTakeCameraSnapshotTakeTimerMask::stop()
{
	// The negative count marks the mask as stopped, and the new generation disarms the shot that
	// may still be pending.
	m_count = -1;
	++m_generation;
	hide();
}

QString VTOTakeCameraSnapshotTakeTimerMask::text() const
{
	return m_label->text();
}

void VTOTakeCameraSnapshotTakeTimerMask::resizeEvent(QResizeEvent *event)
{
	QDialog::resizeEvent(event);
	// The label has no layout, so it is stretched over the whole mask by hand at each resize.
	m_label->setGeometry(rect());
}

// ---- VTOTakeCameraSnapshot ----

VTOTakeCameraSnapshot::VTOTakeCameraSnapshot(QString &cameraId, QWidget *parent)
	: VTODialogView(parent), m_cameraId(cameraId), m_sourceType(vto::settings::cameraSourceType()),
	  m_deviceProperty(vto::settings::cameraDeviceProperty())
{
	vto_add_css(this, {QStringLiteral("VTOLoadingBtn"), QStringLiteral("VTOTakeCameraSnapshot")});
	setResizeEnabled(false);

	m_timerMask = new VTOTakeCameraSnapshotTakeTimerMask(this);
	connect(m_timerMask, &VTOTakeCameraSnapshotTakeTimerMask::timeout, this, &VTOTakeCameraSnapshot::onTimerEnd);
	m_timerMask->hide();

	// connectSlotsByName() finds children by object name, so setupForm() must have created and
	// named them before. Renaming cameraList, cameraSettingButton, okButton or cancelButton there
	// would cut off the matching on_..._ slot.
	setupForm();
	QMetaObject::connectSlotsByName(this);
	initSize(510, 521);

	// Only created here; switchCamera() starts it after a camera has delivered a picture, and
	// releaseCamera() stops it.
	m_sizePoll = new QTimer(this);
	m_sizePoll->setInterval(vto::clock::interval(k_snapshotCheckTickMs));
	connect(m_sizePoll, &QTimer::timeout, this, &VTOTakeCameraSnapshot::pollBaseSize);

	// Connected before show(), so that a display created by showing the widget is not missed. The
	// draw callback can only be added once the display exists.
	connect(m_preview, &OBSQTDisplay::DisplayCreated, this, [this](OBSQTDisplay *display) {
		obs_display_add_draw_callback(display->GetDisplay(), &VTOTakeCameraSnapshot::drawPreview, this);
	});
	m_preview->show();

	showUninit(tr("TakeCameraSnapshot.NoDevice"));
	// The slot for index changes is already connected when this first item becomes current; the
	// item's empty id is what makes the slot ignore it.
	m_cameraList->addItem(tr("TakeCameraSnapshot.NoDevice"), QString());
	m_cameraList->setEnabled(false);
	m_cameraSettingButton->setEnabled(false);
	m_okButton->setEnabled(false);

	// Queued, so the listing starts only when control is back in an event loop, after the
	// constructor has returned.
	QMetaObject::invokeMethod(this, &VTOTakeCameraSnapshot::enumDevices, Qt::QueuedConnection);
}

VTOTakeCameraSnapshot::~VTOTakeCameraSnapshot()
{
	// The id is non-zero only while an answer is outstanding; enumDevices() resets it to 0 as soon
	// as the answer is taken.
	if (m_devicesRequestId) {
		// Closed before the device list came: its answer still comes, and is
		// nobody else's to destroy.
		VTOGetPropertiesThread *thread = VTOGetPropertiesThread::instance();
		// Being a child of the thread object, the catcher outlives the dialog. The lambda captures
		// the id by value because the dialog's members are gone when it runs, and it compares the
		// id because answers to other requests arrive through the same signal.
		auto *catcher = new QObject(thread);
		const quint64 id = m_devicesRequestId;
		connect(
			thread, &VTOGetPropertiesThread::OnProperties, catcher,
			[catcher, id](const PropertiesParam_t &param) {
				if (param.requestId != id)
					return;
				obs_properties_destroy(param.properties);
				catcher->deleteLater();
			},
			Qt::QueuedConnection);
	}
	removeLoading();
	// The draw callback goes first, so that no further draw reaches a dialog whose source is being
	// released.
	if (m_preview && m_preview->GetDisplay())
		obs_display_remove_draw_callback(m_preview->GetDisplay(), &VTOTakeCameraSnapshot::drawPreview, this);
	releaseCamera();
	// A screenshot still in progress goes with the dialog; if there is none, deleting null does
	// nothing.
	delete m_screenshot.data();
}

// Builds the widgets and their layout. The object names set here are also what
// connectSlotsByName() goes by.
void VTOTakeCameraSnapshot::setupForm()
{
	QWidget *form = content();
	form->setObjectName(QStringLiteral("VTOTakeCameraSnapshot"));
	setWindowTitle(tr("TakeCameraSnapshot.Title"));

	auto *layout = new QVBoxLayout(form);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);

	auto *descriptionRow = new QHBoxLayout();
	descriptionRow->setContentsMargins(0, 30, 0, 0);
	m_descriptionLabel = new QLabel(tr("TakeCameraSnapshot.Description"), form);
	m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
	m_descriptionLabel->setAlignment(Qt::AlignCenter);
	m_descriptionLabel->setWordWrap(true);
	descriptionRow->addWidget(m_descriptionLabel);
	layout->addLayout(descriptionRow);

	auto *previewRow = new QHBoxLayout();
	previewRow->setContentsMargins(30, 20, 30, 10);
	m_preview = new OBSQTDisplay(form);
	m_preview->setObjectName(QStringLiteral("preview"));
	m_preview->setMinimumSize(20, 150);
	m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	// The filter lets eventFilter() keep the overlays on top of the preview, as they belong to no
	// layout.
	m_preview->installEventFilter(this);
	previewRow->addWidget(m_preview);
	// Stretch 1 gives the preview the height left over by the other rows.
	layout->addLayout(previewRow, 1);

	auto *listRow = new QHBoxLayout();
	listRow->setSpacing(10);
	// The default margins are read so that the top one can be kept while the other three are set.
	const QMargins defaults = listRow->contentsMargins();
	listRow->setContentsMargins(30, defaults.top(), 30, 30);
	m_cameraList = new VTOComboBox(form);
	m_cameraList->setObjectName(QStringLiteral("cameraList"));
	listRow->addWidget(m_cameraList, 1);
	m_cameraSettingButton = new QPushButton(form);
	m_cameraSettingButton->setObjectName(QStringLiteral("cameraSettingButton"));
	auto *settingLayout = new QHBoxLayout(m_cameraSettingButton);
	settingLayout->setContentsMargins(0, 0, 0, 0);
	auto *settingIcon = new QLabel(m_cameraSettingButton);
	settingIcon->setObjectName(QStringLiteral("cameraSettingButtonIcon"));
	settingLayout->addWidget(settingIcon, 0, Qt::AlignCenter);
	listRow->addWidget(m_cameraSettingButton);
	layout->addLayout(listRow);

	auto *line = new QWidget(form);
	line->setObjectName(QStringLiteral("lineWidget"));
	line->setAttribute(Qt::WA_StyledBackground);
	layout->addWidget(line);

	auto *buttonRow = new QHBoxLayout();
	buttonRow->setSpacing(10);
	const QMargins buttonDefaults = buttonRow->contentsMargins();
	buttonRow->setContentsMargins(buttonDefaults.left(), 19, buttonDefaults.right(), 19);
	buttonRow->addStretch();
	m_okButton = new QPushButton(tr("TakeCameraSnapshot.Title"), form);
	m_okButton->setObjectName(QStringLiteral("okButton"));
	buttonRow->addWidget(m_okButton);
	m_cancelButton = new QPushButton(tr("Cancel"), form);
	m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
	buttonRow->addWidget(m_cancelButton);
	buttonRow->addStretch();
	layout->addLayout(buttonRow);

	// A sibling of the preview and in no layout: placeOverlays() and eventFilter() give it the
	// preview's geometry.
	m_uninitMask = new QFrame(form);
	m_uninitMask->setObjectName(QStringLiteral("cameraUninitMask"));
	auto *maskLayout = new QVBoxLayout(m_uninitMask);
	maskLayout->setContentsMargins(0, 0, 0, 0);
	maskLayout->setSpacing(15);
	maskLayout->addStretch();
	auto *maskIcon = new QLabel(m_uninitMask);
	maskIcon->setObjectName(QStringLiteral("cameraUninitMaskIcon"));
	maskLayout->addWidget(maskIcon, 0, Qt::AlignHCenter);
	m_uninitText = new QLabel(tr("TakeCameraSnapshot.Wait"), m_uninitMask);
	m_uninitText->setObjectName(QStringLiteral("cameraUninitMaskText"));
	m_uninitText->setAlignment(Qt::AlignCenter);
	m_uninitText->setWordWrap(true);
	maskLayout->addWidget(m_uninitText);
	maskLayout->addStretch();
}

// While a function is installed, getSnapshot() returns its answer and shows no dialog; an empty
// one brings the dialog back.
void VTOTakeCameraSnapshot::setAnswerForTesting(SnapshotAnswer answer)
{
	snapshot_answer() = std::move(answer);
}

QString VTOTakeCameraSnapshot::getSnapshot()
{
	// The reference converts to bool, so the branch is taken only when a function has been
	// installed.
	if (const SnapshotAnswer &answer = snapshot_answer())
		return answer(m_cameraId);
	// Read before exec(): a camera that fails while the dialog is open does not spoil the result,
	// since the user can switch to another one and still take the picture.
	const bool failedBefore = m_deviceFailed;
	if (exec() == QDialog::Accepted && !failedBefore)
		return m_snapshotPath;
	return {};
}

// QDialog's accept() and reject() both end up here, so a countdown is stopped whichever way the
// dialog closes and cannot fire a screenshot afterwards.
void VTOTakeCameraSnapshot::done(int result)
{
	m_timerMask->stop();
	VTODialogView::done(result);
}

QString VTOTakeCameraSnapshot::uninitText() const
{
	return m_uninitText->text();
}

bool VTOTakeCameraSnapshot::isUninitMaskVisible() const
{
	return m_uninitMask->isVisible();
}

// The mask is placed before it is shown and then raised, as it has to lie above its sibling, the
// preview.
void VTOTakeCameraSnapshot::showUninit(const QString &text)
{
	m_uninitText->setText(text);
	placeOverlays();
	m_uninitMask->show();
	m_uninitMask->raise();
}

void VTOTakeCameraSnapshot::placeOverlays()
{
	// Preview, mask and loading background share one parent, so the preview's geometry applies to
	// them without mapping.
	m_uninitMask->setGeometry(m_preview->geometry());
	if (m_loadingBG)
		m_loadingBG->setGeometry(m_preview->geometry());
}

// ---- Device list ----

void VTOTakeCameraSnapshot::enumDevices()
{
	m_loadingBG = new QWidget(content());
	m_loadingBG->setObjectName(QStringLiteral("loadingBG"));
	m_loadingBG->setAttribute(Qt::WA_StyledBackground);
	m_loadingBG->setGeometry(m_preview->geometry());
	m_loadingEvent = new VTOLoadingEvent(this);
	QPushButton *button = fill_loading_overlay(m_loadingBG, tr("main.camera.loading.devicelist"));
	button->setAutoDefault(false);
	button->setFocusPolicy(Qt::NoFocus);
	m_loadingBG->show();
	m_loadingBG->raise();
	m_loadingEvent->startLoadingTimer(button, vto::clock::interval(100));

	// Polls for a timeout every 2 s until the answer comes or a timeout is found, whichever is
	// first.
	auto *timer = new QTimer(this);
	timer->setInterval(vto::clock::interval(2000));
	connect(timer, &QTimer::timeout, this, &VTOTakeCameraSnapshot::CheckEnumTimeout);
	m_enumTimer = timer;

	VTOGetPropertiesThread *thread = VTOGetPropertiesThread::instance();
	// Counting up before use makes the first id 1, which leaves 0 free to mean that no request is
	// outstanding.
	m_devicesRequestId = ++g_snapshotRequestCount;
	// Connected before the request is sent, so that a quick answer is not missed.
	connect(
		thread, &VTOGetPropertiesThread::OnProperties, this,
		[this](const PropertiesParam_t &param) {
			if (param.requestId != m_devicesRequestId)
				return;
			// Reset before fillList(), which can run a nested event loop in which the dialog is
			// destroyed. The destructor would otherwise set up a catcher for an answer that has
			// already been taken.
			m_devicesRequestId = 0;
			if (m_enumTimer) {
				m_enumTimer->stop();
				m_enumTimer->deleteLater();
			}
			// Must stay the last step, since the dialog may be gone when it returns. fillList()
			// also takes over the properties and destroys them.
			fillList(param.properties);
		},
		Qt::QueuedConnection);
	thread->requestProperties(m_sourceType, m_devicesRequestId);
	timer->start();
}

// Ends the polling once a source type is reported, but leaves m_devicesRequestId as it is, so an
// answer that comes late still fills the list.
void VTOTakeCameraSnapshot::CheckEnumTimeout()
{
	const QString type = VTOGetPropertiesThread::instance()->timedOutSourceType();
	if (type.isEmpty())
		return;
	if (m_enumTimer) {
		m_enumTimer->stop();
		m_enumTimer->deleteLater();
	}
	// The alert text is limited to 512 bytes of UTF-8. The type is captured by value, and the
	// queued call lets this timer slot return before the alert is shown.
	QMetaObject::invokeMethod(
		this, [type] { showEnumDeviceTimeoutAlert(QString::fromUtf8(type.toUtf8().left(512))); },
		Qt::QueuedConnection);
}

// Can be called repeatedly, as fillList() and the destructor both do: the pointers are reset after
// deletion. The loading timer is stopped before the background goes, because it works on the
// button inside it.
void VTOTakeCameraSnapshot::removeLoading()
{
	if (m_loadingEvent) {
		m_loadingEvent->stopLoadingTimer();
		delete m_loadingEvent;
		m_loadingEvent = nullptr;
	}
	if (m_loadingBG) {
		m_loadingBG->hide();
		delete m_loadingBG;
		m_loadingBG = nullptr;
	}
}

// Takes ownership of props, which may be null. Chooses the remembered camera if it is listed,
// otherwise the first one, and switches to it.
void VTOTakeCameraSnapshot::fillList(obs_properties_t *props)
{
	removeLoading();
	// A type the engine lacks answers no properties: no device either.
	QList<std::pair<QString, QString>> devices;
	const QByteArray listName = m_deviceProperty.toUtf8();
	// With null props, or without the expected property, list stays null and the loop body does
	// not run, which leads to the same result as an empty list.
	obs_property_t *list = props ? obs_properties_get(props, listName.constData()) : nullptr;
	for (size_t i = 0; list && i < obs_property_list_item_count(list); ++i) {
		const QString name = QString::fromUtf8(obs_property_list_item_name(list, i));
		// Entries without a name are dropped. The strings are copied into QStrings, so they
		// outlive the properties destroyed below.
		if (!name.isEmpty())
			devices.append({name, QString::fromUtf8(obs_property_list_item_string(list, i))});
	}
	// v4l2 has no device configuration window of its own.
	m_cameraSettingButton->setVisible(props && obs_properties_get(props, "video_config"));
	obs_properties_destroy(props);

	if (devices.isEmpty()) {
		log_info(false, k_snapshotModule, __FILE__, __LINE__, "no camera device listed");
		showUninit(tr("TakeCameraSnapshot.NoDevice"));
		return;
	}

	// Clearing, adding and selecting items would each report an index change and start a switch of
	// their own; the one wanted switch is made explicitly below.
	const bool blocked = m_cameraList->blockSignals(true);
	m_cameraList->clear();
	// With ids a, b, c and a remembered b, current becomes 1; a remembered id that is not listed
	// leaves it at 0.
	int current = 0;
	for (int i = 0; i < devices.size(); ++i) {
		m_cameraList->addItem(devices[i].first, devices[i].second);
		if (!m_cameraId.isEmpty() && devices[i].second == m_cameraId)
			current = i;
	}
	m_cameraList->setCurrentIndex(current);
	// switchCamera() runs an event loop in which the dialog can be destroyed, so no member may be
	// touched before this pointer has been checked.
	const QPointer<VTOTakeCameraSnapshot> self(this);
	switchCamera(devices[current].second);
	if (!self)
		return;
	m_cameraList->setEnabled(true);
	m_cameraSettingButton->setEnabled(true);
	m_cameraList->blockSignals(blocked);
}

// Reads the ids directly on the calling thread, unlike enumDevices(). ok tells a list that could
// not be read from one that is empty.
QStringList VTOTakeCameraSnapshot::readDeviceIds(bool *ok) const
{
	QStringList ids;
	const QByteArray type = m_sourceType.toUtf8();
	obs_properties_t *props = obs_get_source_properties(type.constData());
	const QByteArray listName = m_deviceProperty.toUtf8();
	obs_property_t *list = props ? obs_properties_get(props, listName.constData()) : nullptr;
	*ok = list != nullptr;
	for (size_t i = 0; list && i < obs_property_list_item_count(list); ++i)
		ids << QString::fromUtf8(obs_property_list_item_string(list, i));
	obs_properties_destroy(props);
	return ids;
}

// Greys out the current camera's entry when it has vanished from the list, or when the list cannot
// be read. The entry stays in the combo box, and the source is left running.
void VTOTakeCameraSnapshot::refreshDeviceAvailable()
{
	bool ok = false;
	const QStringList ids = readDeviceIds(&ok);
	if (ok && ids.contains(m_cameraId))
		return;
	const int index = m_cameraList->findData(m_cameraId);
	// The cast gives null for another kind of model; the entry then just keeps its flags.
	auto *model = qobject_cast<QStandardItemModel *>(m_cameraList->model());
	if (index >= 0 && model && model->item(index))
		model->item(index)->setFlags(Qt::NoItemFlags);
	log_info(false, k_snapshotModule, __FILE__, __LINE__, "the selected camera is no longer listed");
}

// ---- Switching the camera ----

void VTOTakeCameraSnapshot::releaseCamera()
{
	m_sizePoll->stop();
	obs_source_t *old = nullptr;
	{
		// Taking the pointer out under the lock means drawPreview either finishes with the old
		// source first or finds none. The engine calls below run without the lock, so the preview
		// does not wait for them.
		std::lock_guard lock(m_sourceMutex);
		m_ready = false;
		old = std::exchange(m_source, nullptr);
	}
	if (!old)
		return;
	signal_handler_t *handler = obs_source_get_signal_handler(old);
	// Both signals and the showing count are taken together in switchCamera() and share this flag.
	// A source that never delivered a picture has none of them and must not have its showing count
	// lowered.
	if (m_signalsConnected) {
		signal_handler_disconnect(handler, "capture_state", &VTOTakeCameraSnapshot::captureStateSignal, this);
		signal_handler_disconnect(handler, "source_image_status", &VTOTakeCameraSnapshot::imageStatusSignal,
					  this);
		obs_source_dec_showing(old);
		m_signalsConnected = false;
	}
	if (m_updatePropertiesConnected) {
		signal_handler_disconnect(handler, "update_properties", &VTOTakeCameraSnapshot::updateProperties, this);
		m_updatePropertiesConnected = false;
	}
	// The reference goes last, because the signal handler used above belongs to the source.
	obs_source_release(old);
}

void VTOTakeCameraSnapshot::switchCamera(const QString &id)
{
	// The nested event loop below can deliver another change of camera; it is ignored while a
	// switch is under way.
	if (m_switching)
		return;
	m_switching = true;
	m_deviceFailed = false;
	m_cameraList->setEnabled(false);
	m_cameraId = id;
	showUninit(tr("TakeCameraSnapshot.Wait"));
	m_okButton->setEnabled(false);
	// The old camera is let go before the new one is looked for, so the dialog holds at most one
	// source.
	releaseCamera();

	// A camera a scene shows already is shared, not opened twice.
	struct Find {
		// The enumeration callback is a plain C function pointer and cannot capture, so its inputs
		// and its result travel in this struct. The byte arrays keep the UTF-8 strings alive
		// meanwhile.
		QByteArray type;
		QByteArray property;
		QByteArray id;
		obs_source_t *found = nullptr;
	} find{m_sourceType.toUtf8(), m_deviceProperty.toUtf8(), id.toUtf8()};
	obs_enum_sources(
		[](void *param, obs_source_t *source) {
			auto *f = static_cast<Find *>(param);
			// The unversioned id is compared, so a source matches whatever version of its type it
			// was created with. Returning true goes on with the enumeration, false ends it.
			if (qstrcmp(obs_source_get_unversioned_id(source), f->type.constData()) != 0)
				return true;
			obs_data_t *settings = obs_source_get_settings(source);
			// dshow's "active" switch; v4l2 has none and is always on.
			const bool active =
				!obs_data_has_user_value(settings, "active") || obs_data_get_bool(settings, "active");
			const bool same =
				qstrcmp(obs_data_get_string(settings, f->property.constData()), f->id.constData()) == 0;
			obs_data_release(settings);
			if (active && same) {
				// A reference cannot be had for a source that is just being destroyed; the result
				// is then null and the search goes on.
				f->found = obs_source_get_ref(source);
				return !f->found;
			}
			return true;
		},
		&find);
	// From here on a shared and a newly created source are treated alike: each comes with one
	// reference, which releaseCamera() gives back.
	obs_source_t *source = find.found;
	if (!source) {
		// The UUID makes the name unique. A private source does not turn up in obs_enum_sources,
		// so this dialog's own camera is not found by the search above.
		const QByteArray name = QStringLiteral("take-camera-snapshot-%1")
						.arg(QUuid::createUuid().toString(QUuid::WithBraces))
						.toUtf8();
		obs_data_t *settings = obs_data_create();
		obs_data_set_string(settings, find.property.constData(), find.id.constData());
		source = obs_source_create_private(find.type.constData(), name.constData(), settings);
		obs_data_release(settings);
	}
	if (!source) {
		log_warn(false, k_snapshotModule, __FILE__, __LINE__, "the camera source could not be created");
		m_cameraList->setEnabled(true);
		m_deviceFailed = true;
		// Cleared before switchFinished is emitted, so that a receiver can start the next switch
		// right away.
		m_switching = false;
		showUninit(tr("TakeCameraSnapshot.DeviceError"));
		emit switchFinished();
		return;
	}

	signal_handler_t *handler = obs_source_get_signal_handler(source);
	signal_handler_connect(handler, "update_properties", &VTOTakeCameraSnapshot::updateProperties, this);
	m_updatePropertiesConnected = true;
	{
		// Source and flag change under one lock, so drawPreview does not see one without the
		// other.
		std::lock_guard lock(m_sourceMutex);
		m_source = source;
		m_ready = true;
	}

	const QPointer<VTOTakeCameraSnapshot> self(this);
	bool valid = false;
	{
		// Held while the check reads it, even if this dialog goes first.
		OBSSourceAutoRelease held = obs_source_get_ref(source);
		// Waits here for up to 3 s while the event loop keeps the window alive. The lambda may
		// capture locals by reference because both check and loop end with this block.
		VTOFrameCheck check(source);
		QEventLoop loop;
		connect(&check, &VTOFrameCheck::finished, &loop, [&](bool ok) {
			valid = ok;
			loop.quit();
		});
		loop.exec();
	}
	// If the dialog still exists, source and handler do too: during a switch only the destructor
	// can release m_source.
	if (!self)
		return;
	m_switching = false;
	m_cameraList->setEnabled(true);

	if (!valid) {
		log_warn(false, k_snapshotModule, __FILE__, __LINE__, "the camera delivered no picture in 3 s");
		// The source stays in m_source after a failure and is released by the next switch or the
		// destructor; m_ready keeps the preview from drawing it.
		m_deviceFailed = true;
		m_ready = false;
		showUninit(tr("TakeCameraSnapshot.DeviceError"));
		m_okButton->setEnabled(false);
		emit switchFinished();
		return;
	}
	// Connected only now that there is a picture, so during the wait above these signals cannot
	// hide the mask or enable OK.
	signal_handler_connect(handler, "capture_state", &VTOTakeCameraSnapshot::captureStateSignal, this);
	signal_handler_connect(handler, "source_image_status", &VTOTakeCameraSnapshot::imageStatusSignal, this);
	m_signalsConnected = true;
	// Called directly, because the capture may have started before the signal was connected.
	onSourceCaptureState();
	obs_source_inc_showing(source);
	// v4l2 reports no image status: the base size stands in for it.
	m_lastSizeGood = true;
	m_sizePoll->start();
	emit switchFinished();
}

// Reports changes only: sizes seen as good, good, none, none, good lead to two calls, false at the
// third poll and true at the fifth.
void VTOTakeCameraSnapshot::pollBaseSize()
{
	const bool good = snapshot_has_picture(m_source);
	if (good != m_lastSizeGood) {
		m_lastSizeGood = good;
		onSourceImageStatus(good);
	}
}

// ---- Slots ----

void VTOTakeCameraSnapshot::on_cameraList_currentIndexChanged(int index)
{
	// An index of -1 or the placeholder gives an empty id, which does not start a switch.
	const QString id = m_cameraList->itemData(index).toString();
	if (!id.isEmpty())
		switchCamera(id);
}

void VTOTakeCameraSnapshot::on_cameraSettingButton_clicked()
{
	vto_ui_step(false, k_snapshotModule, "camera setting button", "Click", __FILE__, __LINE__);
	if (!m_source)
		return;
	// The button belongs to props, so it has to be clicked before they are destroyed.
	obs_properties_t *props = obs_source_properties(m_source);
	if (obs_property_t *button = obs_properties_get(props, "video_config"))
		obs_property_button_clicked(button, m_source);
	obs_properties_destroy(props);
}

void VTOTakeCameraSnapshot::on_okButton_clicked()
{
	vto_ui_step(false, k_snapshotModule, "take snapshot button", "Click", __FILE__, __LINE__);
	// The controls are locked so that the camera cannot change during the countdown; onTimerEnd()
	// unlocks them all except OK.
	m_cameraList->setEnabled(false);
	m_cameraSettingButton->setEnabled(false);
	m_okButton->setEnabled(false);
	m_cancelButton->setEnabled(false);
	placeTimerMask();
	m_timerMask->start(3);
}

void VTOTakeCameraSnapshot::on_cancelButton_clicked()
{
	vto_ui_step(false, k_snapshotModule, "cancel button", "Click", __FILE__, __LINE__);
	reject();
}

void VTOTakeCameraSnapshot::placeTimerMask()
{
	// The mask is a window of its own and is placed in screen coordinates, so the preview's corner
	// has to be mapped.
	m_timerMask->setGeometry(QRect(m_preview->mapToGlobal(QPoint(0, 0)), m_preview->size()));
}

// Runs when the countdown is over. The shot is stored and connected before it begins, so its
// Finished signal cannot be missed.
void VTOTakeCameraSnapshot::onTimerEnd()
{
	m_cameraList->setEnabled(true);
	m_cameraSettingButton->setEnabled(true);
	m_cancelButton->setEnabled(true);
	if (m_screenshot) {
		log_info(false, k_snapshotModule, __FILE__, __LINE__,
			 "Cannot take new screenshot, screenshot currently in progress");
		return;
	}
	if (!m_source)
		return;
	auto *shot = new ScreenshotObj(m_source);
	m_screenshot = shot;
	// The shot deletes itself after Finished.
	connect(shot, &ScreenshotObj::Finished, this, [this](const QString &path) {
		if (path.isEmpty()) {
			// Nothing saved: the user may try again rather than get nothing.
			m_timerMask->stop();
			// OK comes back only if there is still a source and it has not failed.
			m_okButton->setEnabled(!m_deviceFailed && m_source);
			return;
		}
		m_snapshotPath = path;
		// Queued, so the dialog closes after the shot has finished emitting its signal and not in
		// the middle of it.
		QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
	});
	// No toast, last-screenshot path or plug-in event: the dialog takes the file.
	shot->Begin(false);
}

void VTOTakeCameraSnapshot::onSourceCaptureState()
{
	m_uninitMask->hide();
	m_okButton->setEnabled(true);
}

// Reached through the engine's signal and through pollBaseSize(). A lost picture brings the
// waiting mask back, and a returning one removes it.
void VTOTakeCameraSnapshot::onSourceImageStatus(bool status)
{
	if (status) {
		m_uninitMask->hide();
	} else {
		m_uninitText->setText(tr("TakeCameraSnapshot.Wait"));
		placeOverlays();
		m_uninitMask->show();
		m_uninitMask->raise();
	}
	// A countdown running keeps OK off.
	m_okButton->setEnabled(status && !m_timerMask->isVisible());
}

// Moves the overlays along with the preview, taking the new position or size from the event
// itself. The event is passed on, so the preview still handles it.
bool VTOTakeCameraSnapshot::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_preview) {
		if (event->type() == QEvent::Move) {
			const QPoint pos = static_cast<QMoveEvent *>(event)->pos();
			m_uninitMask->setGeometry(QRect(pos, m_preview->size()));
			if (m_loadingBG)
				m_loadingBG->setGeometry(QRect(pos, m_preview->size()));
		} else if (event->type() == QEvent::Resize) {
			const QSize size = static_cast<QResizeEvent *>(event)->size();
			m_uninitMask->setGeometry(QRect(m_preview->pos(), size));
			if (m_loadingBG)
				m_loadingBG->setGeometry(QRect(m_preview->pos(), size));
		}
	}
	return VTODialogView::eventFilter(watched, event);
}

// The countdown mask is a separate window and does not follow the dialog by itself.
void VTOTakeCameraSnapshot::moveEvent(QMoveEvent *event)
{
	VTODialogView::moveEvent(event);
	if (m_timerMask && m_timerMask->isVisible())
		placeTimerMask();
}

// ---- Engine callbacks ----

void VTOTakeCameraSnapshot::updateProperties(void *data, calldata_t *)
{
	auto *dialog = static_cast<VTOTakeCameraSnapshot *>(data);
	// The engine may call from another thread, so the work is posted to the dialog's own. With the
	// dialog as context, calls still pending are dropped when it is destroyed.
	QMetaObject::invokeMethod(
		dialog, [dialog] { dialog->refreshDeviceAvailable(); }, Qt::QueuedConnection);
}

void VTOTakeCameraSnapshot::captureStateSignal(void *data, calldata_t *)
{
	auto *dialog = static_cast<VTOTakeCameraSnapshot *>(data);
	QMetaObject::invokeMethod(
		dialog, [dialog] { dialog->onSourceCaptureState(); }, Qt::QueuedConnection);
}

void VTOTakeCameraSnapshot::imageStatusSignal(void *data, calldata_t *calldata)
{
	auto *dialog = static_cast<VTOTakeCameraSnapshot *>(data);
	// Read at once, as the calldata belongs to the emitter and is not there any more when the
	// queued call runs.
	const bool status = calldata_bool(calldata, "image_status");
	QMetaObject::invokeMethod(
		dialog, [dialog, status] { dialog->onSourceImageStatus(status); }, Qt::QueuedConnection);
}

// Draws the source centred and as large as fits, keeping its proportions, with bars on the sides
// left over.
void VTOTakeCameraSnapshot::drawPreview(void *data, uint32_t cx, uint32_t cy)
{
	auto *dialog = static_cast<VTOTakeCameraSnapshot *>(data);
	// Held until the rendering is done, so releaseCamera() cannot take the source away in the
	// middle of a frame.
	std::lock_guard lock(dialog->m_sourceMutex);
	obs_source_t *source = dialog->m_source;
	// A zero cy would be divided by below, and an empty display has nothing to show.
	if (!dialog->m_ready || !source || !cx || !cy)
		return;
	uint32_t w = obs_source_get_width(source);
	uint32_t h = obs_source_get_height(source);
	// A source without a size yet counts as 1 x 1, which keeps the divisions below defined.
	if (!w)
		w = 1;
	if (!h)
		h = 1;
	const float aspect = float(w) / float(h);
	float drawnWidth, drawnHeight, scale;
	// A 1920 x 1080 source has aspect 1.78. A display of 450 x 300 has 1.5, so the width decides:
	// scale 450 / 1920 = 0.234, height 253, and the picture starts at y = 23. At 800 x 300 the
	// ratio is 2.67, so the height decides: width 533, starting at x = 133.
	if (float(cx) / float(cy) > aspect) {
		drawnHeight = float(cy);
		drawnWidth = float(cy) * aspect;
		scale = float(cy) / float(h);
	} else {
		drawnWidth = float(cx);
		drawnHeight = float(cx) / aspect;
		scale = float(cx) / float(w);
	}
	// Viewport and projection are saved here and restored in reverse order at the end, so later
	// drawing on the display is not affected.
	gs_viewport_push();
	gs_projection_push();
	// The projection spans the source's own pixels; the viewport below does the scaling and
	// centring.
	gs_ortho(0.0f, float(w), 0.0f, float(h), -100.0f, 100.0f);
	gs_set_viewport(int(float(cx) / 2 - drawnWidth / 2), int(float(cy) / 2 - drawnHeight / 2),
			int(float(w) * scale), int(float(h) * scale));
	obs_source_video_render(source);
	gs_projection_pop();
	gs_viewport_pop();
}
