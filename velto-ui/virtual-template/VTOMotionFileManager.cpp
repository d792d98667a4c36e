/*
 * Manages the background picker's resources: it adds and deletes the user's items, checks that
 * their files exist, compares item lists and caches thumbnails. Slow work is pushed to three
 * worker threads, created in the constructor and deleted when the application quits. The category
 * object holds the lists themselves; this code changes them and then informs listeners and the
 * sources that use an item. Thumbnails go from requestThumbnail, which records the wanted size, to
 * the cache or the thumbnail thread; createThumbnailPixmaps builds from the recorded size.
 * Separate read-write locks guard the cache and the size parameters.
 */
#include "VTOMotionFileManager.h"

#include "CategoryVirtualTemplate.h"
#include "VTOMotionItemView.h"
#include "VTOMotionProcessThreads.h"
#include "VTOVirtualBgManager.h"

#include "log/log-wrappers.hpp"
#include <host-api/host-api.h>
#include <host-api/source-collect.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <atomic>
#include <cmath>

#include <sys/stat.h>

namespace {

const char k_module[] = "MotionFileManager";

// stat follows symbolic links, so a link to a regular file passes, while folders and dangling
// links do not.
bool isRegularFile(const QString &path)
{
	if (path.isEmpty())
		return false;
	struct stat info {};
	return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// A record's thumbnail path may name any file, so only one lying directly in the thumbnail folder
// is removed; a picture kept elsewhere stays on disk.
void removeThumbnailFile(const QString &path)
{
	if (!isFileInDir(path, VTOMotionFileManager::thumbnailFolder()))
		return;
	const QByteArray name = path.toUtf8();
	log_debug(false, k_module, __FILE__, __LINE__, "remove thumbnail file: %s", name.constData());
	QFile::remove(path);
}

// Order counts: [A, B] and [B, A] differ. Changes in fields other than the id go unnoticed.
bool sameIds(const QList<MotionData> &a, const QList<MotionData> &b)
{
	if (a.size() != b.size())
		return false;
	for (qsizetype i = 0; i < a.size(); ++i) {
		if (a.at(i).itemId != b.at(i).itemId)
			return false;
	}
	return true;
}

} // namespace

namespace {
std::atomic<VTOMotionFileManager *> g_manager{nullptr};
}

// The initialiser runs once even if several threads arrive together. The manager is never deleted,
// so its threads are ended by stopThreads and not by a destructor.
VTOMotionFileManager *VTOMotionFileManager::instance()
{
	static VTOMotionFileManager *manager = [] {
		auto *made = new VTOMotionFileManager;
		g_manager.store(made);
		return made;
	}();
	return manager;
}

// Null until instance() has finished building the manager; unlike instance(), it never creates
// one.
VTOMotionFileManager *VTOMotionFileManager::existing()
{
	return g_manager.load();
}

VTOMotionFileManager::VTOMotionFileManager()
{
	vto_register_motion_data_type();
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	VTOMotionItemView::preallocate(2 * int(category->getItems(QStringLiteral("FREE")).size() +
					       category->getItems(QStringLiteral("VELTO")).size()),
				       false);
	VTOMotionItemView::preallocate(100, false);
	addThread_ = new VTOAddMyResourcesThread;
	// Queued, so the processor's results are handled in the thread the manager lives in, through
	// its event loop.
	connect(addThread_->processor(), &VTOAddMyResourcesProcessor::addResourceFinished, this,
		&VTOMotionFileManager::addResourceFinished, Qt::QueuedConnection);
	connect(addThread_->processor(), &VTOAddMyResourcesProcessor::addResourcesFinished, this,
		&VTOMotionFileManager::addResourcesFinished, Qt::QueuedConnection);
	addThread_->startProcess();
	thumbnailThread_ = new VTOResourcesThumbnailThread;
	thumbnailThread_->startProcess();
	deleteThread_ = new VTODeleteResourcesThread;
	deleteThread_->startProcess();
	const QStringList desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
	lastOpenDir_ = desktop.isEmpty() ? QString() : desktop.first();
	VTOMotionItemView::preallocate(2 * int(category->getItems(QStringLiteral("MY")).size()), false);
	motionRenderer_ = new QSvgRenderer(QStringLiteral(":/resource/images/virtual/img-vbg-motion.svg"), this);
	if (QCoreApplication *app = QCoreApplication::instance())
		connect(app, &QCoreApplication::aboutToQuit, this, &VTOMotionFileManager::stopThreads);
}

// Nulls each pointer after deleting it: later requests test the pointers and skip the push, and a
// second call does nothing.
void VTOMotionFileManager::stopThreads()
{
	delete addThread_;
	addThread_ = nullptr;
	delete thumbnailThread_;
	thumbnailThread_ = nullptr;
	delete deleteThread_;
	deleteThread_ = nullptr;
}

// Queues each file by itself with its requester and returns at once; the results come back through
// the finished signals. The folder of the first file becomes the last opened one.
void VTOMotionFileManager::addMyResources(QObject *sourceUi, const QStringList &files)
{
	if (files.isEmpty() || !addThread_)
		return;
	lastOpenDir_ = QFileInfo(files.first()).absolutePath();
	VTOMotionItemView::preallocate(2 * int(files.size()), true);
	for (const QString &file : files)
		addThread_->push({sourceUi, file});
}

// Empty paths are skipped, so a list holding only empty ones counts as present.
bool VTOMotionFileManager::filesPresent(const QStringList &paths) const
{
	for (const QString &path : paths) {
		if (path.isEmpty())
			continue;
		// A downloaded item's settings keep its files relative to the
		// configuration folder.
		const QString full = QDir::isRelativePath(path) ? vto_get_user_path(path) : path;
		if (full.isEmpty() || !QFileInfo(full).isFile())
			return false;
	}
	return true;
}

QString VTOMotionFileManager::thumbnailFolder()
{
	return vto_get_user_path(QStringLiteral("VeltoCast/resources/virtual_bg/"));
}

// True only for a direct child: "/a/b/c/t.png" is not in "/a/b". The added "/x" makes absolutePath
// return the folder itself, with or without a trailing slash. Paths are compared as text; symbolic
// links are not resolved.
bool isFileInDir(const QString &path, const QString &dir)
{
	if (path.isEmpty() || dir.isEmpty())
		return false;
	return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(QFileInfo(dir + "/x").absolutePath());
}

// The recent list only notes the use of the item. The user's own list stores the fields as a
// custom item and returns the record rebuilt from it. For any other key nothing is stored, and the
// copy comes back marked deletable.
MotionData VTOMotionFileManager::insertMotionData(const MotionData &md, const QString &listKey)
{
	MotionData result = md;
	result.canDelete = true;
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	if (listKey == QLatin1String("propertyRecentList")) {
		category->useItem(QStringLiteral("RECENT"), md.item);
		result.groupId = QStringLiteral("RECENT");
	} else if (listKey == QLatin1String("myFileList")) {
		const QJsonObject attrs{
			{QStringLiteral("groupId"), md.groupId},
			{QStringLiteral("canDelete"), md.canDelete},
			{QStringLiteral("foregroundPath"), md.foregroundPath},
			{QStringLiteral("foregroundStaticImgPath"), md.foregroundStaticImgPath},
			{QStringLiteral("itemId"), md.itemId},
			{QStringLiteral("title"), md.title},
			{QStringLiteral("type"), md.type},
			{QStringLiteral("resourcePath"), md.resourcePath},
			{QStringLiteral("staticImgPath"), md.staticImgPath},
			{QStringLiteral("thumbnailPath"), md.thumbnailPath},
			{QStringLiteral("resourceState"), md.resourceState},
			{QStringLiteral("thumbnailState"), md.thumbnailState},
			{QStringLiteral("staticImgState"), md.staticImgState},
			{QStringLiteral("foregroundState"), md.foregroundState},
			{QStringLiteral("foregroundStaticImgState"), md.foregroundStaticImgState},
		};
		result = MotionData(category->addCustomItem(QStringLiteral("MY"), md.itemId, attrs));
		result.groupId = QStringLiteral("MY");
	}
	return result;
}

// The list decides how far a deletion goes. From the property recent list only the recent entry is
// dropped; for the virtual recent list nothing is done here and the result is still true; an
// unknown key gives false. From the user's own list the item disappears everywhere: recent entry,
// custom item, thumbnail file and cached pictures.
bool VTOMotionFileManager::deleteResource(QObject *sourceUi, const MotionData &md, const QString &listKey,
					  bool isVbUsed, bool isSourceUsed)
{
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	if (listKey == QLatin1String("propertyRecentList")) {
		category->removeUsedItem(QStringLiteral("RECENT"), md.item);
		return true;
	}
	if (listKey == QLatin1String("virtualRecentList"))
		return true;
	if (listKey != QLatin1String("myFileList"))
		return false;
	category->removeUsedItem(QStringLiteral("RECENT"), md.item);
	category->removeCustomItem(QStringLiteral("MY"), md.itemId);
	removeThumbnailFile(md.thumbnailPath);
	removeThumbnailPixmap(md.itemId);
	// Sent after the lists have changed, so a listener that reloads no longer finds the item.
	emit deleteResourceFinished(sourceUi, md.itemId, isVbUsed, isSourceUsed);
	sourceClearBackgroundTemplate({md.itemId});
	VTOVirtualBgManager::motionResourcesRemoved(md.itemId, {});
	return true;
}

// Listeners hear of it first. Each record is then queued for the delete thread, and the ids are
// collected before the list is emptied, because the sources still have to be matched against them.
void VTOMotionFileManager::deleteAllMyResources(QObject *sourceUi)
{
	emit deleteMyResources();
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	QStringList ids;
	for (const MotionData &md : category->getItems(QStringLiteral("MY"))) {
		if (deleteThread_)
			deleteThread_->push({sourceUi, md});
		ids.append(md.itemId);
	}
	VTOVirtualBgManager::motionResourcesRemoved(QString(), ids);
	sourceClearBackgroundTemplate(ids);
	category->removeCustomItems(QStringLiteral("MY"));
}

// Thumbnail files go first, as their paths are known only from the records removed afterwards.
// Unlike deleteAllMyResources, this works without the delete thread and does not reset sources.
void VTOMotionFileManager::clearMyResources()
{
	CategoryVirtualTemplate *category = CategoryVirtualTemplate::instance();
	for (const MotionData &md : category->getItems(QStringLiteral("MY")))
		removeThumbnailFile(md.thumbnailPath);
	category->removeAllCustomItems();
	category->removeAllUsedItems();
}

// Needs an id, a title, a non-zero type and existing resource and thumbnail files. A still image
// is optional, but once named it must exist; it is looked up only when it is not one of the two
// files already checked. Unless the group check is skipped, a deletable item must also belong to
// MY or RECENT.
bool VTOMotionFileManager::isValidMotionData(const MotionData &md, bool skipGroupCheck) const
{
	if (md.itemId.isEmpty() || md.type == 0 || md.title.isEmpty() || !isRegularFile(md.resourcePath) ||
	    !isRegularFile(md.thumbnailPath))
		return false;
	if (!md.staticImgPath.isEmpty() && md.staticImgPath != md.resourcePath &&
	    md.staticImgPath != md.thumbnailPath && !isRegularFile(md.staticImgPath))
		return false;
	if (skipGroupCheck || !md.canDelete)
		return true;
	return md.groupId == QLatin1String("MY") || md.groupId == QLatin1String("RECENT");
}

// Appends to valid and then compares it with current, so valid should come in empty. True means
// that the shown list has to change.
bool VTOMotionFileManager::filterValidItems(QList<MotionData> &valid, const QList<MotionData> &current,
					    const QList<MotionData> &items, QList<MotionData> *invalid) const
{
	for (const MotionData &item : items) {
		if (isValidMotionData(item, false))
			valid.append(item);
		else if (invalid)
			invalid->append(item);
	}
	return !sameIds(valid, current);
}

// More lenient than filterValidItems: an item whose files are gone still shows while its picture
// is cached.
bool VTOMotionFileManager::filterShowItems(QList<MotionData> &out, const QList<MotionData> &current,
					   const QList<MotionData> &items) const
{
	for (const MotionData &item : items) {
		if (isValidMotionData(item, false) || hasThumbnailPixmap(item.itemId))
			out.append(item);
	}
	return !sameIds(out, current);
}

// Uses up known while matching: items [A, B, C] against known [B, D] append A and C and leave [D],
// the entries that items no longer has. Each known entry matches once, so a repeated id in items
// is appended the second time.
bool VTOMotionFileManager::collectNewItems(QList<MotionData> &out, const QList<MotionData> &items,
					   QList<MotionData> &known)
{
	bool appended = false;
	for (const MotionData &item : items) {
		if (removeMotionData(known, item.itemId))
			continue;
		out.append(item);
		appended = true;
	}
	return appended;
}

bool VTOMotionFileManager::removeMotionData(QList<MotionData> &list, const QString &itemId)
{
	MotionData unused;
	return takeMotionData(unused, list, itemId);
}

// Removes the first match and moves it into out; without a match out stays untouched.
bool VTOMotionFileManager::takeMotionData(MotionData &out, QList<MotionData> &list, const QString &itemId)
{
	for (qsizetype i = 0; i < list.size(); ++i) {
		if (list.at(i).itemId == itemId) {
			out = list.takeAt(i);
			return true;
		}
	}
	return false;
}

// Usage is looked up for each item before the sources are reset, because the reset overwrites the
// item ids they carry.
void VTOMotionFileManager::notifyCheckedRemoved(const QList<MotionData> &removed)
{
	QStringList ids;
	for (const MotionData &item : removed) {
		const QByteArray id = item.itemId.toUtf8();
		log_debug(false, k_module, __FILE__, __LINE__, "notify check resource removed, itemId: %s",
			  id.constData());
		bool isVbUsed = false;
		bool isSourceUsed = false;
		VTOVirtualBgManager::checkResourceUsed(item.itemId, isVbUsed, isSourceUsed);
		emit checkedRemoved(item, isVbUsed, isSourceUsed);
		ids.append(item.itemId);
	}
	sourceClearBackgroundTemplate(ids);
}

// May answer inside this call: with null pixmaps for an unusable size, or with cached ones.
// Otherwise the thumbnail thread gets the request. A 100x60 size at scale 1.5 gives a 150x90
// pixmap, radius 4 (4.5 cut down) and margin 3.
void VTOMotionFileManager::requestThumbnail(VTOResourcesThumbnailProcessFinished *receiver, const MotionData &md,
					    const QSize &size, double scale, bool style)
{
	if (!receiver)
		return;
	const int radius = int(scale * 3.0);
	if (size.width() <= 0 || size.height() <= 0 || radius <= 0) {
		receiver->thumbnailProcessFinished(thread(), md.itemId, QPixmap(), QPixmap());
		return;
	}
	const int margin = int(std::lround(scale * 2.0));
	const QSize buildSize(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)));
	// Must come before the push: the request carries no size, and createThumbnailPixmaps reads it
	// from these parameters.
	setThumbnailParams(buildSize, QMargins(margin, margin, margin, margin), radius, style);
	QPixmap normal, selected;
	if (findThumbnailPixmaps(normal, selected, md.itemId, buildSize, style)) {
		receiver->thumbnailProcessFinished(thread(), md.itemId, normal, selected);
		return;
	}
	if (thumbnailThread_)
		thumbnailThread_->push(
			{receiver, vto::QObjectPtr<QObject>(dynamic_cast<QObject *>(receiver)), md, style});
}

