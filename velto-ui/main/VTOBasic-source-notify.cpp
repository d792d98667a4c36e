// What the studio's sources report to the main window ("source_notify",
// "source_message") and the streaming-service sponsor sources.

#include "VTOBasic.h"

#include "GameCaptureResult.h"
#include "VTOBasicProperties.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/zibbo/VTOPlatformZibbo.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "music/VTOBackgroundMusicView.h"
#include "platform-viewer-count.hpp"
#include "virtual-template/VTOVirtualBgManager.h"

#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <obs-compat/obs-compat.h>

#include <obs-frontend-api.h>

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr int k_zibbo_service_type = 10;

// Returns references, so callers can update or remove the sources once the enumeration is over
// instead of from inside it.
std::vector<OBSSource> zibbo_sponsor_sources()
{
	std::vector<OBSSource> sponsors;
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			if (strcmp(obs_source_get_id(source), "velto_zibbo_sponsor") == 0)
				static_cast<std::vector<OBSSource> *>(data)->emplace_back(source);
			return true;
		},
		&sponsors);
	return sponsors;
}

// The extra data may be held as a JSON object, a variant map or JSON text. Each form is tried when
// the one before gives an empty object. A missing key, or a value that is not a string, comes back
// as an empty string.
QString extra_url(const QVariantMap &record, const char *key)
{
	const QVariant extra = record.value(zibbo_data::g_zibboExtraData);
	QJsonObject object = extra.toJsonObject();
	if (object.isEmpty())
		object = QJsonObject::fromVariantMap(extra.toMap());
	if (object.isEmpty())
		object = QJsonDocument::fromJson(extra.toString().toUtf8()).object();
	return object.value(QLatin1String(key)).toString();
}

} // namespace

// ---- Source notifications ----

void VTOBasic::ConnectStudioSourceSignals(signal_handler_t *handler)
{
	// Both callbacks leave the pointer passed here unused and reach the window through
	// withInstance instead.
	signalHandlers.emplace_back(handler, "source_notify", VTOBasic::source_notify_handler, this);
	signalHandlers.emplace_back(handler, "source_message", VTOBasic::source_message_handler, this);
}

// Runs on the thread that raised the signal. It passes the source's name through the event queue,
// not its pointer, because the source may be destroyed before OnSourceNotifyAsync runs. Message 20
// is also answered right here, while the pointer from the signal is still valid.
void VTOBasic::source_notify_handler(void *, calldata_t *params)
{
	obs_source_t *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	const char *name = source ? obs_source_get_name(source) : nullptr;
	if (!name || !*name)
		return;
	const int message = int(calldata_int(params, "message"));
	const int code = int(calldata_int(params, "sub_code"));
	// Stays false when withInstance finds no window to call back with, and then the viewer count
	// is not sent either. The callback captures locals by reference, so it has to finish before
	// withInstance returns.
	bool present = false;
	const QString sourceName = QString::fromUtf8(name);
	withInstance([&](VTOBasic &main) {
		present = true;
		// The slot is found by its name at run time, so renaming it or changing its parameter
		// types breaks this call without a compile error.
		QMetaObject::invokeMethod(&main, "OnSourceNotifyAsync", Qt::QueuedConnection,
					  Q_ARG(QString, sourceName), Q_ARG(int, message), Q_ARG(int, code));
	});
	if (!present || message != 20)
		return;
	const QByteArray text = viewer_count_json();
	log_info(false, "ViewCount-Source", __FILE__, __LINE__, "source: %s, viewerCountEvent: %s", name,
		 text.constData());
	vto_source_update_extern_params_json(source, text.constData(), code);
	// A source that asks while the stream is already running missed its start, so it gets
	// liveStart as well, after the count.
	if (obs_frontend_streaming_active()) {
		const QByteArray start =
			QJsonDocument(QJsonObject{{"type", "liveStart"}}).toJson(QJsonDocument::Indented);
		log_info(false, "ViewCount-Source", __FILE__, __LINE__, "viewerCountEvent: %s", start.constData());
		vto_source_update_extern_params_json(source, start.constData(), code);
	}
}

