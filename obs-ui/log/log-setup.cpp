/*
 * Installs the process-wide log routes and keeps the identity that records carry. init_logging
 * stores the session, hooks the engine and signing library callbacks, then starts the journal and
 * adds its global fields; shutdown_logging takes the signing hook and the journal down again. The
 * user codes may change at run time and are guarded by a mutex, while the session is read without
 * one. Qt's messages come in through qt_message_handler.
 */
#include "log-setup.hpp"

#include "engine-log-handlers.hpp"
#include "log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libgatesign/sign-manager.h>
#include <libobs-vto/vto-obs.h>

#include <util/base.h>

#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace {

// Written once before any second thread exists, read-only afterwards.
std::string g_session;

// Guards both codes. They are read by separate calls, so a caller that needs a matching pair can
// still see a change of user between the two.
std::mutex g_user_mutex;
QString g_user_code;
QString g_hashed_user_code;

constexpr const char *k_product_version = "4.4.2.618";
constexpr const char *k_project_name = "velto-log";

bool contains(const QByteArray &text, const char *needle)
{
	return text.contains(needle);
}

void gatesign_log(const char *message, void *)
{
	// The lines name local file paths.
	log_error(true, "libgatesign", __FILE__, __LINE__, "%s", message ? message : "");
}

} // namespace

uint64_t fnv1a_64(std::string_view bytes)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	// The byte is unsigned so that values above 127 are not sign-extended into the upper bits of
	// the hash. Empty input returns the starting value unchanged.
	for (const unsigned char byte : bytes) {
		hash ^= byte;
		hash *= 0x100000001b3ull;
	}
	return hash;
}

std::string machine_hash(const QString &mac)
{
	const QByteArray utf8 = mac.toUtf8();
	// Sixteen hex digits and the terminating null. The format pads with leading zeros, so the text
	// has the same length for every hash.
	char text[17];
	snprintf(text, sizeof(text), "%016" PRIx64, fnv1a_64(std::string_view(utf8.constData(), utf8.size())));
	return text;
}

const std::string &logging_session_id()
{
	return g_session;
}

void set_log_user_codes(const QString &userCode, const QString &hashedUserCode)
{
	std::lock_guard lock(g_user_mutex);
	g_user_code = userCode;
	g_hashed_user_code = hashedUserCode;
	const QByteArray user = userCode.isEmpty() ? QByteArray("veltoDefaultUser") : userCode.toUtf8();
	const QByteArray hashed =
		hashedUserCode.isEmpty() ? QByteArray("Hr_veltoDefaultUser") : hashedUserCode.toUtf8();
	// Still under the lock, so two concurrent calls cannot leave the journal naming one user and
	// the stored codes another.
	vto_set_user_id(user.constData(), 2);
	vto_set_user_id(hashed.constData(), 1);
}

QString log_user_code()
{
	std::lock_guard lock(g_user_mutex);
	return g_user_code;
}

QString log_hashed_user_code()
{
	std::lock_guard lock(g_user_mutex);
	return g_hashed_user_code;
}

bool init_logging(const char *session, const std::chrono::steady_clock::time_point *start_time, const char *sub_session)
{
	// Set first because the journal start and the global field below both read it. A null session
	// becomes "".
	g_session = session ? session : "";

	base_set_log_handler(obs_log_handler, nullptr);
	base_set_log_handler_ex(obs_log_handler_ex);
	base_set_crash_handler(obs_crash_handler, nullptr);
	setSignLogHandler(gatesign_log, nullptr);

	vto_velto_log_init(k_product_version, k_project_name, g_session.c_str());

	vto_add_global_field("veltoSession", g_session.c_str(), 0);
	vto_add_global_field("OSType", "Linux", 0);
	// The field is left out altogether when there is no sub-session.
	if (sub_session && *sub_session)
		vto_add_global_field("veltoSubSession", sub_session, 0);
	vto_add_global_field("hashMac", machine_hash(vto_get_local_mac()).c_str(), 0);

	// Without a start time from the caller, the run is counted from this call.
	vto_runtime_stats(1, start_time ? *start_time : std::chrono::steady_clock::now(), {});
	vto_set_log_handler(journal_record_handler, nullptr);
	return true;
}

void shutdown_logging()
{
	// Unhooked before the cleanup, so the signing library no longer sends lines to a journal that
	// is closing.
	setSignLogHandler(nullptr, nullptr);
	vto_log_cleanup();
	vto_reset_log_handler();
}

void qt_message_handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
	const QByteArray text = message.toLocal8Bit();

	// These two warnings are written at warning level under another module, and the return keeps
	// them from being logged again below.
	if (type == QtWarningMsg && (contains(text, "QMetaObject::invokeMethod: No such method") ||
				     contains(text, "QMetaMethod::invoke: Unable to handle unregistered datatype"))) {
		// A call by name that went nowhere is our fault, not Qt's noise.
		log_warn(false, "main/main-frame", __FILE__, __LINE__, "%s", text.constData());
		return;
	}

	const char *format = nullptr;
	// Holds for every type except fatal, which is raised to info. The original severity stays
	// readable in the text prefix.
	vto_log_level_t level = VTO_LOG_DEBUG;
	switch (type) {
	case QtDebugMsg:
		format = "[QT::Debug] %s";
		break;
	case QtWarningMsg:
		format = "[QT::Warning] %s";
		break;
	case QtCriticalMsg:
		format = "[QT::Critical] %s";
		break;
	case QtFatalMsg:
		format = "[QT::Fatal] %s";
		level = VTO_LOG_INFO;
		break;
	case QtInfoMsg:
		format = "[QT::Info] %s";
		break;
	default:
		return;
	}
	// The message is passed as an argument, never as the format, so a '%' in Qt's text is not
	// expanded.
	log_at(false, level, "QTLog", context.file, context.line, format, text.constData());
}
