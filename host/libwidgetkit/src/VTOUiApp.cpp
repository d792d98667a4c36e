#include "libwidgetkit/VTOUiApp.h"

#include "libwidgetkit/VTOAlertView.h"

#include <host-api/host-api.h>

VTOUiApp::VTOUiApp(int &argc, char **argv) : vto::Application<QApplication>(argc, argv)
{
	// The host's error alerts look like every other alert of the studio.
	VTOErrorHandler::instance()->setAlertPresenter([](QWidget *parent, const vto::alerts::AlertRequest &request) {
		return static_cast<int>(VTOAlertView::show(request.kind, parent, request.title, request.message,
							   VTOAlertView::Buttons::fromInt(request.buttons),
							   static_cast<VTOAlertView::Button>(request.defaultButton),
							   request.timeoutMs, request.properties));
	});
	connect(this, &QGuiApplication::applicationStateChanged, this,
		[this](Qt::ApplicationState state) { emit appStateChanged(state == Qt::ApplicationActive); });
}

VTOUiApp::~VTOUiApp()
{
	VTOErrorHandler::instance()->setAlertPresenter(nullptr);
}
