/*
 * Compares a source's old and new settings and records what the user chose. The entry function
 * picks rows by the source's icon type; a row checks the source id where several kinds could share
 * a type, reads its keys and usually passes old and new value to compare_row, which decides
 * whether write_records runs. Some rows write content records directly, where one setting has
 * several parts. Nothing is kept between calls.
 */
#include "source-content-action.hpp"

#include "action-log.hpp"

#include <libobs-vto/private-data.h>

#include <cstdint>
#include <cstring>
#include <string>

// On Linux the capture types are the Debian modules' (PulseAudio, V4L2,
// XComposite, XSHM, FreeType 2), read under the keys those modules expose.
namespace {

// Borrowed pointers for the length of one call; the entry function's by-value parameters hold the
// references that keep them valid.
struct Context {
	obs_source_t *source;
	const char *id;
	obs_data_t *before;
	obs_data_t *after;
	bool force;
};

// A null id matches every name, so the icon type alone decides in that case.
bool names(const Context &c, const char *id)
{
	return !c.id || std::strcmp(c.id, id) == 0;
}

// A missing key reads as an empty string, and as 0 in num(), so "not set" and "empty" compare as
// equal.
QString str(obs_data_t *data, const char *key)
{
	return QString::fromUtf8(obs_data_get_string(data, key));
}

long long num(obs_data_t *data, const char *key)
{
	return obs_data_get_int(data, key);
}

// Looks up the readable name stored beside a setting: for "device_id" it reads
// "device_id_selected_name".
QString companion_name(obs_data_t *data, const char *key)
{
	return str(data, (std::string(key) + "_selected_name").c_str());
}

// The three records of one chosen value. A row without a kind writes no text
// record, one without a label no action record.
void write_records(const Context &c, const char *kind, const char *label, const char *contentKey, const QString &value)
{
	const QByteArray text = value.toUtf8();
	const char *id = c.id ? c.id : "";
	if (kind)
		send_action_log_text(id, kind, text.constData());
	if (label) {
		// Only the kind "modeEvent" makes the action "modeSelected"; any other kind, or none,
		// gives "confirmed".
		const bool mode = kind && std::strcmp(kind, "modeEvent") == 0;
		send_action_log(
			ActionLogEvent("button", QString::fromUtf8(label), mode ? "modeSelected" : "confirmed", value));
	}
	send_source_content_log(id, contentKey, text.constData());
}

// The common row: compared values, the force flag where the row honours it,
// nothing for an empty new value unless the row's value is never empty.
void compare_row(const Context &c, const QString &before, const QString &after, bool honoursForce, bool neverEmpty,
		 const QString &value, const char *kind, const char *label, const char *contentKey)
{
	// Before and after decide, value is what gets written. Equal texts are recorded only if the
	// call is forced and the row honours it. Force does not help an empty new value: unless
	// neverEmpty is set, the next test still drops it.
	if (before == after && !(honoursForce && c.force))
		return;
	if (!neverEmpty && after.isEmpty())
		return;
	write_records(c, kind, label, contentKey, value);
}

void string_row(const Context &c, const char *key, const char *kind, const char *label, const char *contentKey,
		bool honoursForce = false)
{
	const QString after = str(c.after, key);
	compare_row(c, str(c.before, key), after, honoursForce, false, after, kind, label, contentKey);
}

template<typename Names>
void named_int_row(const Context &c, const char *key, Names name, const char *contentKey, const char *label)
{
	// Both numbers are turned into names before they are compared. For the timer, 1 to 2 writes
	// "flip", while 1 to 9 has no name and writes nothing.
	const QString after = name(num(c.after, key));
	compare_row(c, name(num(c.before, key)), after, false, false, after, "editEvent", label, contentKey);
}

QString from_list(long long value, std::initializer_list<const char *> list)
{
	// Checked before the pointer is moved; a number outside the list gives an empty name, which
	// compare_row drops.
	if (value < 0 || value >= static_cast<long long>(list.size()))
		return {};
	return QString::fromLatin1(*(list.begin() + value));
}

void image(const Context &c)
{
	if (!names(c, "image_source"))
		return;
	const QString after = str(c.after, "file");
	// The whole path is compared but only its short form written, so going from "x.png" to "y.png"
	// is a change recorded as ".png".
	compare_row(c, str(c.before, "file"), after, false, false, file_extension_form(after), "editEvent", "image",
		    "file");
}

void colour(const Context &c)
{
	if (!names(c, "color_source"))
		return;
	// Reduced to 32 bits, so a negative or sign-extended setting compares equal to its unsigned
	// form. 4278190335 is written as "ABGR#FF0000FF"; leading zeros are not printed.
	const auto before = static_cast<uint32_t>(num(c.before, "color"));
	const auto after = static_cast<uint32_t>(num(c.after, "color"));
	const QString value = QString::asprintf("ABGR#%X", after);
	compare_row(c, QString::number(before), QString::number(after), true, true, value, "editEvent", "colorPanel",
		    "color");
}

// Input and output capture share this row, and the label tells them apart. Devices are compared by
// id, but the record carries the readable name.
void audio_device(const Context &c, const char *label)
{
	if (c.id && std::strcmp(c.id, "pulse_input_capture") != 0 && std::strcmp(c.id, "pulse_output_capture") != 0)
		return;
	const QString after = str(c.after, "device_id");
	compare_row(c, str(c.before, "device_id"), after, true, false, companion_name(c.after, "device_id"),
		    "editEvent", label, "audioDeviceName");
}

void process_audio(const Context &c)
{
	// No Linux module captures one application's audio; kept for sources
	// loaded from elsewhere.
	if (!names(c, "wasapi_process_output_capture"))
		return;
	const QString after = str(c.after, "window");
	// Without kind and label, write_records leaves just the content record.
	compare_row(c, str(c.before, "window"), after, true, false, companion_name(c.after, "window"), nullptr, nullptr,
		    "window");
}

void camera(const Context &c)
{
	if (!names(c, "v4l2_input"))
		return;
	const QString before = str(c.before, "device_id");
	const QString after = str(c.after, "device_id");
	compare_row(c, before, after, true, false, companion_name(c.after, "device_id"), "editEvent",
		    "videoCaptureDevice", "cameraDeviceName");

	// Repeats the conditions of compare_row, which returns no result: the source is notified
	// exactly when a device was chosen or the call was forced, and never for an empty device.
	if (after.isEmpty() || !(c.force || before != after))
		return;
	OBSDataAutoRelease note = obs_data_create();
	obs_data_set_string(note, "method", "notify_user_confirm");
	vto_source_set_private_data(c.source, note);
}

void capture_card(const Context &c)
{
	if (!names(c, "decklink-input"))
		return;
	const QString after = str(c.after, "device_hash");
	compare_row(c, str(c.before, "device_hash"), after, true, false, companion_name(c.after, "device_hash"),
		    nullptr, nullptr, "deviceName");
}

// Reads the flag from the same settings as the text, so switching between local file and remote
// address counts as a change whenever the two texts differ.
QString location(obs_data_t *data, const char *remoteKey)
{
	return obs_data_get_bool(data, "is_local_file") ? str(data, "local_file") : str(data, remoteKey);
}

void browser(const Context &c)
{
	if (!names(c, "browser_source"))
		return;
	const QString after = location(c.after, "url");
	compare_row(c, location(c.before, "url"), after, true, false, percent_encode_twice(after), "editEvent", "web",
		    "url");
}

void media(const Context &c)
{
	if (!names(c, "ffmpeg_source"))
		return;
	const QString after = location(c.after, "input");
	// Force is not honoured here: confirming the same file again writes nothing.
	compare_row(c, location(c.before, "input"), after, false, false, file_extension_form(after), "editEvent",
		    "video", "mediaFile");
}

void text(const Context &c)
{
	if (!names(c, "text_ft2_source"))
		return;
	string_row(c, "text", nullptr, "text", "text");

	// obs_data_get_obj hands back a reference of its own, which the auto-release holder gives up
	// on each return.
	OBSDataAutoRelease fontAfter = obs_data_get_obj(c.after, "font");
	if (!fontAfter)
		return;
	OBSDataAutoRelease fontBefore = obs_data_get_obj(c.before, "font");
	const QString face = str(fontAfter, "face");
	// A face is reported when there was no font before, or when both faces were set by the user
	// and differ. If just one of them is a default, nothing is reported.
	bool report = !fontBefore;
	if (fontBefore && obs_data_has_user_value(fontBefore, "face") && obs_data_has_user_value(fontAfter, "face"))
		report = face != str(fontBefore, "face");
	if (report && !face.isEmpty())
		send_source_content_log(c.id ? c.id : "", "fontFamily", face.toUtf8().constData());
}

void window_capture(const Context &c)
{
	// XComposite has no capture method to choose; only the window.
	if (!names(c, "xcomposite_input"))
		return;
	string_row(c, "capture_window", "editEvent", "window", "window");
}

void monitor_capture(const Context &c)
{
	// XSHM has no capture method either; the screen is a number.
	if (!names(c, "xshm_input"))
		return;
	// Compared as numbers because screen 0 is a valid choice; whether there is something to write
	// depends on the name.
	if (!c.force && num(c.before, "screen") == num(c.after, "screen"))
		return;
	const QString name = companion_name(c.after, "screen");
	if (name.isEmpty())
		return;
	write_records(c, nullptr, "monitor", "display", name);
}

QString game_mode(obs_data_t *data)
{
	// The mode text wins whenever the user has set it. The boolean counts only without it: true
	// gives "any_fullscreen", false gives "window".
	if (!obs_data_has_user_value(data, "capture_any_fullscreen") || obs_data_has_user_value(data, "capture_mode"))
		return str(data, "capture_mode");
	return obs_data_get_bool(data, "capture_any_fullscreen") ? QStringLiteral("any_fullscreen")
								 : QStringLiteral("window");
}

void game_capture(const Context &c)
{
	// No Linux module; kept for sources loaded from elsewhere.
	if (!names(c, "game_capture"))
		return;
	const QString after = game_mode(c.after);
	compare_row(c, game_mode(c.before), after, true, false, after, "modeEvent", "game", "captureMode");
	// Runs even if the mode stayed the same, so picking another window in window mode is recorded
	// by itself.
	if (after == QLatin1String("window"))
		string_row(c, "window", "editEvent", "game", "captureWindow");
}

void screen_capture(const Context &c)
{
	if (!names(c, "screen_capture"))
		return;
	const auto type_name = [](long long type) {
		return from_list(type, {"Display Capture", "Window Capture", "Application Capture"});
	};
	// This copy chooses the branch below, with an unknown type treated as 0. The names further
	// down use the raw number: type 7 has no name, so no method is recorded, yet the display is
	// still compared.
	long long typeAfter = num(c.after, "type");
	if (typeAfter < 0 || typeAfter > 2)
		typeAfter = 0;
	const QString nameBefore = type_name(num(c.before, "type"));
	const QString nameAfter = type_name(num(c.after, "type"));
	const char *id = c.id ? c.id : "";
	if (nameBefore != nameAfter && !nameAfter.isEmpty())
		send_source_content_log(id, "captureMethod", nameAfter.toUtf8().constData());
	if (typeAfter == 0 || typeAfter == 1) {
		const char *key = typeAfter == 0 ? "display" : "window";
		const long long after = num(c.after, key);
		// Zero is a valid display or window number; negative ones are skipped.
		if (after != num(c.before, key) && after >= 0)
			send_source_content_log(id, key, companion_name(c.after, key).toUtf8().constData());
	} else {
		const QString after = str(c.after, "application");
		if (after != str(c.before, "application") && !after.isEmpty())
			send_source_content_log(id, "application", after.toUtf8().constData());
	}
}

void slide_show(const Context &c)
{
	if (!names(c, "slideshow"))
		return;
	const char *id = c.id ? c.id : "";
	const QString transition = str(c.after, "transition");
	// Letter case is ignored, so "Fade" and "fade" count as the same transition.
	if (transition.compare(str(c.before, "transition"), Qt::CaseInsensitive) != 0 && !transition.isEmpty())
		send_source_content_log(id, "transition", transition.toUtf8().constData());
	for (const auto &[key, contentKey] :
	     {std::pair{"transition_speed", "transitionSpeed"}, std::pair{"slide_time", "timeBetweenSlides"}}) {
		// A speed or time of 0, which is also what a missing key reads as, is not recorded.
		const long long after = num(c.after, key);
		if (after != num(c.before, key) && after != 0)
			send_source_content_log(id, contentKey, std::to_string(after).c_str());
	}
}

void ndi(const Context &c)
{
	// This row and the template rows after it do not check the source id; the icon type alone
	// selects them.
	string_row(c, "ndi_source_name", "editEvent", "NDI\u2122 Source", "sourceName");
}

void text_template(const Context &c)
{
	named_int_row(
		c, "textmotion.template.list",
		[](long long v) { return QString::number(static_cast<unsigned long long>(v)); }, "templateId",
		"Text Template");
}

void chat(const Context &c)
{
	// Template 0 has no name and writes nothing; 3 is written as "Style 3".
	named_int_row(
		c, "ChatSource.Template",
		[](long long v) { return v == 0 ? QString() : QStringLiteral("Style %1").arg(v); }, "templateName",
		"VELTO Chat");
}

void audio_visualiser(const Context &c)
{
	named_int_row(
		c, "visualizer_template_list",
		[](long long v) {
			return from_list(v, {"basic bar", "fillet bar", "linear bar", "gradient bar"});
		},
		"templateName", "Audio Visualizer");
}

void background_template(const Context &c)
{
	string_row(c, "item_id", "editEvent", "Background Template", "templateId");
}

void mobile(const Context &c)
{
	named_int_row(
		c, "output",
		[](long long v) {
			return from_list(v, {"all", "video", "audio"});
		},
		"outputType", "veltoMobile");
}

void timer(const Context &c)
{
	named_int_row(
		c, "template_list",
		[](long long v) {
			return from_list(v, {"basic", "round", "flip", "message"});
		},
		"templateName", "timer");
}

void viewer_count(const Context &c)
{
	const long long before = num(c.before, "viewercount.template");
	const long long after = num(c.after, "viewercount.template");
	// The number's text is never empty, so template 0 is recorded as "0".
	compare_row(c, QString::number(before), QString::number(after), false, true, QString::number(after),
		    "editEvent", "Viewer Count", "templateId");
}

} // namespace

