#include "ChannelCommands.h"

#include "ChannelCommonFunctions.h"
#include "ChannelStartup.h"
#include "VTOChannelDataAPI.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTORtmpChannelView.h"
#include "channels/ShareView/VTOShareSourceItem.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "window-basic-main.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Channels";
constexpr int k_max_channels = 100;

QMutex g_window_mutex;
QPointer<QObject> g_window;
bool g_window_set = false;

// The answer of one posted call; the call may be dropped unrun (its
// receiver gone), and then its end still wakes the waiter.
struct Answer {
	QSemaphore done;
	bool invoked = false;
	bool value = false;
};
struct Wake {
	explicit Wake(std::shared_ptr<Answer> answer) : answer(std::move(answer)) {}
	Wake(const Wake &) = delete;
	Wake &operator=(const Wake &) = delete;
	~Wake() { answer->done.release(); }
	std::shared_ptr<Answer> answer;
};

// Runs `name` of the main window: OBSBasic's own members where they are no
// slots, any other by name. A slot returning bool gives its value, any
// other counts as true once it ran.
bool run_slot(QObject *window, const char *name, bool returnsBool, bool *value)
{
	bool result = true;
	bool ok = false;
	auto *main = qobject_cast<OBSBasic *>(window);
	if (main && qstrcmp(name, "startStreamingCheck") == 0) {
		result = main->startStreamingCheck();
		ok = true;
	} else if (main && qstrcmp(name, "stopStreamingCheck") == 0) {
		result = main->stopStreamingCheck();
		ok = true;
	} else if (main && qstrcmp(name, "GetMarkedState4") == 0) {
		result = main->GetMarkedState(4) == 1;
		ok = true;
	} else if (qstrcmp(name, "GetMarkedState4") == 0) {
		int state = 0;
		ok = QMetaObject::invokeMethod(window, "GetMarkedState", Qt::DirectConnection, Q_RETURN_ARG(int, state),
					       Q_ARG(int, 4));
		result = state == 1;
	} else if (returnsBool) {
		ok = QMetaObject::invokeMethod(window, name, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
	} else {
		ok = QMetaObject::invokeMethod(window, name, Qt::DirectConnection);
	}
	if (value)
		*value = result;
	return ok;
}

// Runs work on window's thread (at once when already on it) and waits for
// it; work says whether it ran and sets *value when given. False, value
// untouched, when the exit came first.
bool run_and_wait(QObject *window, const std::function<bool(QObject *, bool *)> &work, bool *value)
{
	if (QThread::currentThread() == window->thread())
		return work(window, value);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	auto answer = std::make_shared<Answer>();
	{
		// The exit sets its flag under this lock, then runs what was posted
		// before it waits for this thread: a call either is posted before
		// the flag or is never made.
		QMutexLocker locker(store->exitLock());
		if (store->isExiting())
			return false;
		auto wake = std::make_shared<Wake>(answer);
		QPointer<QObject> target(window);
		QMetaObject::invokeMethod(
			window,
			[wake, target, work] {
				if (target)
					wake->answer->invoked = work(target, &wake->answer->value);
			},
			Qt::QueuedConnection);
	}
	answer->done.acquire();
	if (value)
		*value = answer->value;
	return answer->invoked;
}

// Runs the slot on the main window's thread and waits for it.
bool call_main_window(const char *name, bool returnsBool, bool *value)
{
	QObject *window = channel_commands_main_window();
	if (!window)
		return false;
	return run_and_wait(
		window,
		[name, returnsBool](QObject *target, bool *answer) {
			return run_slot(target, name, returnsBool, answer);
		},
		value);
}

bool check(const char *slot, const char *errorText)
{
	bool value = false;
	if (!call_main_window(slot, true, &value)) {
		log_error(false, k_module, __FILE__, __LINE__, "Channels :%s ", errorText);
		return false;
	}
	return value;
}

void warn(const char *textKey)
{
	auto show = [textKey] {
		VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"), lookup_text(textKey),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	};
	QObject *app = QCoreApplication::instance();
	if (!app || QThread::currentThread() == app->thread()) {
		show();
		return;
	}
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	auto answer = std::make_shared<Answer>();
	{
		// Not waited for under the lock: an exit while the warning is open
		// would wait for the lock that this thread holds.
		QMutexLocker locker(store->exitLock());
		if (store->isExiting())
			return;
		auto wake = std::make_shared<Wake>(answer);
		QMetaObject::invokeMethod(
			app, [wake, show] { show(); }, Qt::QueuedConnection);
	}
	answer->done.acquire();
}

// The services of the selected platform channels that need a newer program
// are asked about on the main window's thread; false stops going live.
bool checkSelectedPlatformsVersion()
{
	QStringList platforms;
	const QMap<QString, QVariantMap> selected =
		VTOChannelDataAPI::instance()->getCurrentSelectedChannels(ChannelType);
	for (const QVariantMap &record : selected)
		platforms.append(record.value(QStringLiteral("channel_name")).toString());
	// Nothing to ask: no need to wait for the main thread.
	if (platforms.isEmpty())
		return true;
	QObject *app = QCoreApplication::instance();
	if (!app || QThread::currentThread() == app->thread())
		return checkPlatformVersionAndAlert(platforms, nullptr);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	auto answer = std::make_shared<Answer>();
	{
		// Posted under the exit lock, waited for outside it: see call_main_window.
		QMutexLocker locker(store->exitLock());
		if (store->isExiting())
			return false;
		auto wake = std::make_shared<Wake>(answer);
		QMetaObject::invokeMethod(
			app,
			[wake, platforms] {
				wake->answer->value = checkPlatformVersionAndAlert(platforms, nullptr);
				wake->answer->invoked = true;
			},
			Qt::QueuedConnection);
	}
	answer->done.acquire();
	return answer->invoked && answer->value;
}

} // namespace

QObject *channel_commands_main_window()
{
	QMutexLocker locker(&g_window_mutex);
	if (g_window_set)
		return g_window.data();
	return VTOBasic::instance();
}

void setChannelCommandsMainWindow(QObject *window)
{
	QMutexLocker locker(&g_window_mutex);
	g_window = window;
	g_window_set = window != nullptr;
}

Qt::ConnectionType mainThreadConnectionType()
{
	QObject *window = channel_commands_main_window();
	return !window || QThread::currentThread() == window->thread() ? Qt::AutoConnection
								       : Qt::BlockingQueuedConnection;
}

bool hasModalWindow()
{
	return qobject_cast<QApplication *>(QCoreApplication::instance()) && QApplication::activeModalWidget();
}

void handleIpcChannelEvent(int type, const QJsonObject &msg)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	switch (type) {
	case 3:
		QMetaObject::invokeMethod(store, &VTOChannelDataAPI::startUpdateScheduleList, Qt::QueuedConnection);
		break;
	case 4:
		if (store->isLiving() || store->isBroadcastChanging() || hasModalWindow())
			return;
		selectChannelSchedule(msg);
		break;
	default:
		break;
	}
}

