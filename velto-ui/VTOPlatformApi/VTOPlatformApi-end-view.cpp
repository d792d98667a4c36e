// What the user sees once a live or a recording ended: an end page, a toast
// while the other output goes on, or nothing.

#include "VTOPlatformApi.h"
#include "app-access.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "velto/VTOPlatformVelto.h"

#include <host-api/toast.h>
#include <libbasekit/basekit.h>

#include <util/config-file.h>

#include <QPointer>

namespace {

// Picks what follows the end of one output and runs the modal end dialog. showEndView weighs the
// store's flags and states against liveStatus and recordingActive, can set ignoreNextRecordEnd so
// that a recording which ends along with the live gets no page of its own, and reports through
// liveEndPageShowComplected. showLiveEndDialog blocks in the dialog's event loop; the application
// may begin to exit meanwhile, which is why its caller checks for that before going on.
constexpr const char *k_end_module = "main/end";
constexpr const char *k_module = "PlatformService";
constexpr int k_toast_ms = 5000;

// Returns string literals, so the pointers stay valid for a log call's %s.
const char *text_of(bool value)
{
	return value ? "true" : "false";
}

// Without a global config the flag reads as false.
bool global_flag(const char *key)
{
	config_t *global = global_config();
	return global && config_get_bool(global, "BasicWindow", key);
}

// A page is shown only over the main view the user sees.
bool page_can_show(bool showDialog)
{
	VTOBasic *main = VTOBasic::instance();
	VTOMainView *view = main ? main->getMainView() : nullptr;
	return view && view->isVisible() && showDialog;
}

// format must hold exactly one %s, which text fills; fixed messages are passed as text with the
// format "%s".
void log_live_status(const char *format, const char *text)
{
	// Held in a local because the pointer from c_str() has to stay valid during the log call.
	const std::string seqs = VTOPlatformVelto::instance()->getVideoSeqsText();
	log_live_flow(false, VTO_LOG_INFO, k_module, "LiveStatus", seqs.c_str(), __FILE__, __LINE__, format, text);
}

} // namespace