bool VTOMotionFileManager::findThumbnailPixmaps(QPixmap &normal, QPixmap &selected, const QString &itemId,
						const QSize &size, bool style) const
{
	QPixmap source;
	return findThumbnailPixmaps(normal, selected, source, itemId, size, style);
}

// An entry holds five pixmaps: 0 selected and 1 normal for the plain look, 2 and 3 the same for
// style, 4 the uncropped source. source is filled even when the result is false, which lets
// createThumbnailPixmaps rebuild without reading the file.
bool VTOMotionFileManager::findThumbnailPixmaps(QPixmap &normal, QPixmap &selected, QPixmap &source,
						const QString &itemId, const QSize &size, bool style) const
{
	QReadLocker locker(&cacheLock_);
	const auto it = cache_.constFind(itemId);
	if (it == cache_.constEnd())
		return false;
	const std::array<QPixmap, 5> &entry = it.value();
	source = entry[4];
	const QPixmap &sel = entry[style ? 2 : 0];
	const QPixmap &norm = entry[style ? 3 : 1];
	// Another size counts as a miss, so a changed scale leads to a rebuild.
	if (sel.isNull() || norm.isNull() || sel.size() != size || norm.size() != size)
		return false;
	normal = norm;
	selected = sel;
	return true;
}

// One set per look, shared by all items; the latest request wins. Slot 0 is style here, unlike in
// the cache entries.
void VTOMotionFileManager::setThumbnailParams(const QSize &size, const QMargins &margins, int radius, bool style)
{
	QWriteLocker locker(&paramLock_);
	const int i = style ? 0 : 1;
	sizes_[i] = size;
	margins_[i] = margins;
	radii_[i] = radius;
}

