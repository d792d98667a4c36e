/*
 * Lets modules drive the studio's mixer, remember who controls the broadcast, raise alerts and
 * load SVG icons without knowing the main window. An alert is built as a request, offered first to
 * the test answers and then to the presenter; if neither takes it, a warning is logged and a fixed
 * button is returned. Mixer hooks are copied under their mutex and called outside it.
 */
#include "host-api/live-controls.h"

#include "alert-presenter.h"

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <libjournal/journal.h>

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>

#include <atomic>
#include <mutex>

namespace {

constexpr const char *k_module = "host-api/live-controls";

std::atomic<int> control_source{ControlSrcNone};

std::mutex hooks_mutex;
VTOMixerHooks mixer_hooks;

// A test's answer first, else the presenter's; empty when neither is there.
std::optional<int> answer_or_present(QWidget *parent, const vto::alerts::AlertRequest &request)
{
	if (const std::optional<int> answered = vto::alerts::answer(request))
		return answered;
	return vto::errors::present_alert(parent, request);
}

// NoButton means that nobody saw the alert, so callers must not take it for a choice of the user.
int show_error_alert(QWidget *parent, const vto::alerts::AlertRequest &request)
{
	if (const std::optional<int> shown = answer_or_present(parent, request))
		return *shown;
	const QByteArray text = request.message.toUtf8();
	vto_warn(false, k_module, __FILE__, __LINE__, 1, "no alert presenter, error alert not shown: %s",
		 text.constData());
	return QDialogButtonBox::NoButton;
}

} // namespace

void vto_set_broadcast_control(ControlSrcType source)
{
	control_source = source;
}

ControlSrcType vto_previous_broadcast_control_by()
{
	return ControlSrcType(control_source.load());
}

void vto_set_mixer_hooks(VTOMixerHooks hooks)
{
	// Both hooks are replaced together; one left empty in the new set makes its call do nothing,
	// or answer false for the mute question.
	std::lock_guard lock(hooks_mutex);
	mixer_hooks = std::move(hooks);
}

bool vto_mixer_is_all_mute()
{
	std::function<bool()> hook;
	{
		std::lock_guard lock(hooks_mutex);
		// Calling the copy after the lock is gone lets a hook set new hooks or ask the mixer again
		// without a deadlock.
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

int vto_alert_error_message(QWidget *parent, const QString &title, const QString &message, int buttons,
			    int defaultButton)
{
	vto::alerts::AlertRequest request;
	request.kind = QStringLiteral("critical");
	request.title = title;
	request.message = message;
	request.buttons = buttons;
	request.defaultButton = defaultButton;
	return show_error_alert(parent, request);
}

int vto_alert_error_message(QWidget *parent, const QString &title, const QString &message,
			    const QMap<QDialogButtonBox::StandardButton, QString> &buttons, int defaultButton,
			    const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	vto::alerts::AlertRequest request;
	request.kind = QStringLiteral("critical");
	request.title = title;
	request.message = message;
	// Each map entry gives both a button bit and its label, so a button cannot be shown here
	// without the text chosen for it.
	for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
		request.buttons |= it.key();
		request.buttonLabels.insert(it.key(), it.value());
	}
	request.defaultButton = defaultButton;
	request.timeoutMs = timeoutMs;
	request.properties = properties;
	return show_error_alert(parent, request);
}

// Ok stands for "retry" and Cancel for "quit"; the labels say so to the user, but callers compare
// the standard buttons.
int vto_show_download_failed_alert(QWidget *parent)
{
	vto::alerts::AlertRequest request;
	request.kind = QStringLiteral("warning");
	request.title = QString::fromUtf8(vto_translate("Alert.Title"));
	request.message = QString::fromUtf8(vto_translate("Resource.DownloadFailed"));
	request.buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
	request.defaultButton = QDialogButtonBox::Ok;
	request.buttonLabels = {
		{QDialogButtonBox::Ok, QString::fromUtf8(vto_translate("Retry"))},
		{QDialogButtonBox::Cancel, QString::fromUtf8(vto_translate("Resource.DownloadFailed.Quit"))}};
	if (const std::optional<int> shown = answer_or_present(parent, request))
		return *shown;
	vto_warn(false, k_module, __FILE__, __LINE__, 1, "no alert presenter, download-failed alert not shown");
	// An alert nobody could show counts as Cancel, so a caller that retries on Ok does not loop
	// unseen.
	return QDialogButtonBox::Cancel;
}

QPixmap vto_load_svg(const QString &path, const QSize &size)
{
	if (size.isEmpty())
		return {};
	const QScreen *screen = QGuiApplication::primaryScreen();
	const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
	// The ratio is part of the key because the same icon needs other pixels on another screen:
	// 24x24 at ratio 2 is drawn as 48x48. A file changed on disk keeps its cached picture while
	// the key stays in the cache.
	const QString key =
		QStringLiteral("vto-svg:%1:%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
	QPixmap pixmap;
	if (QPixmapCache::find(key, &pixmap))
		return pixmap;

	QSvgRenderer renderer(path);
	// A failed load is not cached, so the next call tries the file again.
	if (!renderer.isValid())
		return {};
	pixmap = QPixmap(size * ratio);
	// A new pixmap has undefined content; without the fill, the clear parts of the icon would show
	// it.
	pixmap.fill(Qt::transparent);
	{
		// The inner block ends the painter before the pixmap is changed and shared with the cache.
		QPainter painter(&pixmap);
		painter.setRenderHint(QPainter::Antialiasing);
		renderer.render(&painter);
	}
	// Set after drawing, so the renderer filled the full pixel size; from here on the pixmap
	// reports its logical size.
	pixmap.setDevicePixelRatio(ratio);
	QPixmapCache::insert(key, pixmap);
	return pixmap;
}
