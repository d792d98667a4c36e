#include "ChannelStartup.h"

#include "VTOChannelDataAPI.h"
#include "VTOChannelsArea.h"
#include "channels/ChannelsSetting/ChannelsSettingsWidget.h"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <QHBoxLayout>
#include <QLayout>

QWidget *getMainWindow()
{
	return App() ? App()->GetMainWindow() : nullptr;
}

bool initChannelUI()
{
	VTOMainView *view = VTOApp::getMainView();
	QWidget *host = view ? view->getChannelsArea() : nullptr;
	if (!host)
		return false;
	VTOChannelDataAPI::instance()->connectUIsignals();
	auto *layout = new QHBoxLayout(host);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(new VTOChannelsArea());
	// TODO(ChannelStartup): register onObsFrontendEvent and onHostFrontendEvent.
	return true;
}

// TODO(ChannelStartup): the front-end events, the store's start-up, the version check and the settings dialog.
void onObsFrontendEvent(int, void *) {}

void onHostFrontendEvent(int, const QList<QVariant> &, void *) {}

void initChannelsData() {}

bool checkPlatformVersionAndAlert(const QStringList &, QWidget *)
{
	return true;
}

void showChannelsSetting(int filterIndex)
{
	ChannelsSettingsWidget dialog(getMainWindow());
	dialog.setChannelsInfo(VTOChannelDataAPI::instance()->getAllChannelInfo(), filterIndex);
	dialog.exec();
}

void showChannelsSetting(const QString &platformName)
{
	ChannelsSettingsWidget dialog(getMainWindow());
	dialog.setChannelsInfo(VTOChannelDataAPI::instance()->getAllChannelInfo(), platformName);
	dialog.exec();
}