void VTOMotionFileManager::getThumbnailParams(QSize &size, QMargins &margins, int &radius, bool style) const
{
	QReadLocker locker(&paramLock_);
	const int i = style ? 0 : 1;
	size = sizes_[i];
	margins = margins_[i];
	radius = radii_[i];
}

namespace {

void buildPixmaps(QPixmap &normal, QPixmap &selected, const QPixmap &source, const QSize &size, const QMargins &margins,
		  int radius, bool style)
{
	const QPixmap cropped = cropCoverPixmap(source, size);
	normal = roundedPixmap(cropped, radius, style);
	// The selected picture is cut from the same crop rather than shrunk: 150x90 with margin 3
	// leaves 144x84, drawn at (3, 3), so the image does not shift when the tile is selected.
	const QRect inner = cropped.rect().marginsRemoved(margins);
	selected = framedPixmap(size, roundedPixmap(cropped.copy(inner), radius, style), margins, radius);
}

} // namespace

// Tries the cached pair, then the cached source, then the file. Both outputs are null on failure.
// The building runs without the cache lock, so readers are not held up; if two callers build the
// same entry, the later one overwrites the earlier.
bool VTOMotionFileManager::createThumbnailPixmaps(QPixmap &normal, QPixmap &selected, const MotionData &md, bool style)
{
	QSize size;
	QMargins margins;
	int radius = 0;
	getThumbnailParams(size, margins, radius, style);
	normal = selected = QPixmap();
	if (size.width() < 2 || size.height() < 2 || radius <= 0)
		return false;
	QPixmap source;
	if (findThumbnailPixmaps(normal, selected, source, md.itemId, size, style))
		return true;
	const bool loaded = source.isNull();
	if (loaded && !loadThumbnailPixmap(source, md)) {
		normal = selected = QPixmap();
		return false;
	}
	buildPixmaps(normal, selected, source, size, margins, radius, style);
	QWriteLocker locker(&cacheLock_);
	std::array<QPixmap, 5> &entry = cache_[md.itemId];
	// A source that came from the cache is not written back, so one stored in the meantime is
	// kept.
	if (loaded)
		entry[4] = source;
	entry[style ? 2 : 0] = selected;
	entry[style ? 3 : 1] = normal;
	return true;
}

