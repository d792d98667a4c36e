// The service's notices: the poll at the first show and on the notice timer,
// held back while an output runs, and the start-up prompts.

#include "VTOBasic.h"
#include "obs-app.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <util/config-file.h>

#include "VTOMainView.h"
#include "VTONewIconActionWidget.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTONoticeView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOViews.h>

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

namespace {

// Asks the service for a notice and an app update in one chain: the notice request's callback runs
// the update check, and the notice window follows through vto_async_call. Start-up takes its own
// path, where the notice, the update offer and the service alert come one after another. After
// that, the timer and the output state drive the polling, with the timer stopped while a blocking
// output runs and restarted once it ends. Callbacks hold the main window through a QPointer and
// test it again after each step that may outlast the window.
constexpr const char *k_module = "main/main-frame";
constexpr const char *k_update_module = "main/update";

// A key the record lacks gives an empty string, since value() returns an invalid QVariant for it.
QString text_of(const QVariantMap &record, const char *key)
{
	return record.value(QLatin1String(key)).toString();
}

void show_notice(const QVariantMap &record, QWidget *parent)
{
	VTONoticeView view(text_of(record, "content"), text_of(record, "title"), text_of(record, "detailLink"), parent);
	view.exec();
}

} // namespace

void VTOBasic::connectNoticePoll()
{
	connect(&noticeTimer, &QTimer::timeout, this, [this] {
		log_info(false, k_module, __FILE__, __LINE__, "polling time, request update and notice api");
		RUZOriravAPI *api = getApi();
		// The timer is stopped by a queued slot, so a tick can still come in between an output's
		// start and that slot; this test catches it.
		if (api && api->vto_is_without_third_output_actived()) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "polling time, output actived, can not request notice and update api");
			return;
		}
		checkNoticeAndForceUpdate();
	});
	// Queued, so the slot runs from the event loop and reads the output state as it is then, not
	// as it was at the emit.
	connect(this, &VTOBasic::outputStateChanged, this, &VTOBasic::onOutputStateForNotices, Qt::QueuedConnection);
}

void VTOBasic::onOutputStateForNotices()
{
	RUZOriravAPI *api = getApi();
	// Two different questions are asked here: the log-out and update controls follow
	// vto_is_output_actived(), while polling follows vto_is_without_third_output_actived(). Where
	// the answers differ, the controls can be disabled while the poll goes on.
	const bool active = api && api->vto_is_output_actived();
	if (logoutAction)
		logoutAction->setEnabled(!active);
	if (updateActionWidget)
		updateActionWidget->setDisabledLook(active);
	if (api && api->vto_is_without_third_output_actived()) {
		if (noticeTimer.isActive()) {
			log_info(false, k_module, __FILE__, __LINE__, "stop notice timer");
			noticeTimer.stop();
		}
		return;
	}
	vto_async_call(this, [this] {
		checkNoticeAndForceUpdate();
		noticeTimer.stop();
		// start() without an argument keeps the timer's present interval, so the next tick comes a
		// full interval after this poll.
		noticeTimer.start();
		log_info(false, k_module, __FILE__, __LINE__, "restart notice timer");
	});
}

void VTOBasic::checkNoticeAndForceUpdate()
{
	// The outputs a close stops change their state too: that asks nothing.
	if (m_downloadingUpdate || exitForSignal || vto_is_main_window_closing())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "start request velto notice info.");
	RUZOriravAPI *api = getApi();
	if (!api)
		return;
	QPointer<VTOBasic> self(this);
	api->vto_get_new_notice_Info([self](const QVariantMap &record) {
		if (!self)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "start request update api to check force update");
		// The update check runs even when the notice record is empty. The window and the exit flag
		// are tested again after it, before anything below uses self.
		self->checkAppUpdate();
		if (vto_get_app_exiting() || !self)
			return;
		vto_async_call(self.data(), [self, record] {
			if (!self || record.isEmpty() || vto_is_main_window_closing())
				return;
			log_info(false, k_module, __FILE__, __LINE__, "show notice view");
			VTONoticeView view(text_of(record, "content"), text_of(record, "title"),
					   text_of(record, "detailLink"), self->getMainView());
			log_info(false, k_module, __FILE__, __LINE__, "notice view instace create success");
			view.exec();
			log_info(false, k_module, __FILE__, __LINE__, "notice view instace delete");
		});
		self->offerPolledUpdate();
	});
}

void VTOBasic::showMainViewAfter(QWidget *parentWidget)
{
	if (vto_get_app_exiting())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "start request velto notice info.");
	RUZOriravAPI *api = getApi();
	if (!api)
		return;
	QPointer<VTOBasic> self(this);
	QPointer<QWidget> parent(parentWidget);
	api->vto_get_new_notice_Info([self, parent](const QVariantMap &record) {
		if (!self)
			return;
		vto_async_call(self.data(), [self, parent, record] {
			// A studio on its way out asks nothing more (a signal's close
			// may wait for the start-up that would ask).
			if (!self || self->exitForSignal || vto_is_main_window_closing() || vto_get_app_exiting())
				return;
			if (!record.isEmpty()) {
				log_info(false, k_module, __FILE__, __LINE__, "show notice");
				// Blocks until the notice is closed, so the update offer never covers it; the
				// window may be gone by then, hence the next test of self.
				show_notice(record, self->getMainView());
			}
			if (!self)
				return;
			VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
			if (handler->getUpdateResult() == 1 && !self->isUpdatePutOff()) {
				log_info(false, k_update_module, __FILE__, __LINE__, "show update window.");
				if (self && self->showUpdateView(parent.data())) {
					// Read now and captured by value, so the download uses the answer that held
					// when the update was accepted.
					const bool forced = handler->isForceUpdate();
					vto_async_call(self.data(), [self, forced] {
						if (self)
							self->startDownloading(forced);
					});
					log_info(false, k_module, __FILE__, __LINE__, "start-up prompts done");
					return;
				}
			}
			log_info(false, k_module, __FILE__, __LINE__, "start-up prompts done");
			// Reached when no update was due or the offer was declined; an accepted update returns
			// above without this alert.
			if (handler->isZRB2BServiceErrorState())
				vto_async_call(QCoreApplication::instance(), [] {
					VTOAlertView::warning(nullptr, lookup_text("Alert.Title"),
							      lookup_text("Zrb2b.Living.Service.Disable"),
							      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
				});
		});
	});
}

void VTOBasic::runAfterBannerShown(std::function<void(QWidget *)> fn)
{
	VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing();
	if (!wizard) {
		log_info(false, k_update_module, __FILE__, __LINE__, "vto_get_banner_widget object is empty");
		if (fn)
			fn(getMainView());
		return;
	}
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	const bool dontShow = global && config_get_bool(global, "LauncherConfig", "DontShow");
	// A banner that will not show again must not hold fn back. It then runs at once, on the wizard
	// if that is visible and on the main view if not; otherwise it waits for the first show.
	if (wizard->hasShown() || dontShow) {
		if (fn)
			fn(wizard->isVisible() ? static_cast<QWidget *>(wizard) : getMainView());
		return;
	}
	wizard->runOnFirstShow(std::move(fn));
}
