// The resource library's list reader: any bytes become groups of items or
// an empty list marked not ok, and every item's attributes read by path.

#include "fuzz-support.h"

#include "../../host/libassetkit/src/resource-list.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	vto::fuzz::quiet();
	const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
	bool ok = false;
	// Every third entry refused, as a category that skips some would.
	int seen = 0;
	const auto some = [&seen](const QJsonObject &) { return ++seen % 3 != 0; };
	const QList<vto::rsm::Group> groups = vto::rsm::parseResourceList(
		QStringLiteral("fuzz"), bytes, &ok, [](const QJsonObject &) { return true; }, some);
	if (!ok && !groups.isEmpty())
		__builtin_trap();
	for (const vto::rsm::Group &group : groups) {
		for (const vto::rsm::Item &item : group.items) {
			if (!item.isValid() || !item.groups.contains(group.groupId))
				__builtin_trap();
			for (const char *path : {"url", "files/0", "files/-1/name", "a/b/c", "/", "sha256"})
				(void)item.attrText(QString::fromLatin1(path));
			for (auto it = item.attrs.begin(); it != item.attrs.end(); ++it)
				(void)item.attr(it.key() + QStringLiteral("/0"));
		}
	}
	return 0;
}
