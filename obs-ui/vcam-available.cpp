/*
 * Decides whether the virtual camera can be used: the engine must list its output type and a
 * loopback device must be present.
 */
#include "vcam-config.hpp"

#include <obs.h>

#include <QDir>
#include <QFile>

#include <cstring>

namespace {

bool output_type_registered(const char *id)
{
	const char *type = nullptr;
	for (size_t i = 0; obs_enum_output_types(i, &type); i++)
		if (type && std::strcmp(type, id) == 0)
			return true;
	return false;
}

// v4l2loopback devices are virtual video4linux devices.
bool loopback_device_exists()
{
	QDir devices(QStringLiteral("/sys/devices/virtual/video4linux"));
	if (!devices.exists())
		return false;
	// A sysfs entry alone is not enough: video0 counts only if /dev/video0 exists too.
	for (const QString &name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
		if (QFile::exists(QStringLiteral("/dev/") + name))
			return true;
	return false;
}

} // namespace

bool vcam_output_available()
{
	return output_type_registered("virtualcam_output") && loopback_device_exists();
}
