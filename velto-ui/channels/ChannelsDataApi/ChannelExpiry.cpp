/*
 * Routes expired sign-ins and channel errors to an alert, a new login or the login view.
 * handleChannelExpired decides from the store's state whether a channel is parked, marked or
 * removed, and passes a removed one on to reloginChannel, which asks if told to and then starts
 * the login command. Errors queued in the store are reported by showPendingChannelError through
 * showAlertOnlyOnce. The registry of alert codes behind that is plain static data without a lock,
 * which is why it must stay on the main thread.
 */
#include "ChannelExpiry.h"

#include "ChannelCommands.h"
#include "ChannelCommonFunctions.h"
#include "VTOChannelDataAPI.h"

#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "velto-login/VTOLoginMainView.h"

#include <host-api/frontend-callbacks.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace channel_data;

namespace {

constexpr const char *ce_k_module = "Channel";
const QString ce_k_b2b = QStringLiteral("TORVU Cloud B2B");
constexpr int ce_k_init_alert_code = 10005;
constexpr int ce_k_relogin_delay_ms = 500;

QWidget *ce_main_window()
{
	return qobject_cast<QWidget *>(channel_commands_main_window());
}

// Code -> an alert of it is on screen or waiting. Main thread only.
QMap<int, bool> &ce_alert_registry()
{
	static QMap<int, bool> registry;
	return registry;
}

// The main window holds alerts back while the launch banner is up.
void ce_run_after_banner_shown(const std::function<void(QWidget *)> &step)
{
	// Without a VTOBasic main window the step runs at once, with a null parent if there is no
	// window at all. Otherwise the guarded pointer hands on null when the window is destroyed
	// during the wait, so a step must accept a null parent.
	QWidget *parent = ce_main_window();
	if (auto *studio = qobject_cast<VTOBasic *>(parent)) {
		QPointer<QWidget> guarded(parent);
		studio->runAfterBannerShown([step, guarded](QWidget *) { step(guarded.data()); });
		return;
	}
	step(parent);
}

bool ce_accepted(int button)
{
	return button == QDialogButtonBox::Ok || button == QDialogButtonBox::Yes;
}

} // namespace

void handleChannelExpired(const QString &uuid, bool toAsk)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (!store->isInitilized()) {
		const QVariantMap record = store->getChannelInfo(uuid);
		if (!record.isEmpty())
			store->addErrorChannel(record);
		store->tryRemoveChannel(uuid, true, false);
		return;
	}
	const QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty())
		return;
	const int state = store->currentBroadcastState();
	// A range test, so it relies on the enum keeping the broadcast states between these two
	// values. A channel caught here is marked Expired and not removed, except a B2B one while the
	// broadcast is changing, which goes on to the removal below.
	if (state >= LiveGo && state <= LiveStopping) {
		const bool b2b = record.value(QStringLiteral("fix_platform_name")).toString() == ce_k_b2b;
		if (b2b && store->isBroadcastChanging()) {
			log_info(false, "channel", __FILE__, __LINE__, "ZRB2B token expired, is not living");
		} else {
			store->setChannelStatus(uuid, Expired);
			return;
		}
	}
	store->tryRemoveChannel(uuid, true, false);
	const QString name = record.value(QStringLiteral("channel_name")).toString();
	const VTOErrorHandler::RetData retData = record.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
	// Name and error data are captured by value, so the new login does not depend on the store
	// still holding the channel.
	if (QCoreApplication *app = QCoreApplication::instance())
		vto_async_call(app, [name, toAsk, retData] { reloginChannel(name, toAsk, retData); });
}