// Looks the source up again by name. If it was removed or renamed while the call was queued, the
// lookup fails and the notification is dropped.
void VTOBasic::OnSourceNotifyAsync(const QString &name, int msg, int code)
{
	if (vto_get_app_exiting())
		return;
	OBSSourceAutoRelease source = obs_get_source_by_name(name.toUtf8().constData());
	if (!source)
		return;
	if (vto_get_app_exiting()) {
		log_warn(false, k_module, __FILE__, __LINE__, "Invalid invoking in %s, source: %p msg: %d code: %d",
			 "VTOBasic::OnSourceNotifyAsync", static_cast<void *>(source.Get()), msg, code);
		return;
	}
	// Chat notifications leave before the general log line below and so do not appear in it.
	if (msg == 13) {
		handle_chat_source_notify(source, code);
		return;
	}
	log_info(false, "main/source", __FILE__, __LINE__, "Recieved source notify from [%s]. msg:%d code:%d",
		 name.toUtf8().constData(), msg, code);
	// Numbers without a case have only been logged. Message 20 ends here too, as
	// source_notify_handler has already replied to it.
	switch (msg) {
	case 5:
	case 7:
		if (strcmp(obs_source_get_id(source), "velto_background_template_source") == 0) {
			emit backgroundTemplateSourceError(msg, code);
		} else {
			// Queued once more, so the motion is cleared after this handler has returned. The name
			// is captured by copy because the parameter is a reference that will be gone by then.
			QMetaObject::invokeMethod(
				this, [name] { VTOVirtualBgManager::clearMotionOnSources(QStringList(), name); },
				Qt::QueuedConnection);
		}
		break;
	case 6:
		log_info(false, "main/source", __FILE__, __LINE__, "Send sensear action log");
		break;
	case 22:
	case 23:
	case 24:
		// The cast gives null both for a missing view and for one of another class, and the
		// message is then ignored. Only 22 uses the code, as the media state.
		if (auto *music = qobject_cast<VTOBackgroundMusicView *>(bgmView.data())) {
			if (msg == 22)
				music->OnMediaStateChanged(name, obs_media_state(code));
			else if (msg == 23)
				music->OnLoopStateChanged(name);
			else
				music->OnModeStateChanged(name);
		}
		break;
	case 30:
		// The music source is fetching a song (1) or done with it (0).
		if (bgmView)
			QMetaObject::invokeMethod(bgmView.data(), "UpdateLoadUIState", Q_ARG(QString, name),
						  Q_ARG(bool, code != 0), Q_ARG(bool, false));
		break;
	case 29:
		// Applies only while a properties window of this class is open. Code 1 shows the hint and
		// any other code takes it away.
		if (auto *properties = qobject_cast<VTOBasicProperties *>(getPropertiesWindow())) {
			if (code == 1)
				properties->showGuideText(lookup_text("source.camera.notsupport.hdr"));
			else
				properties->hideGuideText();
		}
		break;
	default:
		break;
	}
}

void VTOBasic::source_message_handler(void *, calldata_t *params)
{
	// The message is ours to release, on every path.
	auto *raw = static_cast<obs_data_t *>(calldata_ptr(params, "message"));
	// Some senders put the payload under the second key.
	if (!raw)
		raw = static_cast<obs_data_t *>(calldata_ptr(params, "msg_data"));
	// Takes over the sender's reference without adding one, which is why it comes before the first
	// return.
	OBSDataAutoRelease message = raw;
	obs_source_t *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	const int type = int(calldata_int(params, "event_type"));
	if (!source || !message)
		return;
	// Type 12 is logged and goes no further. Types 25 and 28 both become game capture events, with
	// 28 marking the game as captured.
	withInstance([&](VTOBasic &main) {
		if (type == 12) {
			const char *plugin = obs_data_get_string(message, "vstPlugin");
			if (plugin && *plugin)
				log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"vstPlugin", plugin}},
				       "[VST Plug-in: %p] New vst plugin: '%s' selected.", static_cast<void *>(source),
				       plugin);
			return;
		}
		if (type != 25 && type != 28)
			return;
		// obs_data_get_string gives an empty string for a missing key, not null. Without this test
		// a missing executable would be recorded as empty instead of as "Unknown".
		const char *exe = obs_data_has_user_value(message, "game_exe")
					  ? obs_data_get_string(message, "game_exe")
					  : nullptr;
		const std::string executable = exe ? exe : "Unknown";
		const std::string version = obs_data_get_string(message, "game_version");
		const std::string title = obs_data_get_string(message, "game_title");
		const std::string event = obs_data_get_string(message, "game_event_type");
		const char *uuid = obs_source_get_uuid(source);
		// One game captured by two sources gives two records, and one source that moves from game
		// to game gives one for each title.
		const std::string key = title + (uuid ? uuid : "");
		main.addGameCaptureEvent(key, obs_source_get_name(source), obs_source_get_id(source), executable,
					 version, title, event, type == 28);
	});
}

// Works under the mutex because source signals can arrive on different threads. Looking up a new
// key inserts an empty pointer, which marks the first event. That event fixes the version,
// executable and source name; later ones with the same key add to the event list alone.
void VTOBasic::addGameCaptureEvent(const std::string &key, const char *sourceName, const char *sourceId,
				   const std::string &executable, const std::string &version, const std::string &title,
				   const std::string &event, bool captured)
{
	std::lock_guard lock(gameCaptureMutex);
	std::shared_ptr<GameCaptureResult> &record = gameCaptureResults[key];
	if (!record) {
		record = std::make_shared<GameCaptureResult>();
		record->version = version;
		record->title = title;
		record->executable = executable;
		record->sourceName = sourceName ? sourceName : "";
		record->sourceId = sourceId ? sourceId : "";
	}
	record->addEvent(event, captured);
}

