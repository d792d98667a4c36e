/*
 * Maps feature ids to their enum key names and pulls a window back from beyond the right screen
 * edge.
 */
#include "host-api/window-config.h"

#include <QGuiApplication>
#include <QMetaEnum>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QString vto_feature_id_key(int featureId)
{
	const QMetaEnum features = QMetaEnum::fromType<WindowConfigEnum::FeatureId>();
	// An unknown id has no key and gives an empty string.
	return QString::fromLatin1(features.valueToKey(featureId));
}

void vto_window_right_margin_fit(QWidget *window)
{
	if (!window)
		return;
	QWidget *top = window->window();
	const QRect frame = top->frameGeometry();
	QScreen *screen = QGuiApplication::screenAt(frame.center());
	if (!screen)
		screen = top->screen();
	if (!screen)
		return;
	const QRect available = screen->availableGeometry();
	const int overflow = frame.right() - available.right();
	if (overflow <= 0)
		return;
	// The shift stops at the left edge: with 100 pixels of overflow but only 60 free on the left,
	// it is 60.
	const int shift = std::min(overflow, std::max(0, frame.left() - available.left()));
	if (shift > 0)
		top->move(top->x() - shift, top->y());
}