// Does nothing until a size for this look has been requested; createThumbnailPixmaps builds the
// pair from the cached source later.
void VTOMotionFileManager::storeStylePixmaps(const QString &itemId, const QPixmap &source, bool style)
{
	QSize size;
	QMargins margins;
	int radius = 0;
	getThumbnailParams(size, margins, radius, style);
	if (size.width() < 2 || size.height() < 2 || radius <= 0)
		return;
	QPixmap normal, selected;
	buildPixmaps(normal, selected, source, size, margins, radius, style);
	QWriteLocker locker(&cacheLock_);
	std::array<QPixmap, 5> &entry = cache_[itemId];
	entry[style ? 2 : 0] = selected;
	entry[style ? 3 : 1] = normal;
}

// Replaces the whole entry, so no pixmap made from the former picture remains.
void VTOMotionFileManager::setThumbnailPixmap(const QString &itemId, const QPixmap &source)
{
	{
		QWriteLocker locker(&cacheLock_);
		std::array<QPixmap, 5> entry;
		entry[4] = source;
		cache_.insert(itemId, entry);
	}
	// The block above has released the lock by now; storeStylePixmaps takes it again.
	if (source.isNull() || source.size().isEmpty())
		return;
	storeStylePixmaps(itemId, source, true);
	storeStylePixmaps(itemId, source, false);
}

