/*
 * Connects the engine's log and crash callbacks to the journal. A log line has its level
 * translated and then goes through log_engine_line, which also searches warnings and errors for
 * signs of a graphics fault and calls the registered listener. A crash is formatted, logged, shown
 * in an alert for a bounded time and ends the process. The alert timeout and the listener are
 * atomics, so one thread may set them while another is logging or crashing.
 */
#include "engine-log-handlers.hpp"

#include "log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/log-format.h>
#include <libwidgetkit/VTOAlertView.h>

#include <obs-app.hpp>

#include <QCoreApplication>

#include <util/base.h>

#include <atomic>
#include <cstdio>
#include <optional>

namespace {

constexpr const char *k_obs_module = "obs";
constexpr size_t k_crash_buffer_size = 1024;
// Leading parts of known crash messages. crash_reason_key returns the matching entry alone, so
// crashes that differ only in an id or a size share one reason.
constexpr const char *k_crash_reasons[] = {
	"Out of memory while trying to allocate",
	"obs-hotkey: Could not find hotkey id",
};

std::atomic<long long> g_crash_alert_timeout_ms{30000};
std::atomic<graphics_fault_listener_t> g_graphics_fault_listener{nullptr};

constexpr std::string_view k_graphics_fault_signs[] = {
	"EGL_BAD_",    "Failed to make context current", "Failed to reset current context", "glGetError returned",
	"(GL) failed",
};

// An empty result means the number is no ordinary log level: obs_log_handler drops such a line,
// while obs_log_handler_ex still checks it for a subprocess exception.
std::optional<vto_log_level_t> journal_level(int obs_level)
{
	switch (obs_level) {
	case 100:
		return VTO_LOG_ERROR;
	case 200:
		return VTO_LOG_WARN;
	case 300:
		return VTO_LOG_INFO;
	case 400:
		return VTO_LOG_DEBUG;
	default:
		return std::nullopt;
	}
}

// A plain QApplication (tests, or before OBSApp exists) has no texts.
QString app_text(const char *key)
{
	const char *out = nullptr;
	if (auto *app = App(); app && app->TranslateString(key, &out) && out)
		return QString::fromUtf8(out);
	return QString::fromUtf8(key);
}

void show_crash_alert(const std::string &text)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return;
	// The lambda may run after the wait has ended. If the application object is gone by then, the
	// guarded pointer is null and no alert is built.
	const vto::QObjectPtr<QCoreApplication> guarded(app);
	// Captured by value: the alert may outlive the wait.
	auto show = [guarded, text]() {
		if (!guarded)
			return;
		const QString title = app_text("obs.engine.error.title");
		QString content = app_text("obs.engine.error.content");
		content.replace(QStringLiteral("%1"), QString::fromUtf8(text.c_str()));
		VTOAlertView::information(nullptr, title, content, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	};
	// An application thread that is itself stuck, or an alert nobody closes,
	// must not keep the process alive.
	vto_sync_invoke_for(app, show, crash_alert_timeout(), false);
}

} // namespace

void set_crash_alert_timeout(std::chrono::milliseconds timeout)
{
	g_crash_alert_timeout_ms.store(timeout.count());
}

std::chrono::milliseconds crash_alert_timeout()
{
	return std::chrono::milliseconds(g_crash_alert_timeout_ms.load());
}

namespace {

void log_engine_line(bool personal, int obs_level, vto_log_level_t level, const vto_log_fields_t &fields,
		     const char *format, va_list args)
{
	// Levels past warning cannot be graphics faults, so they go on unformatted. A va_list does not
	// tell how many arguments it holds, hence -1 in place of the count.
	if (level > VTO_LOG_WARN) {
		vto_logvaex(personal, level, k_obs_module, nullptr, 0, fields, -1, format, args);
		return;
	}
	// Formatted once, here: the text is read for a graphics fault as well.
	const std::string text = vto_log_format(format, args);
	// The finished text is passed as the format with a count of 0, so a '%' inside it is written
	// as it stands and not expanded a second time.
	vto_logex(personal, level, k_obs_module, nullptr, 0, fields, 0, text.c_str());
	// Loaded once into a local: a listener reset to null on another thread cannot slip in between
	// the test and the call.
	const graphics_fault_listener_t listener = g_graphics_fault_listener.load();
	if (listener && is_graphics_fault(obs_level, text))
		listener();
}

} // namespace