void selectChannelSchedule(const QJsonObject &msg)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString uuid = msg.value(g_channelUUID).toString();
	QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	record.insert(g_displayState, true);
	record.insert(g_channelUserStatus, Enabled);
	record.insert(g_selectedSchedule, msg);
	store->setChannelInfo(record, true, false);
	showChannelLiveInfo(uuid);
	// The dialog took the schedule; a later opening starts without one.
	store->setChannelInfoValue(uuid, g_selectedSchedule, QJsonObject());
}

void showChannelLiveInfo(const QString &uuid)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QVariantMap before = store->getChannelInfo(uuid);
	if (before.isEmpty())
		return;
	execLiveInfoDialog(before, VTOBasic::instance());
	if (store->getChannelInfo(uuid) != before)
		emit store->channelModified(uuid);
}

void configureChannel(const QString &uuid)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	const int type = VTOChannelDataAPI::readValue<int>(record, g_data_type, NoType);
	if (type == ChannelType)
		showChannelLiveInfo(uuid);
	else if (type > DownloadType)
		editRtmpChannel(uuid);
}

namespace {

// The editor over the main window for a new address channel, stored once
// the user saved it; a preset service comes chosen, its address filled.
void addRtmpChannel(const QString &preset = {})
{
	QVariantMap record = createDefaultChannelInfo(QStringLiteral("Select"), RTMPType);
	record.insert(QStringLiteral("channel_name"), QStringLiteral("Select"));
	record.insert(g_isUpdated, false);
	VTORtmpChannelView view(record, VTOBasic::instance());
	if (!preset.isEmpty())
		view.setPlatform(preset);
	if (view.exec() != QDialog::Accepted)
		return;
	QVariantMap added = view.getChannelData();
	added.insert(g_displayLine1, added.value(g_nickName));
	added.insert(g_channelStatus, static_cast<int>(Valid));
	VTOChannelDataAPI::instance()->addChannelInfo(added);
}

} // namespace