QPixmap roundedPixmap(const QPixmap &source, int radius, bool style)
{
	QPixmap out(source.size());
	out.fill(Qt::transparent);
	QPainter painter(&out);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	QPainterPath path;
	path.addRoundedRect(QRectF(out.rect()), radius, radius, Qt::AbsoluteSize);
	painter.setClipPath(path, Qt::ReplaceClip);
	// The dark fill shows through wherever the picture is transparent.
	painter.fillRect(out.rect(), style ? QColor(39, 39, 39) : QColor(30, 30, 31));
	painter.drawPixmap(out.rect(), source);
	return out;
}

// Scales until the target is covered, then cuts the overhang equally on both sides. 400x200 into
// 100x100 becomes 200x100 and is copied from x = 50; a tall 200x400 becomes 100x200, copied from y
// = 50. Any empty size gives a null pixmap.
QPixmap cropCoverPixmap(const QPixmap &source, const QSize &target)
{
	const int w = source.width(), h = source.height(), W = target.width(), H = target.height();
	if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
		return {};
	if (double(w) / double(h) >= double(W) / double(H)) {
		const QPixmap scaled = source.scaledToHeight(H, Qt::FastTransformation);
		const int x = (int(double(w) * H / h) - W) / 2;
		return scaled.copy(x, 0, W, H);
	}
	const QPixmap scaled = source.scaledToWidth(W, Qt::FastTransformation);
	const int y = (int(double(W) * h / w) - H) / 2;
	return scaled.copy(0, y, W, H);
}

