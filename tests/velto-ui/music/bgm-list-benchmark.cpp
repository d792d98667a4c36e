// A play list of 1,000 rows taken from the background-music source into the
// dock's play-list view until its first paint, against a QListView of 1,000
// strings shown the same way (the floor), in the same run. Run by hand on
// the X server named by DISPLAY:  veltoui-bgm-list-benchmark [rows]

#include "music/VTOBgmDragView.h"
#include "music/VTOBgmPlayListRow.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libobs-vto/private-data.h>

#include <obs-module.h>
#include <obs.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Counts paints of a viewport.
class PaintWatch : public QObject {
public:
	int paints = 0;
	// Only counts: the base class's answer is false, so the event goes on and the viewport still
	// paints.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Paint)
			++paints;
		return QObject::eventFilter(watched, event);
	}
};

// Gives the milliseconds from before the fill to the first paint, so filling the model, showing
// the view and laying it out all count. Both views go through here and are measured alike.
double untilFirstPaint(QAbstractItemView *view, const std::function<void()> &fill)
{
	PaintWatch watch;
	// An item view paints its rows on the viewport, so a filter on the view itself would miss
	// them.
	view->viewport()->installEventFilter(&watch);
	QElapsedTimer clock;
	clock.start();
	fill();
	view->show();
	// Without a paint the wait ends after 30 s, and the time spent so far is returned all the
	// same.
	vto::test::waitUntil([&] { return watch.paints > 0; }, std::chrono::seconds(30));
	const double ms = clock.nsecsElapsed() / 1e6;
	view->viewport()->removeEventFilter(&watch);
	return ms;
}

} // namespace

int main(int argc, char **argv)
{
	// An argument that is not a number gives 0 rows, as atoi does.
	const int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
	vto::test::app();
	if (!vto::test::startEngineOnX11()) {
		std::fprintf(stderr, "no X server or engine\n");
		return 1;
	}
	vto::test::resetVideo(160, 90);
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	obs_reset_audio(&oai);
	const std::string run = vto::test::runDir().toStdString();
	obs_module_t *module = nullptr;
	// The module is opened by hand from the run directory. It has to be initialised before the
	// source is created, because that is when it registers its source types.
	if (obs_open_module(&module, (run + "/velto-plugins/64bit/velto-bgm-source.so").c_str(),
			    (run + "/data/velto-plugins/velto-bgm-source").c_str()) != MODULE_SUCCESS ||
	    !obs_init_module(module)) {
		std::fprintf(stderr, "the music source module did not load\n");
		return 1;
	}
	double dock = 0, floor = 0;
	{
		// The block around this ends before shutdownEngine(), so the source, the data and the
		// views are released while the engine is still up.
		OBSSourceAutoRelease source = obs_source_create("velto_bgm_source", "Bench", nullptr, nullptr);
		OBSDataArrayAutoRelease list = obs_data_array_create();
		QStringList titles;
		for (int i = 0; i < rows; ++i) {
			VTOBgmItemData song;
			song.title = QString("Song number %1").arg(i);
			song.producer = "Producer";
			song.duration_type = 0;
			song.setUrl(QString("/music/song-%1.mp3").arg(i), 0);
			// Lengths run from 180 to 239 s and then repeat: row 59 gets 239, row 60 gets 180
			// again.
			song.setDuration(0, 180 + i % 60);
			song.is_local_file = true;
			OBSDataAutoRelease row = obs_data_create();
			WritePlayListRow(row, song);
			obs_data_array_push_back(list, row);
			titles.append(song.title);
		}
		// The source takes the list as a message in its private data. This happens before any
		// clock starts, so handing the rows over is not measured.
		OBSDataAutoRelease message = obs_data_create();
		obs_data_set_string(message, "method", "bgm_insert_playlist");
		obs_data_set_array(message, "play list", list);
		vto_source_set_private_data(source, message);

		// The first window of the process pays for fonts and styles: neither side should.
		{
			QListView warm;
			QStringListModel warmModel(QStringList{"warm"});
			untilFirstPaint(&warm, [&] { warm.setModel(&warmModel); });
		}
		VTOBgmDragView view;
		view.resize(298, 600);
		// The timed part covers reading the state back from the source, turning it into records
		// and filling the view.
		dock = untilFirstPaint(&view, [&] {
			OBSDataAutoRelease state = obs_data_create();
			vto_source_get_private_data(source, state);
			view.SetData(ReadPlayList(state));
		});
		QListView plain;
		QStringListModel model;
		plain.resize(298, 600);
		// The strings are put into the model inside the timed part too, to match the records
		// above.
		floor = untilFirstPaint(&plain, [&] {
			model.setStringList(titles);
			plain.setModel(&model);
		});
		// A wrong count is only reported on stderr; the times are still printed and the exit code
		// stays 0.
		if (view.Count() != rows)
			std::fprintf(stderr, "the view holds %d rows, not %d\n", view.Count(), rows);
	}
	// A floor of 0 prints a ratio of 0.0 instead of dividing by it.
	std::printf("rows %d: play list %.2f ms, QListView of strings %.2f ms, ratio %.2f\n", rows, dock, floor,
		    floor > 0 ? dock / floor : 0.0);
	// Pushes the result out before the engine is taken down.
	std::fflush(stdout);
	vto::test::shutdownEngine();
	return 0;
}
