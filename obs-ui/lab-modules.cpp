/*
 * Keeps the registered lab in one atomic pointer, null until set.
 */
#include "lab-modules.hpp"

#include <atomic>

namespace {
std::atomic<OBSLabModules *> g_lab{nullptr};
} // namespace

void SetLabModules(OBSLabModules *lab)
{
	g_lab.store(lab);
}

OBSLabModules *LabModules()
{
	return g_lab.load();
}
