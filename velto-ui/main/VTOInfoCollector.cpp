#include "VTOInfoCollector.h"

#include "log/log-wrappers.hpp"

#include <obs.h>

#include <mutex>

namespace {

constexpr const char *k_module = "main/info-collector";

std::mutex g_hook_mutex;
std::function<void()> g_hook;

struct SourceCount {
	const std::atomic<bool> *stop;
	int sources = 0;
};

} // namespace

void VTOInfoCollector::setDumpHookForTesting(std::function<void()> hook)
{
	std::lock_guard lock(g_hook_mutex);
	g_hook = std::move(hook);
}

void VTOInfoCollector::dump(const QString &caption, QString *output, const std::atomic<bool> *stop)
{
	std::function<void()> hook;
	{
		std::lock_guard lock(g_hook_mutex);
		hook = g_hook;
	}
	if (hook)
		hook();
	if (stop && stop->load())
		return;

	// TODO(VTOInfoCollector): encoders, canvases and devices join the snapshot.
	SourceCount count{stop};
	obs_enum_sources(
		[](void *data, obs_source_t *) {
			auto *counted = static_cast<SourceCount *>(data);
			counted->sources++;
			return !(counted->stop && counted->stop->load());
		},
		&count);
	const QString text = QStringLiteral("[%1] sources: %2").arg(caption).arg(count.sources);
	const QByteArray utf8 = text.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "%s", utf8.constData());
	if (output)
		*output = text;
}
