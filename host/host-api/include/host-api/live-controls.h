#pragma once
// What the go-live controls ask of the host: who asked for the last
// broadcast change, the mixer's mute-all switch, error alerts and SVG icons.

#include <QDialogButtonBox>
#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

// Who asked for a broadcast change. 0: nobody (the panel resets it after
// each request); 1: the remote control, whose stops are not confirmed.
enum ControlSrcType : int {
	ControlSrcNone = 0,
	ControlSrcRemote = 1,
	ControlSrcHotkey = 2,
	ControlSrcApi = 3,
};

// Who asked for the broadcast change now being handled: set before the
// request, answered until the next set (the panel sets 0 when it is done).
void vto_set_broadcast_control(ControlSrcType source);
ControlSrcType vto_previous_broadcast_control_by();

// The mixer's mute-all switch. The front end's mute-all control installs
// both functions; without them the mixer counts as not all muted and muting
// does nothing.
struct VTOMixerHooks {
	std::function<bool()> isAllMuted;
	std::function<void(bool)> muteAll;
};
void vto_set_mixer_hooks(VTOMixerHooks hooks);
bool vto_mixer_is_all_mute();
void vto_mixer_mute_all(bool mute);

// A modal error alert (it passes the alert sink first); returns the pressed
// button as a QDialogButtonBox::StandardButton. buttons and defaultButton
// are QDialogButtonBox values.
int vto_alert_error_message(QWidget *parent, const QString &title, const QString &message, int buttons,
			    int defaultButton);
// The same alert with a label of the caller's on each offered button.
int vto_alert_error_message(QWidget *parent, const QString &title, const QString &message,
			    const QMap<QDialogButtonBox::StandardButton, QString> &buttons, int defaultButton,
			    const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});
// The alert after a failed resource download: Retry answers 1024
// (QDialogButtonBox::Ok), Quit anything else.
int vto_show_download_failed_alert(QWidget *parent);

// An SVG drawn at size logical pixels for the screen's pixel ratio; null
// when the file cannot be drawn. GUI thread only.
QPixmap vto_load_svg(const QString &path, const QSize &size);
