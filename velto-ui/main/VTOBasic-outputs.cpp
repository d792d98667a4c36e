#include "VTOBasic.h"

void VTOBasic::changeOutputCount(int step)
{
	int changed = -1;
	{
		std::lock_guard lock(outputMutex);
		runningOutputs += step;
		if (runningOutputs < 0) {
			runningOutputs = 0;
			return;
		}
		if (runningOutputs > 0 && !outputActive) {
			outputActive = true;
			changed = 1;
		} else if (runningOutputs == 0 && outputActive) {
			outputActive = false;
			changed = 0;
		}
	}
	if (changed >= 0)
		emit sigOutputActiveChanged(changed == 1);
}

int VTOBasic::outputCount() const
{
	std::lock_guard lock(outputMutex);
	return runningOutputs;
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
