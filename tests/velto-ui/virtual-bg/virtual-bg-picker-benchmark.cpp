// Not a test, run by hand on an X server: opening a property-mode picker
// with 51 downloaded backgrounds (served from 127.0.0.1) and 200 of the
// user's own until every tile of both pages has painted its picture,
// against laying out as many QLabels with the same pictures in a FlowLayout
// directly (the floor).

#include "virtual-template/CategoryVirtualTemplate.h"
#include "virtual-template/VTOImageListView.h"
#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOMotionItemView.h"
#include "virtual-template/VTOMyMotionListView.h"
#include "virtual-template/VTOVeltoListView.h"

#include "flow-layout.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <zip.h>

#include <cstdio>

namespace {

// The two path hooks are plain function pointers and cannot capture, so they read the temporary
// home from here. It has to be set before the first path is asked for.
QString g_benchHome;

// Returns what snprintf returns: the length the whole path needs without its terminator, so a
// result of size or more means the path was cut. A home of /tmp/x and the name a.ini give
// /tmp/x/.config/a.ini and 20.
int benchConfigPath(char *buffer, size_t size, const char *name)
{
	const QByteArray base = (g_benchHome + "/.config/").toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

// The hue wraps at 360: the last own picture passes 199 * 11 = 2189, which becomes 29. The steps
// of 7 and 11 repeat no hue within the 51 and the 200 pictures.
QByteArray benchPng(int hue)
{
	QImage image(320, 180, QImage::Format_RGB32);
	image.fill(QColor::fromHsv(hue % 360, 180, 200));
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// Each call writes the same p.zip in dir and hands back its bytes, so the returned copy is what
// lasts. An archive that cannot be opened gives an empty array.
QByteArray benchZip(const QString &dir, const QByteArray &picture)
{
	const QByteArray path = (dir + "/p.zip").toUtf8();
	int error = 0;
	// Without ZIP_TRUNCATE the archive of the call before would be opened with its entry still in
	// it.
	zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return {};
	// The final 0 leaves the buffer with the caller. libzip reads it when zip_close writes the
	// archive, so the picture must live until then, and the file can be read back only afterwards.
	zip_source_t *source = zip_source_buffer(archive, picture.constData(), zip_uint64_t(picture.size()), 0);
	zip_file_add(archive, "background_static.png", source, ZIP_FL_ENC_UTF_8);
	zip_close(archive);
	return vto::test::readFile(dir + "/p.zip");
}

// Counts the widgets that painted once they had a picture to paint.
class PaintWatch : public QObject {
public:
	// Asked at each paint event of a watched widget. Set it before the first of them paints:
	// calling an empty std::function throws.
	std::function<bool(QObject *)> ready;
	// A set, so a widget that paints several times counts once. It holds bare addresses, so a
	// widget freed during the count could share its address with a later one.
	QSet<QObject *> painted;
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Paint && ready(watched))
			painted.insert(watched);
		return QObject::eventFilter(watched, event);
	}
};

// Keeps the event loop turning until done() holds or ms have passed. The condition is tested
// before the clock, so one that already holds returns true without handling an event.
bool benchWait(const std::function<bool()> &done, int ms)
{
	QElapsedTimer timer;
	timer.start();
	while (!done()) {
		if (timer.elapsed() > ms)
			return false;
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	QTemporaryDir home;
	g_benchHome = home.path();
	vto_set_config_path(benchConfigPath);
	vto_set_config_path_builder(benchConfigPath);
	const int downloadedCount = 51;
	const int ownCount = 200;

	vto::test::LocalHttpServer server;
	if (server.start() <= 0)
		return 1;
	QJsonArray items;
	for (int i = 0; i < downloadedCount; ++i) {
		const QString id = QString("VB_%1").arg(i);
		const QByteArray picture = benchPng(i * 7);
		const QByteArray archive = benchZip(home.path(), picture);
		// The handlers run later from the event loop, when the loop's locals are gone, so each
		// keeps its own copy of the bytes.
		server.route("/" + id + ".zip", [archive](const QHttpServerRequest &) {
			return QHttpServerResponse("application/zip", archive);
		});
		server.route("/" + id + ".png", [picture](const QHttpServerRequest &) {
			return QHttpServerResponse("image/png", picture);
		});
		items.append(QJsonObject{{"itemId", id},
					 {"version", 1},
					 {"title", id},
					 {"type", "static"},
					 {"resourceUrl", server.baseUrl() + "/" + id + ".zip"},
					 {"thumbnailUrl", server.baseUrl() + "/" + id + ".png"}});
	}
	const QByteArray list =
		QJsonDocument(QJsonObject{{"categoryId", "virtual_bg"},
					  {"groups", QJsonArray{QJsonObject{{"groupId", "FREE"}, {"items", items}}}}})
			.toJson();
	server.route("/list",
		     [list](const QHttpServerRequest &) { return QHttpServerResponse("application/json", list); });
	const QString settings = home.path() + "/service-settings.ini";
	vto::test::writeFile(settings,
			     QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8());
	vto::settings::useFile(settings);

	CategoryVirtualTemplate::registerOnce();
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	// The spy is connected before the download starts, so an early end of it is not missed.
	QSignalSpy all(category, &CategoryVirtualTemplate::allDownloadFinished);
	vto::rsm::getResourceManager()->download(CategoryVirtualTemplate::id());
	// The signal alone is not enough: the group must also hold all 51 items, or the timing would
	// cover fewer tiles.
	if (!all.wait(60000) || category->getItems("FREE").size() != downloadedCount) {
		std::fprintf(stderr, "the downloaded backgrounds did not arrive\n");
		return 1;
	}
	// Downloaded pictures first, then the user's own: the floor's two pages cut this list at index
	// 51.
	QList<QPixmap> pictures;
	for (const MotionData &md : category->getItems("FREE"))
		pictures.append(QPixmap(md.thumbnailPath));
	for (int i = 0; i < ownCount; ++i) {
		MotionData md;
		md.itemId = QString("own%1").arg(i);
		md.title = md.itemId + ".png";
		md.type = 2;
		md.canDelete = true;
		md.groupId = "MY";
		md.resourcePath = md.staticImgPath = home.path() + "/own/" + md.itemId + ".png";
		md.thumbnailPath = VTOMotionFileManager::thumbnailFolder() + "/" + md.itemId + "_thumb.png";
		QDir().mkpath(home.path() + "/own");
		QDir().mkpath(VTOMotionFileManager::thumbnailFolder());
		vto::test::writeFile(md.resourcePath, benchPng(i * 11));
		vto::test::writeFile(md.thumbnailPath, benchPng(i * 11));
		md.resourceState = md.staticImgState = md.thumbnailState = 1;
		md.foregroundState = md.foregroundStaticImgState = 4;
		manager->insertMotionData(md, "myFileList");
		pictures.append(QPixmap(md.thumbnailPath));
	}
	// The condition never holds, so this turns the loop for the full 300 ms and lets work queued
	// by the inserts run before the clock starts.
	benchWait([] { return false; }, 300);

	// The picker: open, its group page painted, then its own page painted.
	QElapsedTimer pickerTimer;
	pickerTimer.start();
	auto picker = std::make_unique<VTOMotionImageListView>(nullptr, 1);
	picker->resize(720, 600);
	PaintWatch pickerWatch;
	// The cast holds because watchTiles puts this filter on tiles and on nothing else.
	pickerWatch.ready = [](QObject *o) { return !static_cast<VTOMotionItemView *>(o)->normalPixmap().isNull(); };
	auto watchTiles = [&](VTOImageListView *grid) {
		for (VTOMotionItemView *tile : grid->tiles())
			tile->installEventFilter(&pickerWatch);
	};
	VTOVeltoListView *group = picker->categoryList(1);
	// Tiles beyond the scrolled view get no paint of their own: once every
	// tile has its picture, the page is drawn whole, as a screenshot would.
	auto paintPage = [&](VTOImageListView *grid, int count) {
		// A grid with too few or too many tiles counts as not ready, as does one tile without a
		// picture. After a timeout the page is still drawn, but the result is false.
		const bool pictured = benchWait(
			[&] {
				if (grid->itemCount() != count)
					return false;
				for (VTOMotionItemView *tile : grid->tiles())
					if (tile->normalPixmap().isNull())
						return false;
				return true;
			},
			60000);
		watchTiles(grid);
		// grab() paints the scrolled content and its children before it returns, so the filter
		// must already be on the tiles and the painted set is complete afterwards.
		grid->findChild<QScrollArea *>(QStringLiteral("MotionScrollArea"))->widget()->grab();
		return pictured;
	};
	picker->show();
	const bool groupPainted = paintPage(group->imageListView(), downloadedCount);
	picker->buttonGroupSlot(picker->tabCount() - 1);
	// The set spans both pages, 51 + 200 = 251, so a tile object that served on both would count
	// once and fail the run.
	const bool ownPainted = paintPage(picker->myList()->imageListView(), ownCount) &&
				pickerWatch.painted.size() >= downloadedCount + ownCount;
	const qint64 pickerMs = pickerTimer.elapsed();
	if (!groupPainted || !ownPainted) {
		std::fprintf(stderr, "the picker's tiles did not all paint (%lld painted)\n",
			     static_cast<long long>(pickerWatch.painted.size()));
		return 1;
	}
	// The picker goes after its time was read and before the floor's clock starts, so neither
	// figure includes its teardown.
	picker.reset();

	// The floor: the same pictures as labels in flow layouts, two pages.
	QElapsedTimer floorTimer;
	floorTimer.start();
	PaintWatch floorWatch;
	floorWatch.ready = [](QObject *) { return true; };
	auto page = [&](int from, int to) {
		auto *area = new QScrollArea;
		area->setWidgetResizable(true);
		auto *content = new QWidget;
		auto *flow = new FlowLayout(content, 0, 12, 12);
		flow->SetHideNewItems(false);
		for (int i = from; i < to; ++i) {
			auto *label = new QLabel;
			label->setFixedSize(157, 88);
			label->setScaledContents(true);
			label->setPixmap(pictures.at(i));
			label->installEventFilter(&floorWatch);
			flow->addWidget(label);
		}
		// The scroll area takes ownership of the content and its labels, and the returned pointer
		// owns the area.
		area->setWidget(content);
		area->resize(720, 550);
		area->show();
		QCoreApplication::processEvents();
		content->grab();
		return std::unique_ptr<QScrollArea>(area);
	};
	auto first = page(0, downloadedCount);
	// Hidden but kept alive: labels freed here could lend their addresses to the second page's,
	// and the painted set would then come up short.
	first->hide();
	auto second = page(downloadedCount, downloadedCount + ownCount);
	const qint64 floorMs = floorTimer.elapsed();

	if (floorWatch.painted.size() < downloadedCount + ownCount) {
		std::fprintf(stderr, "the floor's labels did not all paint (%lld)\n",
			     static_cast<long long>(floorWatch.painted.size()));
		return 1;
	}
	// A floor of 0 ms prints the ratio 0.00 instead of dividing by zero; 500 ms against 250 ms
	// prints 2.00.
	std::printf("picker: %lld ms, QLabels in a FlowLayout: %lld ms, ratio %.2f\n", static_cast<long long>(pickerMs),
		    static_cast<long long>(floorMs), floorMs > 0 ? double(pickerMs) / double(floorMs) : 0.0);
	vto::settings::useFile({});
	return 0;
}
