// The free-music library dialog opened on a catalogue of 2,000 songs in
// seven groups ("HOT" among them), every group visited until its page has
// painted, against building as many rows' labels and buttons straight into
// one scroll area and painting it (the floor), in the same run. Run by hand
// on the X server named by DISPLAY:  veltoui-bgm-library-benchmark [songs]

#include "bgm-library-fixture.hpp"

#include "music/VTOBgmLibraryItem.h"
#include "music/VTOBgmLibraryView.h"

#include <harness/test-env.h>
#include <libwidgetkit/VTOCategoryButton.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts paints of one widget.
class PaintCount : public QObject {
public:
	int paints = 0;
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Paint)
			++paints;
		return QObject::eventFilter(watched, event);
	}
};

bool waitPainted(QWidget *widget)
{
	PaintCount count;
	widget->installEventFilter(&count);
	widget->update();
	const bool painted = vto::test::waitUntil([&] { return count.paints > 0; }, std::chrono::seconds(60));
	widget->removeEventFilter(&count);
	if (!painted)
		std::fprintf(stderr, "a page was not painted within 60 s\n");
	return painted;
}

// The page shown, or null.
QScrollArea *shownPage(QWidget *dialog)
{
	for (QScrollArea *page : dialog->findChildren<QScrollArea *>("musicLibraryList"))
		if (page->isVisible())
			return page;
	return nullptr;
}

// A row of the same widgets as a library row, laid out by hand.
QWidget *plainRow(QWidget *parent, int index)
{
	auto *row = new QFrame(parent);
	auto *layout = new QHBoxLayout(row);
	layout->addWidget(new QPushButton(row));
	auto *loading = new QPushButton(row);
	loading->hide();
	layout->addWidget(loading);
	auto *texts = new QVBoxLayout;
	texts->addWidget(new QLabel(QString("Song number %1").arg(index), row));
	auto *line = new QHBoxLayout;
	line->addWidget(new QLabel("Producer", row));
	line->addWidget(new QLabel(".", row));
	line->addWidget(new QLabel("03:20", row));
	texts->addLayout(line);
	layout->addLayout(texts);
	for (int cut = 0; cut < 4; ++cut) {
		auto *button = new QPushButton(row);
		button->setCheckable(true);
		layout->addWidget(button);
	}
	auto *check = new QPushButton(row);
	check->hide();
	layout->addWidget(check);
	layout->addWidget(new QPushButton(row));
	return row;
}

} // namespace

int main(int argc, char **argv)
{
	const int songs = argc > 1 ? std::atoi(argv[1]) : 2000;
	vto::test::app();
	bgm_library_test::Catalogue catalogue;
	if (!catalogue.start()) {
		std::fprintf(stderr, "the catalogue server did not start\n");
		return 1;
	}
	// Six groups of the document and "HOT", which lists every tenth song.
	const char *groups[] = {"BEATDROP", "RETRO", "SEASONAL", "ACTION", "SENTIMENTAL", "PLAYFUL"};
	QJsonArray document;
	for (int g = 0; g < 6; ++g) {
		QJsonArray items;
		for (int i = g; i < songs; i += 6) {
			const QString url = QString("https://music.invalid/%1").arg(i);
			items.append(bgm_library_test::Catalogue::song(
				QString("s%1").arg(i), QString("Song number %1").arg(i, 4, 10, QChar('0')),
				{{url + "-15.mp3", 15},
				 {url + "-30.mp3", 30},
				 {url + "-60.mp3", 60},
				 {url + ".mp3", 200}},
				i % 10 == 0));
		}
		document.append(bgm_library_test::Catalogue::group(groups[g], items));
	}
	if (!catalogue.load(document)) {
		std::fprintf(stderr, "the catalogue did not load\n");
		return 1;
	}

	// The first window of the process pays for fonts and styles: neither side should.
	{
		QScrollArea warm;
		warm.setWidget(plainRow(nullptr, 0));
		warm.show();
		waitPainted(warm.widget());
	}

	QElapsedTimer clock;
	clock.start();
	int rows = 0, visited = 0;
	{
		VTOBgmLibraryView dialog;
		dialog.resize(720, 650);
		dialog.show();
		if (QScrollArea *page = shownPage(&dialog))
			waitPainted(page->widget());
		const QList<VTOCategoryButton *> buttons = dialog.findChildren<VTOCategoryButton *>();
		for (VTOCategoryButton *button : buttons) {
			button->click();
			if (QScrollArea *page = shownPage(&dialog)) {
				waitPainted(page->widget());
				++visited;
			}
		}
		rows = int(dialog.findChildren<VTOBgmLibraryItem *>().size());
	}
	const double library = clock.nsecsElapsed() / 1e6;

	clock.restart();
	{
		QScrollArea plain;
		plain.resize(720, 650);
		plain.setWidgetResizable(true);
		auto *content = new QWidget;
		auto *layout = new QVBoxLayout(content);
		for (int i = 0; i < rows; ++i)
			layout->addWidget(plainRow(content, i));
		plain.setWidget(content);
		plain.show();
		waitPainted(content);
	}
	const double floor = clock.nsecsElapsed() / 1e6;

	std::printf("library dialog, %d songs, %d groups visited, %d rows: %.1f ms\n", songs, visited, rows, library);
	std::printf("floor, %d plain rows in one scroll area: %.1f ms\n", rows, floor);
	std::printf("ratio: %.2f\n", floor > 0 ? library / floor : 0.0);
	std::fflush(stdout);
	// The figures are out; the process goes without its static tear-down,
	// where the harness's application object would outlive the front
	// end's own statics.
	std::_Exit(0);
}
