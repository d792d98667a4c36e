#include "host-api/live-controls.h"

#include <QDialogButtonBox>

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> current_control{ControlSrcNone};
std::atomic<int> previous_control{ControlSrcNone};

std::mutex hooks_mutex;
VTOMixerHooks mixer_hooks;

} // namespace

void vto_set_broadcast_control(ControlSrcType source)
{
	previous_control = current_control.exchange(source);
}

ControlSrcType vto_previous_broadcast_control_by()
{
	return ControlSrcType(previous_control.load());
}

void vto_set_mixer_hooks(VTOMixerHooks hooks)
{
	std::lock_guard lock(hooks_mutex);
	mixer_hooks = std::move(hooks);
}

bool vto_mixer_is_all_mute()
{
	std::function<bool()> hook;
	{
		std::lock_guard lock(hooks_mutex);
		hook = mixer_hooks.isAllMuted;
	}
	return hook ? hook() : false;
}

void vto_mixer_mute_all(bool mute)
{
	std::function<void(bool)> hook;
	{
		std::lock_guard lock(hooks_mutex);
		hook = mixer_hooks.muteAll;
	}
	if (hook)
		hook(mute);
}

// TODO(host-api alerts): show the error alert through the alert sink and the widget library's presenter.
int vto_alert_error_message(QWidget *, const QString &, const QString &, int, int defaultButton)
{
	return defaultButton;
}

// TODO(host-api svg): draw the SVG for the screen's pixel ratio.
QPixmap vto_load_svg(const QString &, const QSize &)
{
	return {};
}
