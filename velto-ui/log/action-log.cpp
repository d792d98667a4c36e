/*
 * Collects user-action records and hands them to the back end once that is possible. A record is
 * either formatted at once into the pending list or kept raw in the deferred list; two flags, each
 * set by an enable function that flushes right after, decide when the lists are sent. One mutex
 * guards both lists, while the flags are atomics read outside it. The text and source-content
 * functions bypass the lists and write straight to the application log.
 */
#include "action-log.hpp"

#include "log/log-wrappers.hpp"

#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <host-api/gpop-connection.h>

#include <obs.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {

constexpr const char *k_module = "action-log";

// Every member is read and written with the mutex held.
struct ActionLogState {
	std::mutex mutex;
	std::deque<QString> pending;
	std::deque<ActionLogEvent> deferred;
	bool pendingCapWarned = false;
	bool deferredCapWarned = false;
};

// Built on first use, and C++ makes that initialisation thread-safe, so a record may come from any
// thread or from another static's constructor.
ActionLogState &state()
{
	static ActionLogState s;
	return s;
}

std::atomic<bool> g_sending{false};
std::atomic<bool> g_deferred_enabled{false};

// The object is wrapped in an array of one element, so each record is a complete document of its
// own.
QString to_document(const QJsonObject &object)
{
	return QString::fromUtf8(QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Indented));
}

// The time is a parameter because the two lists differ: a pending record takes the current time, a
// deferred one the time it was queued. The callers add resourceId for the same reason.
QJsonObject record_object(const ActionLogEvent &record, const QString &eventAt)
{
	return QJsonObject{{"eventAt", eventAt},
			   {"event1", record.event1},
			   {"event2", record.event2},
			   {"event3", record.event3},
			   {"targetId", record.targetId}};
}

// Keeps a list within the cap; true the first time it had to drop.
template<typename T> bool trim_to_cap(std::deque<T> &list, bool &warned)
{
	// With a cap of 1000, the 1001st entry pushes out the oldest and the first such call returns
	// true; later drops return false, so the caller warns once.
	if (static_cast<int>(list.size()) <= k_action_log_list_cap)
		return false;
	while (static_cast<int>(list.size()) > k_action_log_list_cap)
		list.pop_front();
	if (warned)
		return false;
	warned = true;
	return true;
}

void warn_cap(const char *list)
{
	log_warn(false, k_module, __FILE__, __LINE__,
		 "the %s action-log list is full (%d records); the oldest are dropped from now on", list,
		 k_action_log_list_cap);
}

} // namespace

ActionLogEvent::ActionLogEvent(const QString &event1_, const QString &event2_, const QString &event3_,
			       const QString &targetId_)
	: event1(event1_), event2(event2_), event3(event3_), targetId(targetId_)
{
}

ActionLogEvent::ActionLogEvent(const QString &event1_, const QString &event2_, const QString &event3_,
			       const QString &targetId_, const QString &resourceId_, bool deferred_)
	: event1(event1_), event2(event2_), event3(event3_), targetId(targetId_), resourceId(resourceId_),
	  deferred(deferred_)
{
}