// Keeps the ending when one to four characters follow the last dot: "/a/clip.mp4" gives ".mp4".
// "a.backup", "name." and a text without a dot come back whole.
QString file_extension_form(const QString &text)
{
	const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
	if (dot < 0)
		return text;
	const qsizetype after = text.size() - dot - 1;
	return after >= 1 && after <= 4 ? text.mid(dot) : text;
}

QString percent_encode_twice(const QString &text)
{
	// The second pass encodes the percent signs of the first: "a b" becomes "a%20b" and then
	// "a%2520b". The result is pure ASCII, so reading it as Latin-1 loses nothing.
	return QString::fromLatin1(text.toUtf8().toPercentEncoding().toPercentEncoding());
}

// Returns without a record if the source or either settings object is null. The rows compare
// against the unversioned id, so "text_ft2_source_v2" matches "text_ft2_source", while the icon
// type is looked up by the full id.
void build_source_content_action(OBSSource source, OBSData oldSettings, OBSData newSettings, bool force)
{
	if (!source || !oldSettings || !newSettings)
		return;
	const Context c{source, obs_source_get_unversioned_id(source), oldSettings, newSettings, force};
	switch (static_cast<long long>(obs_source_get_icon_type(obs_source_get_id(source)))) {
	case 1:
		image(c);
		break;
	case 2:
		colour(c);
		break;
	case 3:
		slide_show(c);
		break;
	case 4:
		audio_device(c, "audioCaptureDevice");
		break;
	case 5:
		audio_device(c, "Audio Output Capture");
		break;
	case 6:
		// Two rows share this icon type; each returns at once unless the id is its own, so their
		// order does not matter. The camera and capture card rows below work the same way.
		screen_capture(c);
		monitor_capture(c);
		break;
	case 7:
		window_capture(c);
		break;
	case 8:
		game_capture(c);
		break;
	case 9:
	case 950992916:
		camera(c);
		capture_card(c);
		break;
	case 10:
		text(c);
		break;
	case 11:
		media(c);
		break;
	case 12:
		browser(c);
		break;
	case 14:
		process_audio(c);
		break;
	case 950992898:
		ndi(c);
		break;
	case 950992899:
		text_template(c);
		break;
	case 950992900:
		chat(c);
		break;
	case 950992903:
		audio_visualiser(c);
		break;
	case 950992904:
		background_template(c);
		break;
	case 950992905:
		mobile(c);
		break;
	case 950992907:
		timer(c);
		break;
	case 950992910:
		viewer_count(c);
		break;
	default:
		break;
	}
}
