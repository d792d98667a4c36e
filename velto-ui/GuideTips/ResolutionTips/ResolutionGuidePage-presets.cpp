// The guide's presets, lookups, apply and channel checks: everything of the
// guide that works without its dialog.

#include "ResolutionGuidePage.h"

#include "VTOPlatformApi/VTOServerStreamHandler.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "window-basic-main-outputs.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// The base's tip reads the busy outputs from the guide.
const bool k_output_state_registered = [] {
	// The lambda runs when this constant is initialised, so the source is registered without any
	// explicit call.
	ResolutionCannotTip::setOutputStateSource(&ResolutionGuidePage::getOutputState);
	return true;
}();

constexpr const char *k_module = "ResolutionGuidePage";
// Parses to 1280, 720 and 30, the same values setVideoResolution uses in place of numbers that are
// not positive.
constexpr const char *k_fallback_resolution = "(1280x720/30FPS)";
constexpr const char *k_shopping_live = "Torvu Shopping LIVE";
// The settings page offers no longer interval.
constexpr int k_max_key_interval = 20;

// Both delays are in milliseconds. A tip reads its value when it is shown, so a later change does
// not affect tips already on screen.
std::atomic<int> g_tip_ms{5000};
std::atomic<int> g_spacer_delay_ms{500};

// A function-local static is created on first use, so it does not depend on the order in which
// static objects are initialised.
QVariantList &cached_items()
{
	static QVariantList items;
	return items;
}

} // namespace

void ResolutionGuidePage::setIntervals(int tipMs, int spacerDelayMs)
{
	g_tip_ms = tipMs;
	g_spacer_delay_ms = spacerDelayMs;
}

void ResolutionGuidePage::resetForTesting()
{
	cached_items().clear();
	setIntervals(5000, 500);
}

int ResolutionGuidePage::spacerDelayMs()
{
	return g_spacer_delay_ms.load();
}

QVariantList ResolutionGuidePage::getResolutionItems()
{
	QVariantList &items = cached_items();
	// Only a non-empty list counts as cached. While the sync server manager has nothing to give,
	// each call asks it again.
	if (!items.isEmpty())
		return items;
	items = VTOSyncServerManager::instance()->getResolutionGuide();
	log_info(false, k_module, __FILE__, __LINE__, "get resoltion item size is %d", int(items.size()));
	return items;
}

QString ResolutionGuidePage::getPreferResolutionStringOfPlatform(const QString &platform)
{
	for (const QVariant &value : getResolutionItems()) {
		const QVariantMap entry = value.toMap();
		if (entry.isEmpty())
			continue;
		// The first entry whose name matches, ignoring case, decides. If it has no
		// PreferResolution the result is an empty string; the fallback is only for platforms that
		// are not listed.
		if (entry.value(QStringLiteral("channel_name")).toString().compare(platform, Qt::CaseInsensitive) == 0)
			return entry.value(QStringLiteral("PreferResolution")).toString();
	}
	return QString::fromLatin1(k_fallback_resolution);
}

ResolutionPara ResolutionGuidePage::getPreferResolutionOfPlatform(const QString &platform)
{
	return parseResolution(getPreferResolutionStringOfPlatform(platform));
}

ResolutionPara ResolutionGuidePage::parseResolution(const QString &text)
{
	// Takes the first three runs of digits as width, height and fps, whatever stands between them:
	// "(1280x720/30FPS)" gives 1280, 720 and 30, and "1920x1080/59.94FPS" gives an fps of 59.
	// Fields without a number keep the defaults of ResolutionPara, and a run too large for its
	// type becomes 0.
	static const QRegularExpression number(QStringLiteral("\\d+"));
	ResolutionPara para;
	QRegularExpressionMatchIterator it = number.globalMatch(text);
	for (int index = 0; index < 3 && it.hasNext(); ++index) {
		const QString digits = it.next().captured();
		if (index == 0)
			para.width = digits.toUInt();
		else if (index == 1)
			para.height = digits.toUInt();
		else
			para.fps = digits.toInt();
	}
	return para;
}

