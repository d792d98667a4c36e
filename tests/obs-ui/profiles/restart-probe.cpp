// A program that asks to be started again as the profile switch does, and
// tells in its second run what it was started with.
//   restart-probe first <marker> <type> keep|drop
//   restart-probe second <marker> <arguments...>
#include "main/restart-app.hpp"
#include "obs-app.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstring>

int main(int argc, char **argv)
{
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
