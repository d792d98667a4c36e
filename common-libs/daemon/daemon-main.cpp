// VeltoDaemon --velto-pid=<pid> [--velto-session=..] [--velto-sub-session=..]
//             [--update-gcc=..] [--velto-version=..] [--parent-is-debugger]

#include "velto-daemon.h"

#include <QStringList>

#include <chrono>

int main(int argc, char **argv)
{
	const auto start = std::chrono::steady_clock::now();
	QStringList args;
	for (int i = 0; i < argc; ++i)
		args.append(QString::fromLocal8Bit(argv[i]));
	VeltoDaemon daemon(args);
	return daemon.run(start);
}