bool ResolutionGuidePage::applyResolution(const ResolutionPara &para, bool setBase, bool vertical)
{
	// The video settings go first, and their failure leaves the bit rate untouched. A bit rate of
	// 0 or less means there is none to set. If the second step fails, the new resolution stays in
	// force although the result is false.
	if (!setVideoResolution(int(para.width), int(para.height), para.fps, setBase, vertical))
		return false;
	if (para.bitrate <= 0)
		return true;
	return setBitrateAndKeyInterval(para.bitrate, para.keyInterval);
}

bool ResolutionGuidePage::setVideoResolution(int width, int height, int fps, bool setBase, bool vertical)
{
	// Resetting video and outputs would disturb a running output, so nothing is written while one
	// is active.
	if (vto_is_output_actived()) {
		log_warn(false, k_module, __FILE__, __LINE__, "output is active: the resolution is not changed");
		return false;
	}
	VTOBasic *main = VTOBasic::instance();
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile) {
		log_warn(false, k_module, __FILE__, __LINE__, "no profile: the resolution is not changed");
		return false;
	}
	const uint64_t cx = width > 0 ? uint64_t(width) : 1280;
	const uint64_t cy = height > 0 ? uint64_t(height) : 720;
	config_set_uint(profile, "Video", vertical ? "OutputCXV" : "OutputCX", cx);
	config_set_uint(profile, "Video", vertical ? "OutputCYV" : "OutputCY", cy);
	// Type 1 is the OBS mode that takes the frame rate from the integer in FPSInt.
	config_set_uint(profile, "Video", "FPSType", 1);
	config_set_int(profile, "Video", "FPSInt", fps > 0 ? fps : 30);
	// With setBase the canvas gets the output's size, so the picture is not scaled between them.
	// Without it the canvas keeps its own size. The vertical canvas has its own keys, ending in V.
	if (setBase) {
		config_set_uint(profile, "Video", vertical ? "BaseCXV" : "BaseCX", cx);
		config_set_uint(profile, "Video", vertical ? "BaseCYV" : "BaseCY", cy);
	}
	// Written through a temporary file, so an interrupted save does not leave a half-written
	// profile. The resets come after the last value is set, so they work with the complete new
	// set.
	config_save_safe(profile, "tmp", nullptr);
	main->ResetVideo();
	main->ResetOutputs();
	log_info(false, k_module, __FILE__, __LINE__, "set resolution %dx%d fps %d base %s vertical %s", int(cx),
		 int(cy), fps > 0 ? fps : 30, setBase ? "true" : "false", vertical ? "true" : "false");
	return true;
}

bool ResolutionGuidePage::setBitrateAndKeyInterval(int bitrate, int keyInterval)
{
	if (vto_is_output_actived()) {
		log_warn(false, k_module, __FILE__, __LINE__, "output is active: the bit rate is not changed");
		return false;
	}
	VTOBasic *main = VTOBasic::instance();
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile)
		return false;
	// An interval of 25 is stored as 20. The value -1 passes this test and later means that the
	// stored interval is left alone.
	if (keyInterval > k_max_key_interval) {
		log_warn(false, k_module, __FILE__, __LINE__, "keyframeInterval can not > 20");
		keyInterval = k_max_key_interval;
	}
	// The bit rate is kept in two places, the profile and the stream encoder's JSON file. The
	// profile is saved first, so a false result from the JSON part does not take back the new
	// VBitrate.
	config_set_int(profile, "SimpleOutput", "VBitrate", bitrate);
	config_save_safe(profile, "tmp", nullptr);

	// Only the two keys below are changed; everything else is written back as it was loaded. The
	// wrapper releases the object on every return path.
	OBSDataAutoRelease settings = load_profile_json_data("streamEncoder.json");
	obs_data_set_int(settings, "bitrate", bitrate);
	if (keyInterval != -1)
		obs_data_set_int(settings, "keyint_sec", keyInterval);
	char path[512];
	if (main->ProfileFilePath(path, sizeof(path), "streamEncoder.json") <= 0 || !*path) {
		log_warn(false, k_module, __FILE__, __LINE__, "no path for the stream encoder settings");
		return false;
	}
	return obs_data_save_json_safe(settings, path, "tmp", "bak");
}

