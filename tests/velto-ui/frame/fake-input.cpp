/*
 * Moves the X pointer and presses its first button through two XTest calls looked up at run time.
 * They go over a display connection separate from Qt's. The caller checks usable() first, since
 * the other methods use the connection and the calls unchecked.
 */
#include "fake-input.hpp"

#include <QWidget>

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace frame_test {

// libXtst ships without its development files here; its calls are looked up.
struct FakePointer::Impl {
	using MotionFn = int (*)(Display *, int, int, int, unsigned long);
	using ButtonFn = int (*)(Display *, unsigned int, int, unsigned long);

	void *library = nullptr;
	Display *display = nullptr;
	MotionFn motion = nullptr;
	ButtonFn button = nullptr;
};

FakePointer::FakePointer() : d(new Impl)
{
	d->library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
	if (d->library) {
		d->motion = reinterpret_cast<Impl::MotionFn>(dlsym(d->library, "XTestFakeMotionEvent"));
		d->button = reinterpret_cast<Impl::ButtonFn>(dlsym(d->library, "XTestFakeButtonEvent"));
	}
	d->display = XOpenDisplay(nullptr);
}

FakePointer::~FakePointer()
{
	// The display closes before the library is unloaded, as XCloseDisplay may call close hooks
	// that libXtst has registered on it.
	if (d->display)
		XCloseDisplay(d->display);
	if (d->library)
		dlclose(d->library);
	delete d;
}

bool FakePointer::usable() const
{
	return d->display && d->motion && d->button;
}

void FakePointer::moveTo(const QPoint &global)
{
	d->motion(d->display, -1, global.x(), global.y(), 0);
	XFlush(d->display);
}

void FakePointer::button(bool down)
{
	d->button(d->display, 1, down ? True : False, 0);
	XFlush(d->display);
}

unsigned long FakePointer::windowUnderPointer() const
{
	Window window = DefaultRootWindow(d->display);
	for (;;) {
		Window root = 0, child = 0;
		int rootX = 0, rootY = 0, x = 0, y = 0;
		unsigned int mask = 0;
		// A query names only the direct child under the pointer, so each pass goes one level
		// deeper until there is none.
		if (!XQueryPointer(d->display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || !child)
			return window;
		window = child;
	}
}

QSet<unsigned long> nativeWindowsOf(const QWidget *top)
{
	QSet<unsigned long> windows;
	if (top->internalWinId())
		windows.insert(top->internalWinId());
	for (const QWidget *widget : top->findChildren<QWidget *>()) {
		// A child dialog is found too, but its window() is itself, so its X window stays out.
		if (widget->internalWinId() && widget->window() == top)
			windows.insert(widget->internalWinId());
	}
	return windows;
}

} // namespace frame_test
