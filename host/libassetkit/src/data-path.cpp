/*
 * Forwards a name to getAppDataPath and returns its answer unchanged.
 */
#include "libassetkit/assetkit.h"

namespace vto::rsm {

QString getDataPath(const QString &name)
{
	return getAppDataPath(name);
}

} // namespace vto::rsm
