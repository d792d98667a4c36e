#include "global-settings.h"

#include <atomic>
#include <mutex>

namespace vto::http {

namespace {

struct Settings {
	std::mutex mutex;
	std::function<QVariantMap()> headersFactory;
	ReplyHookFactory hookFactory;
	std::function<void(const MonitorRecord &)> monitor;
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

void hook(ReplyHookFactory factory)
{
	store(&Settings::hookFactory, std::move(factory));
}

void unhook()
{
	store(&Settings::hookFactory, ReplyHookFactory{});
}

void monitor(std::function<void(const MonitorRecord &)> observer)
{
	store(&Settings::monitor, std::move(observer));
}

void unmonitor()
{
	store(&Settings::monitor, std::function<void(const MonitorRecord &)>{});
}

namespace detail {

QVariantMap defaultHeaders()
{
	const auto factory = copyOf(&Settings::headersFactory);
	return factory ? factory() : QVariantMap{};
}

ReplyHookFactory hookFactory()
{
	return copyOf(&Settings::hookFactory);
}

std::function<void(const MonitorRecord &)> monitorObserver()
{
	return copyOf(&Settings::monitor);
}

} // namespace detail

} // namespace vto::http
