/*
 * Calls the switch only as the holder count leaves or reaches zero.
 */
#include "sleep-inhibition.hpp"

void SleepInhibition::raise()
{
	if (!setActive)
		return;
	if (count++ == 0)
		setActive(true);
}

void SleepInhibition::lower()
{
	if (!setActive || count <= 0)
		return;
	if (--count == 0)
		setActive(false);
}
