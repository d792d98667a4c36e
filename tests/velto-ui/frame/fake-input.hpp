#pragma once
// Pointer input as the X server itself sends it (XTest), so that presses
// reach whichever native window lies under the pointer.

#include <QPoint>
#include <QSet>

class QWidget;

namespace frame_test {

class FakePointer {
public:
	FakePointer();
	~FakePointer();
	FakePointer(const FakePointer &) = delete;
	FakePointer &operator=(const FakePointer &) = delete;

	// False when the X server or libXtst is not there.
	bool usable() const;
	void moveTo(const QPoint &global);
	void button(bool down);
	// The deepest X window under the pointer.
	unsigned long windowUnderPointer() const;

private:
	struct Impl;
	Impl *d;
};

// The X windows of a top-level widget and its native descendants.
QSet<unsigned long> nativeWindowsOf(const QWidget *top);

} // namespace frame_test