void reloginChannel(const QString &channelName, bool showAlert, const VTOErrorHandler::RetData &retData)
{
	const QString platform = getPlatformNameOfService(channelName);
	QCoreApplication *app = QCoreApplication::instance();
	if (platform == ce_k_b2b) {
		if (!app)
			return;
		if (showAlert) {
			// The answer to this alert is not looked at: the login view follows either way.
			vto_async_call(app, [retData] {
				VTOErrorHandler::instance()->directShowAlert(retData, ce_main_window());
				vto_velto_change_over_login_view();
			});
		} else {
			vto_async_call(app, [] {
				log_info(false, ce_k_module, __FILE__, __LINE__,
					 "b2b token expired when open live info");
				vto_velto_change_over_login_view();
			});
		}
		return;
	}
	if (showAlert) {
		const VTOErrorHandler::RetData shown =
			VTOErrorHandler::instance()->directShowAlert(retData, ce_main_window());
		if (!ce_accepted(shown.clickedBtn))
			return;
	}
	// Bound to the main window: one that closes meanwhile takes the login
	// with it instead of leaving it to open over nothing.
	QWidget *window = ce_main_window();
	// The window is looked up after the alert has closed; if it or the application is gone by
	// then, no login starts.
	if (!app || !window)
		return;
	QTimer::singleShot(ce_k_relogin_delay_ms, window, [channelName] {
		log_info(false, ce_k_module, __FILE__, __LINE__, "singleShot reloginChannel");
		runCMD(channelName);
	});
}

void handleVeltoTokenExpired(const VTOErrorHandler::RetData &retData)
{
	VTOErrorHandler::instance()->directShowAlert(retData, ce_main_window());
	vto_velto_change_over_login_view();
}

void showPendingChannelError()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (!store->isInitilized())
		return;
	if (store->hasPendingErrors() && store->isLocked()) {
		const QVariantMap error = store->takePendingError();
		// Held while the alert is up: nothing else finds the store idle.
		store->holdLocker();
		showAlertOnlyOnce(error.value(g_errorRetdata).value<VTOErrorHandler::RetData>());
		// One alert stands for the whole queue: with three errors waiting, one is taken and shown
		// and the rest are dropped here.
		store->clearPendingErrors();
		// Not a plain acquire: that would block the main thread on a count
		// something else lowered meanwhile.
		store->tryTakeBackHold();
	}
	// Emitted even when there was no error to show, so the area does not stay on hold.
	emit store->holdOnChannelArea(false);
}

void showAlertOnlyOnce(const VTOErrorHandler::RetData &retData)
{
	const int code = retData.errorCode;
	if (ce_alert_registry().value(code, false))
		return;
	// Registered before the wait for the banner, so a second error with the same code is dropped
	// while the first is still waiting. The entry goes once the alert call returns, and a later
	// error with that code is shown again.
	ce_alert_registry()[code] = true;
	const VTOErrorHandler::RetData copy = retData;
	ce_run_after_banner_shown([copy, code](QWidget *parent) {
		VTOErrorHandler::instance()->directShowAlert(copy, parent);
		ce_alert_registry().remove(code);
	});
}

void showChannelInitAlert(const QString &uuid)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (!store->isInitilized())
		return;
	const QVariantMap record = store->getChannelInfo(uuid);
	if (record.isEmpty() || VTOChannelDataAPI::readValue<bool>(record, g_isUserAsked, false))
		return;
	// Set before the alert opens, so a call that arrives while it is up finds the flag and
	// returns.
	store->setChannelInfoValue<bool>(uuid, g_isUserAsked, true);
	VTOErrorHandler::instance()->showAlertByVeltoCode(ce_k_init_alert_code,
							  record.value(QStringLiteral("channel_name")).toString(),
							  QString(), {}, ce_main_window());
}

void vto_velto_change_over_login_view()
{
	// The studio's own change-over: the session's data goes, the studio
	// closes and starts again at the login window.
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks()) {
		log_info(false, ce_k_module, __FILE__, __LINE__,
			 "the sign-in expired; changing over to the login view");
		callbacks->vto_velto_change_over_login_view();
		return;
	}
	// No studio yet to close: the login view is all there is to show.
	log_info(false, ce_k_module, __FILE__, __LINE__, "the sign-in expired; showing the login view");
	VTOLoginMainView *view = VTOLoginMainView::instance();
	view->changeView(VTOLoginMainView::k_login);
	view->show();
}
