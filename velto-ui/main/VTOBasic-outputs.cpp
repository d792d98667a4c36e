#include "VTOBasic.h"

#include <QMetaObject>

#include <util/config-file.h>

#include <cstring>
#include <strings.h>

// The shares are posted while the lock is held, so the UI thread counts
// them in the order they were taken, whichever threads took them.
void VTOBasic::changeOutputCount(obs_output_t *output, int step)
{
	std::lock_guard lock(outputActivityMutex);
	if (const int share = running.change(output, step))
		QMetaObject::invokeMethod(
			this, [this, share] { changeOutputCount(share); }, Qt::QueuedConnection);
}

void VTOBasic::forgetOutputCount(obs_output_t *output)
{
	std::lock_guard lock(outputActivityMutex);
	if (const int share = running.forget(output))
		QMetaObject::invokeMethod(
			this, [this, share] { changeOutputCount(share); }, Qt::QueuedConnection);
}

void VTOBasic::changeOutputCount(int delta)
{
	countedOutputs += delta;
	if (countedOutputs > 0) {
		if (!outputActive) {
			outputActive = true;
			emit sigOutputActiveChanged(true);
		}
	} else if (countedOutputs == 0) {
		if (outputActive) {
			outputActive = false;
			emit sigOutputActiveChanged(false);
		}
	} else {
		countedOutputs = 0;
	}
}

int VTOBasic::outputCount() const
{
	return running.count();
}

void VTOBasic::addStreamOutput(obs_output_t *output)
{
	if (!output)
		return;
	std::lock_guard lock(outputMutex);
	streamOutputs.insert(output);
}

void VTOBasic::removeStreamOutput(obs_output_t *output)
{
	if (!output)
		return;
	std::lock_guard lock(outputMutex);
	streamOutputs.erase(output);
}

bool VTOBasic::hasStreamOutput(obs_output_t *output) const
{
	std::lock_guard lock(outputMutex);
	return streamOutputs.count(output) != 0;
}

namespace {

// libobs 29 outputs raise no "destroy" signal. A weak output begins with
// libobs' reference counts like every weak object, so the generic expiry
// test reads them without taking a reference (taking one could make this
// thread the one that destroys the output).
bool output_destroyed(obs_weak_output_t *weak)
{
	return obs_weak_object_expired(reinterpret_cast<obs_weak_object_t *>(weak));
}

} // namespace

void VTOBasic::pruneDestroyedOutputs() const
{
	for (auto it = aliveOutputs.begin(); it != aliveOutputs.end();) {
		if (output_destroyed(it->second.weak)) {
			obs_weak_output_release(it->second.weak);
			it = aliveOutputs.erase(it);
		} else {
			++it;
		}
	}
}

void VTOBasic::registerOutput(obs_output_t *output, bool vertical, OutputSlot slot)
{
	if (!output)
		return;
	obs_weak_output_t *weak = obs_output_get_weak_output(output);
	std::lock_guard lock(outputMutex);
	pruneDestroyedOutputs();
	// A new output at the address of a destroyed one replaces its entry.
	auto [it, inserted] = aliveOutputs.try_emplace(output, AliveOutput{weak, vertical, slot});
	if (!inserted) {
		obs_weak_output_release(it->second.weak);
		it->second = AliveOutput{weak, vertical, slot};
	}
}

bool VTOBasic::isOutputAlive(obs_output_t *output) const
{
	if (!output)
		return false;
	std::lock_guard lock(outputMutex);
	pruneDestroyedOutputs();
	return aliveOutputs.count(output) != 0;
}

bool VTOBasic::previousStreamOutputAlive(bool vertical, obs_output_t *current) const
{
	std::lock_guard lock(outputMutex);
	pruneDestroyedOutputs();
	for (const auto &[output, alive] : aliveOutputs)
		if (output != current && alive.vertical == vertical && alive.slot == OutputSlot::Stream)
			return true;
	return false;
}

bool VTOBasic::checkRecEncoder() const
{
	config_t *config = ProfileConfig();
	if (!config)
		return false;
	const auto is = [](const char *value, const char *expected) {
		return value && strcasecmp(value, expected) == 0;
	};
	if (is(config_get_string(config, "Output", "Mode"), "Advanced")) {
		if (is(config_get_string(config, "AdvOut", "RecType"), "FFmpeg"))
			return config_get_bool(config, "AdvOut", "FFOutputToFile");
		return is(config_get_string(config, "AdvOut", "RecEncoder"), "none");
	}
	// Only the exact value records at stream quality.
	const char *quality = config_get_string(config, "SimpleOutput", "RecQuality");
	return quality && strcmp(quality, "Stream") == 0;
}
