// What the fuzz targets share: a Qt application for readers that need one,
// silence for Qt's messages, and a scratch folder of the process's own.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace vto::fuzz {

inline void quiet()
{
	// Millions of inputs, each with its own warning, would drown a report.
	qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

inline QCoreApplication *app()
{
	static int argc = 1;
	static char name[] = "veltocast-fuzz";
	static char *argv[] = {name, nullptr};
	static QCoreApplication *made = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
	return made ? made : QCoreApplication::instance();
}

// Kept for the process: readers that read or write files do it below here.
inline QString scratch()
{
	static QTemporaryDir dir;
	return dir.path();
}

} // namespace vto::fuzz