// The yellow area stays visible only in the margins, which makes it the selection frame.
QPixmap framedPixmap(const QSize &size, const QPixmap &inner, const QMargins &margins, int radius)
{
	QPixmap out(size);
	out.fill(Qt::transparent);
	QPainter painter(&out);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.setPen(Qt::NoPen);
	painter.setBrush(QColor(Qt::yellow));
	painter.drawRoundedRect(QRectF(out.rect()), radius, radius, Qt::AbsoluteSize);
	painter.drawPixmap(out.rect().marginsRemoved(margins), inner);
	return out;
}

// Leaves out untouched when the file is not there or cannot be decoded.
bool loadThumbnailPixmap(QPixmap &out, const MotionData &md)
{
	if (md.thumbnailPath.isEmpty() || !QFile::exists(md.thumbnailPath))
		return false;
	// A QImage loads on any thread; the pixmap is made from it.
	const QImage image(md.thumbnailPath);
	if (image.isNull())
		return false;
	out = QPixmap::fromImage(image);
	return !out.isNull() && !out.size().isEmpty();
}

// Looks at the source slot only, so it can be true before any sized pixmap exists.
bool VTOMotionFileManager::hasThumbnailPixmap(const QString &itemId) const
{
	QReadLocker locker(&cacheLock_);
	const auto it = cache_.constFind(itemId);
	return it != cache_.constEnd() && !it.value()[4].isNull();
}

void VTOMotionFileManager::removeThumbnailPixmap(const QString &itemId)
{
	QWriteLocker locker(&cacheLock_);
	cache_.remove(itemId);
}

// Finds the sources whose item_id is among the given ids and resets their item settings. The
// update merges into a source's settings, so keys not named here keep their values. The references
// are released when the vector goes out of scope.
void sourceClearBackgroundTemplate(const QStringList &itemIds)
{
	if (itemIds.isEmpty())
		return;
	const std::vector<OBSSourceAutoRelease> sources =
		vto_get_all_source("velto_background_template_source", "item_id", [&itemIds](const char *value) {
			return itemIds.contains(QString::fromUtf8(value ? value : ""));
		});
	for (const OBSSourceAutoRelease &source : sources) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "item_id", "");
		obs_data_set_string(settings, "file_path", "");
		obs_data_set_string(settings, "image_file_path", "");
		obs_data_set_string(settings, "thumbnail_file_path", "");
		obs_data_set_int(settings, "item_type", 0);
		obs_source_update(source, settings);
	}
}
