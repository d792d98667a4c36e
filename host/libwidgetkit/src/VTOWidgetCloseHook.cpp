#include "libwidgetkit/VTOWidgetCloseHook.h"

#include <algorithm>

void VTOWidgetCloseHook::addCanCloseChecker(CanCloseChecker checker)
{
	if (checker)
		m_checkers.push_back(std::move(checker));
}

void VTOWidgetCloseHook::addCloseListener(CloseListener listener)
{
	if (listener)
		m_listeners.push_back(std::move(listener));
}

bool VTOWidgetCloseHook::canCloseCheck() const
{
	return std::all_of(m_checkers.begin(), m_checkers.end(), [](const CanCloseChecker &check) { return check(); });
}

void VTOWidgetCloseHook::notifyClose()
{
	// A copy: a listener may add another listener while we run.
	const auto listeners = m_listeners;
	for (const auto &listener : listeners)
		listener();
}
