/*
 * Keeps one cookie receiver behind a mutex and forwards cookies to a copy of it after unlocking,
 * so the receiver can itself set another.
 */
#include "host-api/page-cookies.h"

#include <mutex>

namespace {

std::mutex g_mutex;
vto_page_cookie_receiver g_receiver;

} // namespace

void vto_set_page_cookie_receiver(vto_page_cookie_receiver receiver)
{
	std::lock_guard lock(g_mutex);
	g_receiver = std::move(receiver);
}

void vto_set_manual_cookies(const QString &pageGroup, const QVariant &cookies)
{
	vto_page_cookie_receiver receiver;
	{
		std::lock_guard lock(g_mutex);
		receiver = g_receiver;
	}
	if (receiver)
		receiver(pageGroup, cookies);
}
