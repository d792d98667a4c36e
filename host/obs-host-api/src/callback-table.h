#pragma once

#include "obs-host-api/host-callbacks.h"

#include <utility>

namespace vto::hostapi {

obs_host_callbacks *currentTable();

// Forwards to the registered table; with none, the result type's empty value.
template<typename R, typename... Params, typename... Args>
R callTable(R (obs_host_callbacks::*method)(Params...), Args &&...args)
{
	obs_host_callbacks *table = currentTable();
	if (!table)
		return R();
	return (table->*method)(std::forward<Args>(args)...);
}

} // namespace vto::hostapi
