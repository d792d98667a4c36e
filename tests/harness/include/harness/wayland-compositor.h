#pragma once
// A Wayland compositor for tests: weston's headless back end with its GL
// renderer (Mesa's software rasteriser here), on a socket of its own in the
// test's XDG_RUNTIME_DIR. weston is a child of the thread that calls start()
// and is killed if that thread ends.

#include <QString>

#include <memory>

namespace vto::test {

class WaylandCompositor {
public:
	WaylandCompositor();
	~WaylandCompositor(); // stops the compositor

	// Starts weston and waits (bounded) until clients can connect.
	bool start();
	void stop();
	// For WAYLAND_DISPLAY.
	QString socketName() const;
	// weston's own log, for a failure message.
	QString log() const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::test
