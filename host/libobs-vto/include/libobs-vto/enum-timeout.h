#pragma once
// Device enumeration that takes too long. libobs 29 does not time a source's
// device listing; the properties getter marks each build it runs, with the
// device it lists and its limit, and the UI polls for one past its limit.

#include <cstddef>
#include <cstdint>

// A build of the device's list starts (limitMs of 0: no limit) or ends.
// One at a time: the getter builds on one thread.
void vto_enum_device_watch_begin(const char *deviceName, uint64_t limitMs);
void vto_enum_device_watch_end();

// True while a build runs past its limit; name then holds the device's name,
// cut to capacity characters with the terminating zero. Any thread.
bool vto_get_enum_timeout_device(wchar_t *name, size_t capacity);