void editRtmpChannel(const QString &uuid)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	// A stored record is edited even before the store's first update of it
	// has marked it so.
	record.insert(g_isUpdated, true);
	VTORtmpChannelView view(record, VTOBasic::instance());
	if (view.exec() != QDialog::Accepted)
		return;
	QVariantMap edited = view.getChannelData();
	edited.insert(g_displayLine1, edited.value(g_nickName));
	store->backupInfo(uuid);
	store->setChannelInfo(edited, false, false);
	emit store->sigTryToUpdateChannel(uuid);
}

void activateSubChannel(const QString &uuid)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString name = store->getChannelInfoValue<QString>(uuid, QStringLiteral("channel_name"), QString());
	if (name.isEmpty() || !store->isPlatformMultiChannelAccount(name))
		return;
	const int type = store->getChannelInfoValue<int>(uuid, g_data_type, NoType);
	const bool dualOutput = vto_is_dual_output_on();
	for (const QVariantMap &sibling : store->getAllChannelInfoByPlatform(name, type)) {
		const QString siblingId = sibling.value(g_channelUUID).toString();
		if (siblingId == uuid ||
		    VTOChannelDataAPI::readValue<int>(sibling, g_channelUserStatus, NotExist) != Enabled)
			continue;
		// Read before the deselect: on the store's thread it clears the sibling's side.
		const int side = VTOChannelDataAPI::readValue<int>(sibling, g_channelDualOutput, NoSet);
		store->setChannelUserStatus(siblingId, Disabled, true);
		if (!dualOutput)
			continue;
		store->setChannelInfoValue<int>(uuid, g_channelDualOutput, side);
		emit store->sigSetChannelDualOutput(uuid, static_cast<ChannelDualOutput>(side));
	}
}