bool is_graphics_fault(int obs_level, std::string_view text)
{
	// The level decides first: "EGL_BAD_ALLOC" in an error line matches the sign "EGL_BAD_" and
	// gives true, while the same text at LOG_INFO gives false.
	if (obs_level != LOG_ERROR && obs_level != LOG_WARNING)
		return false;
	for (const std::string_view sign : k_graphics_fault_signs)
		if (text.find(sign) != std::string_view::npos)
			return true;
	return false;
}

void set_graphics_fault_listener(graphics_fault_listener_t listener)
{
	g_graphics_fault_listener.store(listener);
}

void obs_log_handler(int level, const char *format, va_list args, void *)
{
	const auto mapped = journal_level(level);
	if (!mapped)
		return;
	log_engine_line(false, level, *mapped, {}, format, args);
}

void obs_log_handler_ex(bool personal, int level, const char *format, va_list args, const vto_log_field_pair *fields,
			int field_count)
{
	// A null fields pointer gives an empty list, whatever field_count says.
	vto_log_fields_t list;
	for (int i = 0; fields && i < field_count; ++i)
		list.emplace_back(fields[i].first, fields[i].second);

	if (const auto mapped = journal_level(level)) {
		log_engine_line(personal, level, *mapped, list, format, args);
		return;
	}
	// What is left is a level without a journal counterpart. It is used only as a subprocess
	// exception with exactly two fields, "process" and "pid", in either order; anything else is
	// dropped.
	if (level != VTO_LOG_SUBPROCESS_EXCEPTION || list.size() != 2)
		return;

	const char *process = nullptr;
	const char *pid = nullptr;
	for (const auto &[key, value] : list) {
		if (!key)
			continue;
		const std::string_view name(key);
		if (name == "process")
			process = value;
		else if (name == "pid")
			pid = value;
	}
	if (process && pid)
		vto_subprocess_exception(process, pid);
}

std::string crash_reason_key(const std::string &text)
{
	// "Out of memory while trying to allocate 4096 bytes" gives "Out of memory while trying to
	// allocate". The entries are tried in order and the first match wins.
	for (const char *reason : k_crash_reasons) {
		if (text.find(reason) != std::string::npos)
			return reason;
	}
	return text;
}

std::string format_crash_message(const char *format, va_list args)
{
	char buffer[k_crash_buffer_size];
	// A null format or a formatting error gives an empty message, so the crash is still logged and
	// shown.
	if (!format || vsnprintf(buffer, sizeof(buffer), format, args) < 0)
		buffer[0] = '\0';
	return buffer;
}

void obs_crash_handler(const char *format, va_list args, void *)
{
	const std::string text = format_crash_message(format, args);
	const std::string reason = crash_reason_key(text);
	// The short reason goes into a field and the full text into the message. The reason string has
	// to outlive the log call, as the field is built from its c_str().
	const vto_log_fields_t fields{{"PTSLogType", "event"}, {"EngineCrash", reason.c_str()}};
	log_ex(false, VTO_LOG_ERROR, "main/notice", __FILE__, __LINE__, fields,
	       "bcrash is called from libobs, reason: %s", text.c_str());

	// Comes after the log call because the alert can block up to the timeout; the crash is already
	// recorded by then.
	show_crash_alert(text);
	vto_process_terminate(VTOCode::engine_crash);
}

// Returns true for every record without looking at it.
bool journal_record_handler(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
			    const char *, void *)
{
	return true;
}