bool ResolutionGuidePage::setPlatformPreferResolution(const QString &platform)
{
	ResolutionPara para = getPreferResolutionOfPlatform(platform);
	// Only the shopping service gets a bit rate here. For the others the 0 makes applyResolution
	// stop after the video settings.
	para.bitrate = platform.contains(QLatin1String(k_shopping_live), Qt::CaseInsensitive) ? 2500 : 0;
	return applyResolution(para, true, false);
}

void ResolutionGuidePage::checkResolutionForChannel(QWidget *parent, const QString &uuid)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (store->isLiving())
		return;
	const QVariantMap record = store->getChannelInfo(uuid);
	const int dataType = VTOChannelDataAPI::readValue<int>(record, channel_data::g_data_type, 1);
	const QString name = VTOChannelDataAPI::readValue<QString>(record, QStringLiteral("channel_name"), QString());
	// A channel of type 1 is checked only when its user status is 1; other types are checked
	// whatever their status. A record without a type counts as type 1.
	if (store->getChannelUserStatus(uuid) != 1 && dataType == 1)
		return;
	const int output = VTOChannelDataAPI::readValue<int>(record, channel_data::g_channelDualOutput, 0);
	// A channel set to output 2 is measured against the vertical resolution, but only while dual
	// output is on.
	const bool vertical = vto_is_dual_output_on() && output == 2;
	checkResolutionAndShowTip(parent, name, dataType, vertical);
}

void ResolutionGuidePage::checkResolutionAndShowTip(QWidget *parent, const QString &platform, int dataType,
						    bool vertical)
{
	// The lookup uses the raw name, since the limits are keyed by it; the translated name is only
	// for display.
	if (!isResolutionSupported(platform, dataType, vertical))
		showInvalidResolutionTip(parent, translatePlatformName(platform));
}

bool ResolutionGuidePage::isResolutionSupported(const QString &platform, int dataType, bool vertical)
{
	static const QRegularExpression nonWord(QStringLiteral("\\W+"));
	// Lower case without punctuation or spaces: "My Live-TV" is looked up as "mylivetv".
	const QString key = platform.toLower().remove(nonWord);
	VTOSyncServerManager *policy = VTOSyncServerManager::instance();
	const QVariantMap map = dataType < 3 ? policy->getPlatformFPSMap() : policy->getRtmpFPSMap();
	// No known limits means supported, so a missing policy never raises the tip. Once a platform
	// is listed, a resolution absent from its limits is refused.
	if (map.isEmpty() || !map.contains(key))
		return true;
	const QVariantMap limits = map.value(key).toMap();
	const QString fps = VTOServerStreamHandler::instance()->getOutputFps();
	const QString resolution = VTOServerStreamHandler::instance()->getOutputResolution(vertical);
	if (!limits.contains(resolution))
		return false;
	// The policy gives either one frame rate or a list. With "30" only an output fps of "30"
	// passes; with "30" and "60" either does. The comparison is on text.
	const QVariant allowed = limits.value(resolution);
	if (allowed.typeId() == QMetaType::QString)
		return allowed.toString() == fps;
	return allowed.toStringList().contains(fps, Qt::CaseSensitive);
}

