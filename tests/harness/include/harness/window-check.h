#pragma once
// What a look at a shown window can tell without knowing it: labels and
// buttons that cover one another or show less than their text, texts that
// are translation keys, and picture areas that came out one flat colour.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace vto::test {

struct WindowCheckOptions {
	// Texts that are what they say though they look like keys (file names, hosts).
	QStringList allowedDottedTexts;
	// Widgets (object names) whose overlap with others is their design, such as
	// a badge on a button.
	QStringList overlayNames;
	// Report texts that look like translation keys (off where a fixture loads
	// no texts).
	bool keys = true;
	// Check picture areas (labels that hold a pixmap) for one flat colour.
	bool pictures = true;
};

// Every finding in the window (or any widget of one) and its visible
// descendants, each naming the widgets by class, object name and text; empty
// when none.
QStringList checkWindow(QWidget *window, const WindowCheckOptions &options = {});

// The part of widget the window shows, in the window's coordinates: its rect
// cut by every ancestor up to the window (a scroll area's viewport, a page).
QRect shownRect(const QWidget *widget, const QWidget *window);

// A text shown as it is stored in a translation file ("Basic.Settings.Output").
bool looksLikeTextKey(const QString &text);

// True when every pixel of the area lies within tolerance of the first one's
// colour (each channel, alpha included).
bool isOneFlatColour(const QImage &image, const QRect &area, int tolerance = 2);

} // namespace vto::test
