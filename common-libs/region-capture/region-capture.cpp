// Lets the user drag a rectangle over the desktop. Prints "x|y|w|h" in
// desktop pixels and exits 0; Escape or a right click prints nothing and
// exits 1. --max-width= and --max-height= bound the rectangle's size.
// "ready" on standard error says the overlay is shown.

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct Selection {
	bool dragging = false;
	bool announced = false;
	QPoint start;
	QPoint end;
	int maxWidth = std::numeric_limits<int>::max();
	int maxHeight = std::numeric_limits<int>::max();
	std::vector<QWidget *> overlays;

	QRect rect() const
	{
		QRect r(std::min(start.x(), end.x()), std::min(start.y(), end.y()), std::abs(end.x() - start.x()),
			std::abs(end.y() - start.y()));
		if (r.width() > maxWidth)
			r.setWidth(maxWidth);
		if (r.height() > maxHeight)
			r.setHeight(maxHeight);
		return r;
	}
	void repaintAll()
	{
		for (QWidget *w : overlays)
			w->update();
	}
};

void finish(const QRect &r)
{
	std::printf("%d|%d|%d|%d", r.x(), r.y(), r.width(), r.height());
	std::fflush(stdout);
	QCoreApplication::exit(0);
}

class Overlay : public QWidget {
public:
	Overlay(Selection &selection, QScreen *screen) : selection(selection)
	{
		setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
		setAttribute(Qt::WA_TranslucentBackground);
		setCursor(Qt::CrossCursor);
		setMouseTracking(true);
		setGeometry(screen->geometry());
	}

protected:
	void paintEvent(QPaintEvent *) override
	{
		if (!selection.announced) {
			// The overlay is on screen: input from now on reaches it.
			selection.announced = true;
			std::fputs("ready\n", stderr);
			std::fflush(stderr);
		}
		QPainter p(this);
		p.fillRect(rect(), QColor(0, 0, 0, 96));
		if (!selection.dragging)
			return;
		const QRect local = selection.rect().translated(-geometry().topLeft());
		p.setCompositionMode(QPainter::CompositionMode_Clear);
		p.fillRect(local, Qt::transparent);
		p.setCompositionMode(QPainter::CompositionMode_SourceOver);
		p.setPen(QPen(QColor(0x00, 0xc8, 0x8c), 2));
		p.drawRect(local.adjusted(0, 0, -1, -1));
	}
	void mousePressEvent(QMouseEvent *event) override
	{
		if (event->button() == Qt::RightButton) {
			QCoreApplication::exit(1);
			return;
		}
		if (event->button() != Qt::LeftButton)
			return;
		selection.dragging = true;
		selection.start = selection.end = event->globalPosition().toPoint();
		selection.repaintAll();
	}
	void mouseMoveEvent(QMouseEvent *event) override
	{
		if (!selection.dragging)
			return;
		selection.end = event->globalPosition().toPoint();
		selection.repaintAll();
	}
	void mouseReleaseEvent(QMouseEvent *event) override
	{
		if (event->button() != Qt::LeftButton || !selection.dragging)
			return;
		selection.end = event->globalPosition().toPoint();
		selection.dragging = false;
		const QRect r = selection.rect();
		if (r.width() <= 0 || r.height() <= 0) {
			// A click without a drag: let the user try again.
			selection.repaintAll();
			return;
		}
		finish(r);
	}
	void keyPressEvent(QKeyEvent *event) override
	{
		if (event->key() == Qt::Key_Escape)
			QCoreApplication::exit(1);
	}

private:
	Selection &selection;
};

int bound(const QString &argument, const QString &prefix, int fallback)
{
	bool ok = false;
	const qlonglong value = argument.mid(prefix.size()).toLongLong(&ok, 10);
	if (!ok || value <= 0)
		return fallback;
	return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(value);
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	Selection selection;
	const QString widthPrefix = QStringLiteral("--max-width=");
	const QString heightPrefix = QStringLiteral("--max-height=");
	for (const QString &argument : app.arguments().mid(1)) {
		if (argument.startsWith(widthPrefix))
			selection.maxWidth = bound(argument, widthPrefix, selection.maxWidth);
		else if (argument.startsWith(heightPrefix))
			selection.maxHeight = bound(argument, heightPrefix, selection.maxHeight);
	}
	std::vector<std::unique_ptr<Overlay>> overlays;
	for (QScreen *screen : QGuiApplication::screens()) {
		overlays.push_back(std::make_unique<Overlay>(selection, screen));
		selection.overlays.push_back(overlays.back().get());
	}
	if (overlays.empty())
		return 1;
	for (auto &overlay : overlays) {
		overlay->show();
		overlay->raise();
	}
	overlays.front()->activateWindow();
	return app.exec();
}
