#include "global-settings.h"

#include <QSet>

#include <atomic>
#include <map>
#include <mutex>

namespace vto::http {

namespace {

struct Settings {
	std::mutex mutex;
	std::function<QVariantMap()> headersFactory;
	std::map<QString, ReplyHookFactory> hooks;
	std::map<QString, MonitorCallback> monitors;
	QStringList ids;
	QSet<QString> known;
};

Settings &settings()
{
	static Settings instance;
	return instance;
}

// Copied under the lock and called outside it, so that a callback may set them again.
template<typename T> T copyOf(T Settings::*member)
{
	Settings &s = settings();
	std::lock_guard lock(s.mutex);
	return s.*member;
}

template<typename T> void store(T Settings::*member, T value)
{
	Settings &s = settings();
	std::lock_guard lock(s.mutex);
	s.*member = std::move(value);
}

} // namespace

void setDefaultRequestHeadersFactory(std::function<QVariantMap()> factory)
{
	store(&Settings::headersFactory, std::move(factory));
}

namespace {
std::atomic<int> g_standard_timeout_ms{15000};
}

void setStandardTimeout(int ms)
{
	g_standard_timeout_ms = ms;
}

int standardTimeout()
{
	return g_standard_timeout_ms;
}

void hook(const QString &id, ReplyHookFactory factory)
{
	Settings &s = settings();
	std::lock_guard lock(s.mutex);
	if (factory)
		s.hooks[id] = std::move(factory);
	else
		s.hooks.erase(id);
}

void unhook(const QString &id)
{
	hook(id, {});
}

void monitor(const QString &id, MonitorCallback callback)
{
	Settings &s = settings();
	std::lock_guard lock(s.mutex);
	if (callback)
		s.monitors[id] = std::move(callback);
	else
		s.monitors.erase(id);
}

void unmonitor(const QString &id)
{
	monitor(id, {});
}

QStringList requestIds()
{
	Settings &s = settings();
	std::lock_guard lock(s.mutex);
	return s.ids;
}

namespace detail {

QVariantMap defaultHeaders()
{
	const auto factory = copyOf(&Settings::headersFactory);
	return factory ? factory() : QVariantMap{};
}

std::shared_ptr<IReplyHook> hookFor(const Request &request)
{
	ReplyHookFactory own;
	ReplyHookFactory every;
	{
		Settings &s = settings();
		std::lock_guard lock(s.mutex);
		if (!request.id().isEmpty())
			if (const auto it = s.hooks.find(request.id()); it != s.hooks.end())
				own = it->second;
		if (const auto it = s.hooks.find(QString()); it != s.hooks.end())
			every = it->second;
	}
	// Called outside the lock: a factory may register again.
	std::shared_ptr<IReplyHook> hook = own ? own(request) : nullptr;
	if (!hook && every)
		hook = every(request);
	return hook;
}

std::vector<MonitorCallback> monitorsFor(const QString &id)
{
	Settings &s = settings();
	std::lock_guard lock(s.mutex);
	std::vector<MonitorCallback> found;
	if (!id.isEmpty())
		if (const auto it = s.monitors.find(id); it != s.monitors.end())
			found.push_back(it->second);
	if (const auto it = s.monitors.find(QString()); it != s.monitors.end())
		found.push_back(it->second);
	return found;
}

void noteRequestId(const QString &id)
{
	if (id.isEmpty())
		return;
	Settings &s = settings();
	std::lock_guard lock(s.mutex);
	if (!s.known.contains(id)) {
		s.known.insert(id);
		s.ids.append(id);
	}
}

} // namespace detail

} // namespace vto::http
