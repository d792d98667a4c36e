#pragma once
// User-action records: text records in the application log (module
// "action-log") and small JSON documents for the back end's action endpoint.
// The documents wait in memory until sending is switched on; deferred ones
// wait, unformatted, until a user is signed in. Callable from any thread.

#include "source-type-names.hpp"

#include <QString>

#include <string>
#include <utility>
#include <vector>

struct ActionLogEvent {
	ActionLogEvent(const QString &event1, const QString &event2, const QString &event3, const QString &targetId);
	ActionLogEvent(const QString &event1, const QString &event2, const QString &event3, const QString &targetId,
		       const QString &resourceId, bool deferred);

	QString event1;
	QString event2;
	QString event3;
	QString targetId;
	QString resourceId;
	// Set when the record is queued as deferred.
	QString eventAt;
	bool deferred = false;
};

// Each waiting list holds at most this many; the oldest go first, with one
// warning for the life of the process.
inline constexpr int k_action_log_list_cap = 1000;

// Local time with its UTC offset, e.g. 2025-03-04T10:20:30.123+09:00.
QString action_log_timestamp();

void send_action_log(ActionLogEvent record);
// Once the back end's connection is known after start-up.
void enable_action_log_sending();
// Once a user is signed in: deferred records carry the user's code.
void enable_deferred_action_logs();
// Sends and empties the pending list; keeps it while no back end is known.
void flush_pending_action_logs();
void flush_deferred_action_logs();

void send_action_log_text(const char *sourceId, const char *kind, const char *value);
void send_source_content_log(const char *sourceId, const char *key, const char *value);
void send_source_content_logs(const char *sourceId, const std::vector<std::pair<std::string, std::string>> &pairs);
void send_group_items_added_action(const std::vector<QString> &names);

// Tests: what waits, oldest first, and a fresh start (flags cleared).
std::vector<QString> pending_action_logs_for_tests();
std::vector<ActionLogEvent> deferred_action_logs_for_tests();
void reset_action_logs_for_tests();
