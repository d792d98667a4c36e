#include "VTOGeneralFrontendAPI.h"

#include "VTOPlatformApi/VTOPlatformApi.h"

#include <QCoreApplication>
#include <QThread>

namespace {

void send(AnalogType type, const QVariantMap &fields)
{
	VTOPlatformApi::instance()->sendActionStatistics(int(type), fields);
}

} // namespace

void VTOGeneralFrontendAPI::vto_send_analog(AnalogType type, const QVariantMap &fields)
{
	// The dispatcher keeps its count of records in flight on the main
	// thread; plug-ins report from threads of their own.
	QCoreApplication *app = QCoreApplication::instance();
	if (app && QThread::currentThread() != app->thread()) {
		QMetaObject::invokeMethod(
			app, [type, fields] { send(type, fields); }, Qt::QueuedConnection);
		return;
	}
	send(type, fields);
}