QString action_log_timestamp()
{
	const QDateTime now = QDateTime::currentDateTime();
	// Qt writes "Z" for a zero offset; the back end wants it spelt out.
	const int offset = now.offsetFromUtc();
	// The sign is taken from the offset and the digits from its absolute value, so -12600 seconds
	// give 210 minutes and "-03:30"; 32400 seconds give "+09:00".
	const int minutes = std::abs(offset) / 60;
	return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
	       (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
	       QStringLiteral("%1:%2")
		       .arg(minutes / 60, 2, 10, QLatin1Char('0'))
		       .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Takes the record by value so that it can be stamped and moved into the list. A deferred record
// that arrives after deferred sending was enabled takes the pending path, with its own resourceId
// if it has one.
void send_action_log(ActionLogEvent record)
{
	ActionLogState &s = state();
	if (!record.deferred || g_deferred_enabled.load()) {
		QJsonObject object = record_object(record, action_log_timestamp());
		if (!record.resourceId.isEmpty())
			object.insert("resourceId", record.resourceId);
		const QString text = to_document(object);
		bool full = false;
		{
			std::lock_guard lock(s.mutex);
			s.pending.push_back(text);
			full = trim_to_cap(s.pending, s.pendingCapWarned);
		}
		// Warned after the lock is released: std::mutex is not recursive, so a log handler that
		// came back here would block itself.
		if (full)
			warn_cap("pending");
		// The flag is read after the record is in the list. If sending is enabled in between,
		// either this call sees the flag or the other thread's flush finds the record. The flush
		// takes the mutex itself, so it must stay outside the block above.
		if (g_sending.load())
			flush_pending_action_logs();
		return;
	}

	bool full = false;
	{
		std::lock_guard lock(s.mutex);
		// Stamped now, so the document later tells when the action took place and not when the
		// user signed in.
		record.eventAt = action_log_timestamp();
		s.deferred.push_back(std::move(record));
		full = trim_to_cap(s.deferred, s.deferredCapWarned);
	}
	if (full)
		warn_cap("deferred");
}

void enable_action_log_sending()
{
	g_sending.exchange(true);
	flush_pending_action_logs();
}

void enable_deferred_action_logs()
{
	g_deferred_enabled.exchange(true);
	flush_deferred_action_logs();
}

// sendAction runs with the mutex held, so it must not lead back into a function here that locks
// it. The list is emptied whatever becomes of the requests; nothing is tried again.
void flush_pending_action_logs()
{
	if (vto_get_gpop_connection().host.isEmpty())
		return;
	ActionLogState &s = state();
	std::lock_guard lock(s.mutex);
	const VTOPlatformVelto *client = VTOPlatformVelto::instance();
	for (const QString &text : s.pending)
		client->sendAction(text);
	s.pending.clear();
}

// The user code is asked for once, and only if something waits. It becomes the resourceId of each
// document; a resourceId stored in the record is not used here.
void flush_deferred_action_logs()
{
	ActionLogState &s = state();
	std::lock_guard lock(s.mutex);
	if (s.deferred.empty())
		return;
	const QString userCode = VTOLoginUserInfo::instance()->getHashedUserCode();
	const VTOPlatformVelto *client = VTOPlatformVelto::instance();
	for (const ActionLogEvent &record : s.deferred) {
		QJsonObject object = record_object(record, record.eventAt);
		object.insert("resourceId", userCode);
		client->sendAction(to_document(object));
	}
	s.deferred.clear();
}

// Null arguments become empty strings, as neither "%s" nor a string field may be given null. The
// kind serves as the field's name: "editEvent" yields a field of that name holding the value.
void send_action_log_text(const char *sourceId, const char *kind, const char *value)
{
	const char *id = sourceId ? sourceId : "";
	const char *key = kind ? kind : "";
	const char *text = value ? value : "";
	log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"plugin", id}, {key, text}},
	       "Quzo action log. <%s> [%s : %s]", id, key, text);
}

// The message text names just the source; key and value travel in the record's fields.
void send_source_content_log(const char *sourceId, const char *key, const char *value)
{
	const char *id = sourceId ? sourceId : "";
	log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
	       {{"plugin", id}, {"proptype", key ? key : ""}, {"propContent", value ? value : ""}},
	       "Source Content.<%s>", id);
}

void send_source_content_logs(const char *sourceId, const std::vector<std::pair<std::string, std::string>> &pairs)
{
	for (const auto &[key, value] : pairs)
		send_source_content_log(sourceId, key.c_str(), value.c_str());
}

// The names share one target: "A" and "B" become "(A,B)", and an empty list becomes "()".
void send_group_items_added_action(const std::vector<QString> &names)
{
	QStringList list;
	for (const QString &name : names)
		list.append(name);
	send_action_log(ActionLogEvent("event", "group", "Added", "(" + list.join(',') + ")"));
}

std::vector<QString> pending_action_logs_for_tests()
{
	ActionLogState &s = state();
	std::lock_guard lock(s.mutex);
	return {s.pending.begin(), s.pending.end()};
}

std::vector<ActionLogEvent> deferred_action_logs_for_tests()
{
	ActionLogState &s = state();
	std::lock_guard lock(s.mutex);
	return {s.deferred.begin(), s.deferred.end()};
}

// Clears the warning flags too, so a test can see the first-drop result again.
void reset_action_logs_for_tests()
{
	ActionLogState &s = state();
	std::lock_guard lock(s.mutex);
	s.pending.clear();
	s.deferred.clear();
	s.pendingCapWarned = false;
	s.deferredCapWarned = false;
	g_sending = false;
	g_deferred_enabled = false;
}
