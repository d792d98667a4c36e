/*
 * Runs two compositors side by side and connects to their sockets to learn which of them accept
 * clients, before and after the first is stopped.
 */
#include "harness/wayland-compositor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using vto::test::WaylandCompositor;

namespace {

bool accepts(const QString &name)
{
	const QByteArray path = (qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + name).toLocal8Bit();
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	// The path is cut one byte short of the fixed array, so the zeroed structure always supplies
	// the terminator.
	std::memcpy(address.sun_path, path.constData(), std::min(sizeof address.sun_path - 1, size_t(path.size())));
	const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
	if (fd >= 0)
		::close(fd);
	return connected;
}

TEST(HarnessWaylandCompositor, TwoRunOnSocketsOfTheirOwnAndStopReleasesThem)
{
	WaylandCompositor first;
	WaylandCompositor second;
	ASSERT_TRUE(first.start()) << first.log().toStdString();
	ASSERT_TRUE(second.start()) << second.log().toStdString();
	EXPECT_NE(first.socketName(), second.socketName());
	EXPECT_TRUE(accepts(first.socketName()));
	EXPECT_TRUE(accepts(second.socketName()));

	// The second is tried again afterwards, to show that stopping one leaves the other serving.
	first.stop();
	EXPECT_FALSE(accepts(first.socketName()));
	EXPECT_TRUE(accepts(second.socketName()));
}

} // namespace