// Counts keys, not events: three events for the same title and source count as one.
size_t VTOBasic::gameCaptureRecordCount()
{
	std::lock_guard lock(gameCaptureMutex);
	return gameCaptureResults.size();
}

// ---- Sponsor sources ----

bool VTOBasic::setZibboSponsorSourceSetting(obs_source_t *source)
{
	if (!source) {
		log_warn(false, k_module, __FILE__, __LINE__, "Zibbo source is empty");
		return false;
	}
	VTOPlatformBase *platform = VTOPlatformApi::instance()->getExistedPlatformByType(k_zibbo_service_type);
	if (!platform) {
		log_warn(false, k_module, __FILE__, __LINE__, "Zibbo Platform is empty");
		return false;
	}
	const QVariantMap record = platform->syncChannelInfo();
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_data_set_string(settings, "channelId",
			    record.value(channel_data::g_subChannelId).toString().toUtf8().constData());
	// All three addresses are read even after one turns out empty, and a single empty one makes
	// the result false.
	bool complete = true;
	for (const char *key : {"chatDonationUrl", "videoDonationUrl", "missionDonationUrl"}) {
		const QString url = extra_url(record, key);
		complete = complete && !url.isEmpty();
		obs_data_set_string(settings, key, url.toUtf8().constData());
	}
	// The source is told to update only when all three addresses are present.
	if (!complete) {
		log_warn(false, k_module, __FILE__, __LINE__, "Zibbo Platform DonationUrl is empty");
		return false;
	}
	obs_source_update(source, settings);
	return true;
}

// The name must match exactly, case included. Each source is tried on its own, so a failure for
// one does not stop the rest.
void VTOBasic::setAllZibboSourceSetting(const QString &platformName)
{
	if (platformName != QLatin1String("ZIBBO"))
		return;
	const std::vector<OBSSource> sponsors = zibbo_sponsor_sources();
	for (const OBSSource &source : sponsors)
		setZibboSponsorSourceSetting(source);
}

void VTOBasic::removeZibboSponsorSource()
{
	const std::vector<OBSSource> sponsors = zibbo_sponsor_sources();
	for (const OBSSource &source : sponsors)
		obs_source_remove(source);
	// With nothing removed the undo history is kept. Otherwise it is cleared, since its entries
	// may still refer to the removed sources.
	if (sponsors.empty())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "exist zibbo sponsor source, and delete the undo queue.");
	UndoStack().clear();
}

// Returns an empty string when the host is not a web address or the channel id is missing, which
// bSuccessGetZibboSourceUrl takes as nothing to open. Checking the scheme matters because the
// result goes to the desktop's URL handler, which also opens other kinds.
QString VTOBasic::zibboProfitUrl(const QString &host, const QString &subChannelId)
{
	const QUrl base(host);
	if ((base.scheme() != QLatin1String("https") && base.scheme() != QLatin1String("http")) ||
	    base.host().isEmpty() || subChannelId.isEmpty())
		return QString();
	QString root = host;
	while (root.endsWith(QLatin1Char('/')))
		root.chop(1);
	// Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb". Both values go into a
	// single arg call, as a second chained call would take a "%2" inside the host for its own
	// placeholder.
	return QStringLiteral("%1/%2/createProfit").arg(root, QString::fromUtf8(QUrl::toPercentEncoding(subChannelId)));
}

// Tests the same three addresses that setZibboSponsorSourceSetting needs. It returns false even
// when the user goes to the verification page, because the addresses are still missing at that
// point. Without a platform it returns false and shows no dialog.
bool VTOBasic::bSuccessGetZibboSourceUrl(QWidget *parent)
{
	VTOPlatformBase *platform = VTOPlatformApi::instance()->getExistedPlatformByType(k_zibbo_service_type);
	if (!platform) {
		log_warn(false, k_module, __FILE__, __LINE__, "Zibbo Platform is empty");
		return false;
	}
	const QVariantMap record = platform->syncChannelInfo();
	if (!extra_url(record, "chatDonationUrl").isEmpty() && !extra_url(record, "videoDonationUrl").isEmpty() &&
	    !extra_url(record, "missionDonationUrl").isEmpty())
		return true;
	log_warn(false, k_module, __FILE__, __LINE__, "Zibbo Platform DonationUrl is empty");
	const VTOAlertView::Button chosen =
		VTOAlertView::warning(parent, lookup_text("Alert.Title"), lookup_text("ZIBBOSponsor.GetUrlFail"),
				      {{QDialogButtonBox::Open, lookup_text("ZIBBOSponsor.GotoVerification")},
				       {QDialogButtonBox::Cancel, lookup_text("Cancel")}},
				      QDialogButtonBox::NoButton);
	if (chosen == QDialogButtonBox::Open) {
		const QString url =
			zibboProfitUrl(g_vtoZibboStudioHost(), record.value(channel_data::g_subChannelId).toString());
		if (!url.isEmpty())
			QDesktopServices::openUrl(QUrl(url));
	}
	return false;
}
