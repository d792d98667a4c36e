#include "host-api/page-cookies.h"

#include <libjournal/journal.h>

#include <atomic>

void vto_set_manual_cookies(const QString &pageGroup, const QVariant &)
{
	// TODO(VTOBrowserPanel): hand the cookies to the page group's browser cookie store.
	static std::atomic_bool logged{false};
	if (logged.exchange(true))
		return;
	const QByteArray group = pageGroup.toUtf8();
	vto_info(false, "host-api/cookies", __FILE__, __LINE__, 1,
		 "cookies for the pages of \"%s\" requested; not available yet", group.constData());
}