void VTOPlatformApi::showEndView(bool isRecord, bool isShowDialog)
{
	// Emitted ahead of the exit check, so listeners hear of the request even when nothing is
	// shown.
	emit endViewRequested(isRecord, isShowDialog);
	if (vto_get_app_exiting()) {
		log_info(false, k_end_module, __FILE__, __LINE__, "Show end with ignored, because app is exiting.");
		return;
	}
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const bool clickToStopRecord = store->isClickToStopRecord;
	// True while the other output still runs: the live when a recording ended, the recording when
	// a live ended. Only Living counts as a running live, LiveStarted does not.
	const bool livingAndRecording = isRecord ? liveStatus == Living : recordingActive;
	const bool recordStopsWithStream =
		global_flag("RecordWhenStreaming") && !global_flag("KeepRecordingWhenStreamStops");
	const bool rehearsal = store->isRehearsal();
	const int broadcastState = store->currentBroadcastState();
	const int recordState = store->currentRecordState();

	// Live ended with recordState 4: the flag waits for the later call with isRecord true.
	// Recording ended with broadcastState 5: the same call uses the flag up further down. A
	// recording the user stopped by click never sets it here.
	if (recordStopsWithStream && !clickToStopRecord) {
		if ((!isRecord && recordState >= 3 && recordState <= 6) ||
		    (isRecord && broadcastState >= 4 && broadcastState <= 8))
			ignoreNextRecordEnd = true;
	}
	log_info(false, k_end_module, __FILE__, __LINE__,
		 "Show end with parameter \n\tisLivingAndRecording:%s, \n\tisShowRecordEnd:%s, "
		 "\n\tisClickToStopRecord:%s, \n\tisStreamingRecordStopAuto:%s, \n\tisIgnoreNextRecordShow:%s, "
		 "\n\tisRehaersaling:%s, \n\tisShowDialog:%s, \n\tisRecord:%s, \n\tcurrentReocrdState:%d, "
		 "\n\tcurrentBroadcastState:%d",
		 text_of(livingAndRecording), text_of(isRecord), text_of(clickToStopRecord),
		 text_of(recordStopsWithStream), text_of(ignoreNextRecordEnd), text_of(rehearsal),
		 text_of(isShowDialog), text_of(isRecord), recordState, broadcastState);

	const VTOPlatformList active = getActivePlatforms();
	if (!isRecord) {
		if (!livingAndRecording || recordStopsWithStream) {
			vto_toast_clear();
			if (page_can_show(isShowDialog)) {
				// The rehearsal branch below calls active.front(), which needs a non-empty list.
				if (active.empty()) {
					log_info(false, k_end_module, __FILE__, __LINE__,
						 "show end page active platform list is empty");
					return;
				}
				if (!rehearsal)
					showLiveEndDialog(VTOLiveEndDialog::Live);
				else if (isRehearsalSupportedType(active.front()->getServiceType()))
					showLiveEndDialog(VTOLiveEndDialog::Rehearsal);
				// The dialog's event loop has run since the first exit check, so the answer may
				// have changed.
				if (vto_get_app_exiting())
					return;
			}
		} else if (rehearsal && active.empty()) {
			// Guards active.front() in the toast branch.
			log_info(false, k_end_module, __FILE__, __LINE__,
				 "show rehearsal page active platform list is empty");
			return;
		} else {
			// The recording goes on: a toast instead of a page.
			QString text;
			if (rehearsal && isRehearsalSupportedType(active.front()->getServiceType()))
				text = QStringLiteral("%1\n%2").arg(
					lookup_text("broadcast.endpage.rehearsal.title"),
					lookup_text("torvushopping.liveinfo.rehearsal.endpage.content"));
			else
				text = lookup_text(rehearsal ? "broadcast.end.rehearsal" : "broadcast.end.live");
			vto_toast_message(VTO_TOAST_WARNING, text, k_toast_ms);
		}
		emit liveEndPageShowComplected(false);
		return;
	}

	// Good for one record end only: the flag is cleared here, so the next recording gets its page
	// or toast again.
	if (ignoreNextRecordEnd) {
		log_info(false, k_end_module, __FILE__, __LINE__,
			 "Show end with parameter ignore this record end page");
		ignoreNextRecordEnd = false;
	} else if (livingAndRecording) {
		vto_toast_message(VTO_TOAST_WARNING,
				  lookup_text(rehearsal ? "Live.Toast.Rehaersal.Record.Ended"
							: "main.message.error.recordwhenbroadcasting"),
				  k_toast_ms);
	} else {
		vto_toast_clear();
		if (page_can_show(isShowDialog)) {
			showLiveEndDialog(VTOLiveEndDialog::Record);
			if (vto_get_app_exiting())
				return;
		}
	}
	// Cleared only after a record end was handled; a live end leaves the user's click in place for
	// the recording still to come.
	store->isClickToStopRecord = false;
	emit liveEndPageShowComplected(true);
}

void VTOPlatformApi::showLiveEndDialog(int pageType)
{
	const char *suffix = pageType == VTOLiveEndDialog::Record      ? " - record"
			     : pageType == VTOLiveEndDialog::Rehearsal ? " - rehearsal"
								       : " - live";
	log_live_status("show live end view%s", suffix);
	VTOBasic *main = VTOBasic::instance();
	// The dialog is a child of the main window and could be destroyed with it; the QPointer then
	// turns null instead of dangling.
	QPointer<VTOLiveEndDialog> dialog = new VTOLiveEndDialog(pageType, main);
	QMetaObject::Connection closing;
	if (main)
		closing = connect(main, &OBSBasic::mainClosing, dialog.data(), [dialog] {
			if (!dialog || !dialog->isVisible())
				return;
			log_live_status("%s", "VTOEnd Dialog disbind and force to close");
			// Out of the window being destroyed, so that its loop can end.
			dialog->setParent(nullptr);
			dialog->close();
		});
	// Blocks until the dialog closes, by the user or by the mainClosing handler above.
	dialog->exec();
	// Without a main window closing was never connected, and disconnect merely returns false.
	disconnect(closing);
	log_live_status("%s", "VTOEnd Dialog closed");
	// After the handler took the dialog from its parent nobody else deletes it. If it is already
	// gone, this deletes null, which does nothing.
	delete dialog.data();
}
