#pragma once
// The application base of the studio's Qt front end.

#include <QApplication>

namespace vto {

// A hook point over a Qt application class; nothing is added to it yet.
template<class QtApplication> class Application : public QtApplication {
public:
	Application(int &argc, char **argv) : QtApplication(argc, argv) {}
};

} // namespace vto

class VTOUiApp : public vto::Application<QApplication> {
	Q_OBJECT

public:
	VTOUiApp(int &argc, char **argv);
	~VTOUiApp() override;

signals:
	// The application became the active one (true) or lost that (false).
	void appStateChanged(bool active);
};
