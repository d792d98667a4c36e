/*
 * Numbers row uses from one counter, restarting at 0 before it overflows.
 */
#include "VTOTorvuShoppingLIVEItemViewCache.h"

#include <limits>

qint64 VTOTorvuShoppingLIVEItemViewBase::generateItemId()
{
	static qint64 next = 0;
	if (next < 0 || next >= std::numeric_limits<qint64>::max())
		next = 0;
	return next++;
}