void showChannelShare(const QString &uuid)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	if (record.value(g_shareUrl).toString().isEmpty() && record.value(g_shareUrlTemp).toString().isEmpty()) {
		const QString platform = translatePlatformName(record.value(QStringLiteral("channel_name")).toString());
		vto_alert_error_message(VTOBasic::instance(), QString::fromUtf8(vto_translate("Alert.Title")),
					QString::fromUtf8(vto_translate("Channels.EmptyShareUrl")).arg(platform),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	auto *item = new VTOShareSourceItem(vto_get_main_view());
	item->setAttribute(Qt::WA_DeleteOnClose);
	item->show();
	item->initInfo(record);
}

void runCMD(const QString &cmd)
{
	static bool running = false;
	log_info(false, "channel", __FILE__, __LINE__, "begin runcmd %s", cmd.toUtf8().constData());
	if (running) {
		log_warn(false, k_module, __FILE__, __LINE__, "[Add Channel] run add channel twice......%s",
			 cmd.toUtf8().constData());
		return;
	}
	running = true;
	struct Clear {
		~Clear() { running = false; }
	} clear;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (store->channelCount() >= k_max_channels) {
		VTOAlertView::warning(VTOBasic::instance(), lookup_text("Alert.Title"),
				      lookup_text("Channels.MaxChannels"), QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	store->setTransactionsValue(channel_transactions_keys::g_CMDType, channel_transactions_keys::AddChannel);
	const QSharedPointer<ChannelDataBaseHandler> handler = store->getHandler(cmd);
	if (cmd == QLatin1String("Custom RTMP")) {
		log_info(false, k_module, __FILE__, __LINE__, "[Add Channel]  show UI add RTMP ");
		addRtmpChannel();
	} else if (getPlatformNameOfService(cmd) == QLatin1String("Custom RTMP")) {
		log_info(false, k_module, __FILE__, __LINE__, "[Add Channel]  show UI add %s RTMP ",
			 cmd.toUtf8().constData());
		addRtmpChannel(cmd);
	} else if (handler) {
		emit handler->preloginFinished(cmd);
	} else {
		log_info(false, "channel", __FILE__, __LINE__, "no channel handler for %s", cmd.toUtf8().constData());
	}
	log_info(false, "channel", __FILE__, __LINE__, "end runcmd");
}

bool isExclusiveChannel(const QVariantMap &record)
{
	QString name = record.value(QStringLiteral("fix_platform_name")).toString().trimmed();
	if (name.isEmpty())
		name = record.value(QStringLiteral("channel_name")).toString().trimmed();
	return !name.isEmpty() && g_exclusivePlatform.contains(name);
}

bool isExclusiveChannel(const QString &uuid)
{
	return isExclusiveChannel(VTOChannelDataAPI::instance()->getChannelInfo(uuid));
}

void deselectAllChannels()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QMap<QString, QVariantMap> all = store->getAllChannelInfo();
	for (auto it = all.cbegin(); it != all.cend(); ++it)
		store->setChannelUserStatus(it.key(), Disabled, true);
}

QString getSelectedExclusiveChannel()
{
	const QMap<QString, QVariantMap> all = VTOChannelDataAPI::instance()->getAllChannelInfo();
	for (auto it = all.cbegin(); it != all.cend(); ++it)
		if (isExclusiveChannel(it.value()) && it.value().value(g_channelUserStatus).toInt() == Enabled)
			return it.key();
	return {};
}

void resolveExclusiveSelection(const QVariantMap &record)
{
	if (isExclusiveChannel(record)) {
		deselectAllChannels();
		return;
	}
	const QString selected = getSelectedExclusiveChannel();
	if (!selected.isEmpty())
		VTOChannelDataAPI::instance()->setChannelUserStatus(selected, Disabled, true);
}

bool checkChannelsBeforeStreaming()
{
	if (!checkSelectedPlatformsVersion())
		return false;
	if (VTOChannelDataAPI::instance()->currentSelectedChannelsCount() > 0)
		return true;
	warn("Channels.ErrorEmptyChannelMessage");
	return false;
}

namespace {

// Runs on the controller's thread and waits for it. A main window of
// another kind has no encoders of its own to check.
bool run_on_main_window(const std::function<bool(VTOBasic *)> &work)
{
	auto *window = qobject_cast<VTOBasic *>(channel_commands_main_window());
	if (!window)
		return true;
	bool value = false;
	const bool ran = run_and_wait(
		window,
		[work](QObject *target, bool *answer) {
			*answer = work(static_cast<VTOBasic *>(target));
			return true;
		},
		&value);
	return ran && value;
}

// The service must take the stream's video codec, then its audio codec.
bool checkStreamEncoders()
{
	return run_on_main_window([](VTOBasic *window) {
		QString codec;
		if (!window->CheckCurrentEncoder(codec)) {
			VTOAlertView::warning(window, lookup_text("Alert.Title"),
					      lookup_text("Channels.EncoderNotSupported").arg(codec),
					      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
			return false;
		}
		return window->CheckAndModifyAAC();
	});
}

} // namespace

bool startStreamingCheck()
{
	if (!checkChannelsBeforeStreaming())
		return false;
	return check("startStreamingCheck", "\"error :startStreamingCheck\"") && checkStreamEncoders();
}

bool stopStreamingCheck()
{
	return check("stopStreamingCheck", "\"error :stopStreamingCheck\"");
}

bool startRecordCheck()
{
	return check("startRecordCheck", "\"error :startRecordCheck \"");
}

bool stopRecordCheck()
{
	return check("stopRecordCheck", "\"error :stopRecordCheck \"");
}

bool startStreaming()
{
	if (!call_main_window("StartStreaming", false, nullptr)) {
		log_error(false, k_module, __FILE__, __LINE__, "Channels :%s ", "\"error :StartStreaming\"");
		return false;
	}
	// The set-up may finish later; a start the main window refuses or that
	// fails ends the live through the platform core.
	return true;
}

bool stopStreaming()
{
	return call_main_window("StopStreaming", false, nullptr);
}

bool startRecording()
{
	if (!call_main_window("StartRecording", false, nullptr)) {
		log_error(false, k_module, __FILE__, __LINE__, "Channels :%s ", "\"error :StartRecording \"");
		return false;
	}
	bool marked = false;
	return call_main_window("GetMarkedState4", true, &marked) && marked;
}

bool stopRecording()
{
	return call_main_window("StopRecording", false, nullptr);
}