void ResolutionGuidePage::showInvalidResolutionTip(QWidget *parent, const QString &platformDisplayName)
{
	if (!parent)
		return;
	auto *frame = new QFrame(parent, Qt::SubWindow);
	frame->setObjectName(QStringLiteral("CheckInvalidTipFrame"));
	auto *layout = new QHBoxLayout(frame);
	layout->setContentsMargins(0, 0, 0, 0);
	auto *label = new QLabel(lookup_text("ResolutionGuide.InvalidResolution").arg(platformDisplayName), frame);
	label->setObjectName(QStringLiteral("CheckInvalidTip"));
	label->setWordWrap(true);
	auto *close = new QPushButton(frame);
	close->setObjectName(QStringLiteral("CheckInvalidTipCloseBtn"));
	close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	close->setIcon(QIcon(QStringLiteral(":/resource/images/resolution-guide/ic-close.svg")));
	close->setFlat(true);
	// Its look does not depend on the sheet of the window it is placed in.
	frame->setStyleSheet(QStringLiteral(
		"#CheckInvalidTipFrame { background-color: rgba(0, 0, 0, 0.8); border: 1px solid rgba(255, 255, 255, "
		"0.3); }"
		"#CheckInvalidTip { color: #ffffff; font-size: 14px; padding: 8px 0 0 12px; background: transparent; }"
		"#CheckInvalidTipCloseBtn { border: none; background: transparent; padding: 8px; }"));
	layout->addWidget(label, 0, Qt::AlignTop);
	layout->addWidget(close, 0, Qt::AlignTop);
	// Below the window's fields where they leave room (over them it hid the
	// service and its address), else at its usual place.
	constexpr int k_tip_height = 61;
	int top = 110;
	int below = 0;
	for (const QWidget *field : parent->findChildren<QWidget *>()) {
		if (!field->isVisibleTo(parent) ||
		    !(qobject_cast<const QLineEdit *>(field) || qobject_cast<const QComboBox *>(field)))
			continue;
		// The lowest bottom edge of the visible line edits and combo boxes, in the parent's
		// coordinates, plus a gap of 12. If that gives 312, a parent 500 high has room, as 312 +
		// 61 = 373 is within 420, and the tip goes to 312. At a height of 450 the limit is 370, so
		// it stays at 110.
		below = std::max(below, field->mapTo(parent, QPoint(0, field->height())).y() + 12);
	}
	if (below > top && below + k_tip_height <= parent->height() - 80)
		top = below;
	frame->setGeometry(25, top, parent->width() - 50, k_tip_height);
	frame->show();
	// The close button and the timer share one handler, and the guard turns it into a no-op once
	// the frame is gone. deleteLater is needed because the button whose click is being handled is
	// a child of the frame.
	const QPointer<QFrame> guard(frame);
	auto dismiss = [guard] {
		if (!guard)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "frame delete");
		guard->hide();
		guard->deleteLater();
	};
	QObject::connect(close, &QPushButton::clicked, frame, dismiss);
	// With the frame as context, the timer's call is dropped if the parent window destroys the
	// frame first.
	QTimer::singleShot(g_tip_ms.load(), frame, dismiss);
}

int ResolutionGuidePage::getOutputState()
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return 0;
	// The states are bits and can be combined, so a live that is also recorded sets both.
	// OtherOutput depends on the output count alone and may be set together with the others. The
	// result is 0 when nothing is busy or there is no main window object.
	int state = 0;
	const VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (store->isLiving())
		state |= Living;
	if (store->isRecording())
		state |= Recording;
	if (main->VirtualCamActive())
		state |= VirtualCam;
	if (vto_get_active_output_count() != 0)
		state |= OtherOutput;
	return state;
}

void ResolutionGuidePage::showSetResolutionFailedAlert()
{
	// This record has no label and is used only to compose the text. It is read now, not in the
	// queued call, so the message describes the outputs as they were at the failure.
	ResolutionCannotTip record;
	record.updateText();
	// Nothing busy: the failure had another cause (the profile could not be written).
	const QString message = record.text.isEmpty() ? lookup_text("ResolutionGuide.ApplyFailed") : record.text;
	QWidget *view = vto_get_main_view();
	QObject *context = view ? static_cast<QObject *>(view) : QCoreApplication::instance();
	const QPointer<QWidget> parent(view);
	// Queued, so the caller returns before the alert opens. Without a main view the application
	// object carries the call and the alert has no parent; if the view is destroyed first, the
	// call is dropped.
	QMetaObject::invokeMethod(
		context,
		[parent, message] {
			vto_alert_error_message(parent, lookup_text("Notice"), message, QDialogButtonBox::Ok,
						QDialogButtonBox::Ok);
		},
		Qt::QueuedConnection);
}
