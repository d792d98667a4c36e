#pragma once
// Process-wide logging: set up once by main before anything logs, shut down
// last. The engine's log and crash callbacks are routed here too.

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

bool init_logging(const char *session, const std::chrono::steady_clock::time_point *start_time,
		  const char *sub_session);
void shutdown_logging();

void qt_message_handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// 64-bit FNV-1a over bytes.
uint64_t fnv1a_64(std::string_view bytes);
// The machine hash of a MAC address text: FNV-1a of its UTF-8 bytes as
// 16 lower-case hex digits. Analytics records send the same value.
std::string machine_hash(const QString &mac);

// The session given to init_logging ("" before).
const std::string &logging_session_id();

// The signed-in user's user code and hashed user code, process-wide ("" while
// nobody is signed in); read from any thread. Setting them also names the
// user in every later log record: "veltoDefaultUser" and
// "Hr_veltoDefaultUser" stand in for empty codes.
void set_log_user_codes(const QString &userCode, const QString &hashedUserCode);
QString log_user_code();
QString log_hashed_user_code();
