// Channel commands the store calls on its own: exclusive platforms, the
// resolution tips and the launch wizard's messages.

#include "VTOChannelDataAPI.h"

#include "ChannelCommands.h"

#include "log/log-wrappers.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QMetaObject>

using namespace channel_data;

namespace {

// Sent from the store's thread, where the wizard is never looked at: the UI
// thread may be deleting it that moment. The wizard open when the message
// arrives on the UI thread takes it; with none, it is dropped.
void sendWizardMessage(int type, const QVariantMap &msg)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return;
	const QVariantMap info{{QStringLiteral("type"), type}, {QStringLiteral("msg"), msg}};
	QMetaObject::invokeMethod(
		app,
		[info] {
			if (VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing())
				wizard->handleInfoMessage(info);
		},
		Qt::QueuedConnection);
}

} // namespace

bool VTOChannelDataAPI::isExclusiveChannel(const QString &uuid) const
{
	return ::isExclusiveChannel(getChannelInfo(uuid));
}

void VTOChannelDataAPI::resolveExclusiveSelection(const QVariantMap &record)
{
	::resolveExclusiveSelection(record);
}

void VTOChannelDataAPI::showResolutionTips(const QString &platformName)
{
	// The store's thread: the main view's slot runs on its own.
	QWidget *view = vto_get_main_view();
	if (!view ||
	    !QMetaObject::invokeMethod(view, "showResolutionTips", Qt::QueuedConnection, Q_ARG(QString, platformName)))
		log_debug(false, "Channels", __FILE__, __LINE__, "resolution tips of %s: no main view",
			  platformName.toUtf8().constData());
}

void VTOChannelDataAPI::notifyWizardRefreshState(bool refreshing)
{
	sendWizardMessage(5, {{g_veltoState, refreshing ? 0 : 1}});
}

void VTOChannelDataAPI::notifyWizardScheduleList(const QVariantMap &entry)
{
	sendWizardMessage(1, entry);
}

void VTOChannelDataAPI::stopStreaming()
{
	// A live ends through its stop check and the finish chain, a bare stream
	// at the main window (the request glue decides).
	emit toStopBroadcast(DualOutputBoth);
}
