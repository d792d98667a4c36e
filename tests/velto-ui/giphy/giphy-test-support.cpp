/*
 * Redirects the host's config path lookup to a temporary folder for one case. The callback takes
 * no context pointer, so it reads the folder from a static, which is set before the callback is
 * installed.
 */
#include "giphy-test-support.hpp"

#include <harness/test-env.h>
#include <host-api/host-api.h>

#include <cstring>

namespace vto::test {

namespace {

QString &folder()
{
	static QString value;
	return value;
}

int in_case_folder(char *buffer, size_t size, const char *name)
{
	const QByteArray path = (folder() + QLatin1Char('/') + QString::fromUtf8(name)).toUtf8();
	// The terminating zero needs room too, so a path of exactly size bytes is refused with -1.
	if (size_t(path.size()) >= size)
		return -1;
	std::memcpy(buffer, path.constData(), size_t(path.size()) + 1);
	return int(path.size());
}

} // namespace

QString useCaseUserFolder()
{
	folder() = makeTempDir("user");
	vto_set_config_path(in_case_folder);
	atCaseEnd([] { vto_set_config_path(nullptr); });
	return folder();
}

} // namespace vto::test
