// Run by hand: the alert list taking 5,000 messages and one refresh of
// their ages, against the same texts on 5,000 bare labels in a layout.

#include "main/VTOLivingMsgView.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	constexpr int count = 5000;
	QStringList texts;
	for (int i = 0; i < count; ++i)
		texts << QStringLiteral("Output warning %1: the stream dropped frames").arg(i);
	const qint64 now = QDateTime::currentMSecsSinceEpoch();

	QElapsedTimer clock;
	clock.start();
	{
		QWidget floor;
		auto *layout = new QVBoxLayout(&floor);
		for (const QString &text : texts)
			layout->insertWidget(0, new QLabel(text));
		floor.adjustSize();
	}
	const qint64 floorNs = clock.nsecsElapsed();

	clock.restart();
	{
		VTOLivingMsgView view(DialogInfo{300, 400, 5, 4});
		for (int i = 0; i < count; ++i)
			view.addMsg(texts[i], now - qint64(i) * 1000, 1 + i % 3);
		view.refreshTimes();
		view.adjustSize();
	}
	const qint64 listNs = clock.nsecsElapsed();

	std::printf("bare labels (floor): %.1f ms\nalert list + one refresh: %.1f ms\nratio: %.2f\n", floorNs / 1e6,
		    listNs / 1e6, double(listNs) / double(floorNs));
	return 0;
}
