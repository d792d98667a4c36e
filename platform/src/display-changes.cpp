/*
 * Gathers Qt's screen signals into a single queued notice. Screens present at construction and
 * those added later are both watched, and their signals all end in changed().
 */
#include "platform/display-changes.h"

#include <QGuiApplication>
#include <QScreen>

namespace vto::platform {

DisplayChanges::DisplayChanges(QObject *parent) : QObject(parent)
{
	auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
	// Without a QGuiApplication nothing is connected, so the application must exist first.
	if (!app)
		return;
	for (QScreen *screen : QGuiApplication::screens())
		watchScreen(screen);
	connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
		watchScreen(screen);
		changed();
	});
	connect(app, &QGuiApplication::screenRemoved, this, &DisplayChanges::changed);
	connect(app, &QGuiApplication::primaryScreenChanged, this, &DisplayChanges::changed);
}

void DisplayChanges::watchScreen(QScreen *screen)
{
	connect(screen, &QScreen::geometryChanged, this, &DisplayChanges::changed);
	connect(screen, &QScreen::logicalDotsPerInchChanged, this, &DisplayChanges::changed);
	connect(screen, &QScreen::physicalDotsPerInchChanged, this, &DisplayChanges::changed);
	connect(screen, &QScreen::orientationChanged, this, &DisplayChanges::changed);
}

void DisplayChanges::changed()
{
	// One change of a screen raises several of its signals.
	if (pending)
		return;
	pending = true;
	QMetaObject::invokeMethod(
		this,
		[this] {
			// Cleared before the emit, so a change raised by a receiver queues a further notice
			// instead of being swallowed.
			pending = false;
			emit displayChanged();
		},
		Qt::QueuedConnection);
}

} // namespace vto::platform
