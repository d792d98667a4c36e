// A program that asks to be started again as the profile switch does, and
// tells in its second run what it was started with.
//   restart-probe first <marker> <type> keep|drop
//   restart-probe second <marker> <arguments...>
// or what it got besides: the descriptors the first run left inheritable,
// its session and its standard error.
//   restart-probe first-fds <marker>
//   restart-probe fds <marker> <first run's session> <first run's standard error> <descriptors...>
#include "main/restart-app.hpp"
#include "obs-app.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString standard_error()
{
	char target[256] = {};
	return ::readlink("/proc/self/fd/2", target, sizeof(target) - 1) > 0 ? QString::fromLocal8Bit(target)
									     : QStringLiteral("(none)");
}

} // namespace

int main(int argc, char **argv)
{
	if (argc >= 5 && std::strcmp(argv[1], "fds") == 0) {
		QStringList seen;
		for (int i = 5; i < argc; ++i)
			seen << QStringLiteral("fd %1 %2")
					.arg(QString::fromLocal8Bit(argv[i]), ::fcntl(std::atoi(argv[i]), F_GETFD) < 0
										      ? QStringLiteral("closed")
										      : QStringLiteral("open"));
		seen << (::getsid(0) != std::atoi(argv[3]) ? QStringLiteral("own session")
							   : QStringLiteral("shared session"));
		seen << (standard_error() == QString::fromLocal8Bit(argv[4]) ? QStringLiteral("same standard error")
									     : QStringLiteral("other standard error"));
		// Whole under another name first, so a reader never sees half.
		const QString path = QString::fromLocal8Bit(argv[2]);
		QFile marker(path + QStringLiteral(".part"));
		if (!marker.open(QIODevice::WriteOnly))
			return 2;
		marker.write(seen.join(QLatin1Char('\n')).toUtf8());
		marker.close();
		return QFile::rename(marker.fileName(), path) ? 0 : 3;
	}
	if (argc == 3 && std::strcmp(argv[1], "first-fds") == 0) {
		// Open without close-on-exec, as glibc's popen leaves its pipe.
		int ends[2];
		if (::pipe(ends) != 0)
			return 4;
		QCoreApplication app(argc, argv);
		restart_requested = true;
		make_restart_app_arguments(0, {QStringLiteral("fds"), QString::fromLocal8Bit(argv[2]),
					       QString::number(::getsid(0)), standard_error(), QString::number(ends[0]),
					       QString::number(ends[1])});
		return 0;
	}
	if (argc >= 3 && std::strcmp(argv[1], "second") == 0) {
		QStringList received;
		for (int i = 1; i < argc; ++i)
			received << QString::fromLocal8Bit(argv[i]);
		QFile marker(QString::fromLocal8Bit(argv[2]));
		if (!marker.open(QIODevice::WriteOnly))
			return 2;
		marker.write(received.join(QLatin1Char('\n')).toUtf8());
		return 0;
	}
	if (argc != 5 || std::strcmp(argv[1], "first") != 0)
		return 1;
	const QString marker = QString::fromLocal8Bit(argv[2]);
	const int type = std::atoi(argv[3]);
	{
		QCoreApplication app(argc, argv);
		restart_requested = std::strcmp(argv[4], "keep") == 0;
		make_restart_app_arguments(type, {QStringLiteral("second"), marker, QStringLiteral("a b;touch x"),
						  QStringLiteral("$HOME")});
		// Still here: only the application object's end starts it.
		if (QFile::exists(marker))
			return 3;
	}
	return 0;
}
