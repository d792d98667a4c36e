/*
 * Keeps the shopping-live feature's small persistent state in memory and mirrors it to JSON files
 * under one user folder. The constructor loads the files, and each later change rewrites its whole
 * file through writeFile, so a failed save is logged while the value in memory stands. Image
 * requests go through a URL-to-path map first; a miss goes to the API client, and a successful
 * answer is recorded before the caller hears of it. That map has a lock of its own, while the
 * product, keyword, tab and store fields have none and must not be used from several threads at
 * once. The constructor also starts the image worker, which has to stop before the manager's
 * members go.
 */
#include "VTOTorvuShoppingLIVEDataManager.h"

#include "VTOTorvuShoppingLIVESearchKeywordItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEProductItemView.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libbasekit/secret-file.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>
#include <limits>

namespace {

constexpr const char *k_module = "TorvuShoppingLIVE/DataManager";
// Applied when the file is loaded and again on each insertion, so a longer file is cut to its
// first 30 entries, the most recent ones. The keyword limit below works the same way.
constexpr qsizetype k_max_recent_products = 30;
constexpr qsizetype k_max_search_keywords = 15;
// A live may carry up to 100 products.
constexpr int k_preparedProductRows = 100;

// These names are relative to torvuShoppingDataPath. Renaming one leaves the data already saved
// under the old name unread.
const QString k_download_cache_file = QStringLiteral("download_image_cache.json");
const QString k_other_infos_file = QStringLiteral("other_infos.json");
const QString k_recent_products_file = QStringLiteral("recent_products.json");
const QString k_search_keywords_file = QStringLiteral("search_keywords.json");
const QString k_quill_bay_info_file = QStringLiteral("quill_bay_info.json");

using API = VTOTorvuShoppingLIVEAPI;

// Array items read as the client's object fields do.
qint64 int64_item(const QJsonValue &value)
{
	// The client's reader takes an object and a field name, so the bare item is wrapped in a
	// one-field object. This keeps its number rules in one place, with 0 as the default.
	return API::json_int64_value(QJsonObject{{QStringLiteral("v"), value}}, QStringLiteral("v"), 0);
}

QString string_item(const QJsonValue &value)
{
	return value.isString() ? value.toString() : QString();
}

void log_load_failure(const char *format, const QString &reason)
{
	// The bytes need a named variable: the pointer passed to the log call is valid only while this
	// array lives. The format must hold exactly one %s.
	const QByteArray text = reason.toUtf8();
	log_error(false, k_module, __FILE__, __LINE__, format, text.constData());
}

QByteArray indented(const QJsonArray &array)
{
	return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray indented(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Inserts a comma before every third digit left of the point.
QString group_thousands(const QString &number)
{
	// Only the digits left of the point are grouped; without a point the whole text counts as the
	// integer part.
	const qsizetype point = number.indexOf(QLatin1Char('.'));
	const qsizetype end = point < 0 ? number.size() : point;
	// A leading minus is not a digit, so "-123456" becomes "-123,456" and never "-,123,456".
	const qsizetype start = number.startsWith(QLatin1Char('-')) ? 1 : 0;
	QString grouped = number;
	// Working from right to left keeps the positions still to be visited valid after each
	// insertion. For "1234567.50" the point is at 7, so commas go in at 4 and then at 1, giving
	// "1,234,567.50".
	for (qsizetype i = end - 3; i > start; i -= 3)
		grouped.insert(i, QLatin1Char(','));
	return grouped;
}

// Truncated to a 64-bit integer; not a number is 0 and what lies beyond is
// the bound, as the product reader takes amounts.
qint64 saturated_int64(double value)
{
	// NaN compares false with everything, so it would slip past both bound checks and reach a cast
	// that is undefined for it.
	if (std::isnan(value))
		return 0;
	// 2^63, exactly: the first double past the largest 64-bit integer.
	constexpr double bound = 9223372036854775808.0;
	if (value >= bound)
		return std::numeric_limits<qint64>::max();
	// The negative bound is exactly the smallest 64-bit integer, so returning the minimum for
	// equality loses nothing.
	if (value <= -bound)
		return std::numeric_limits<qint64>::min();
	return static_cast<qint64>(value);
}

QString whole_or_hundredths(double value)
{
	// From 2^53 on a double has no fraction, and beyond a 64-bit integer
	// the amount is shown as its bound.
	constexpr double integral = 9007199254740992.0;
	// This test also guards the arithmetic below: with the value under 2^53, a hundred times it
	// still fits a 64-bit integer. Infinity is caught here too, and NaN becomes "0".
	if (std::isnan(value) || std::fabs(value) >= integral)
		return QString::number(saturated_int64(value));
	const qint64 whole = static_cast<qint64>(value);
	// Compares the amounts in truncated hundredths, so a fraction below one hundredth counts as
	// none. 12.004 gives 1200 on both sides and prints "12"; 12.5 gives 1200 against 1250 and
	// prints "12.50".
	if (whole * 100 == static_cast<qint64>(value * 100))
		return QString::number(whole);
	return QString::number(value, 'f', 2);
}

} // namespace

// An empty user path is handed back empty and no folder is made. The result of making the folder
// is not checked here, so a failure shows up when the file is read or written.
QString torvuShoppingDataPath(const QString &name)
{
	const QString path = vto_get_user_path(QStringLiteral("VeltoCast/torvu_shopping/") + name);
	if (!path.isEmpty())
		QDir().mkpath(QFileInfo(path).absolutePath());
	return path;
}

QString torvuShoppingCacheDir()
{
	return torvuShoppingDataPath(QStringLiteral("Cache"));
}

// The manager is built on the first call, which loads the files and starts the worker, so that
// call should come once the application object exists: the constructor connects to its quit signal
// only if it finds one.
VTOTorvuShoppingLIVEDataManager *VTOTorvuShoppingLIVEDataManager::instance()
{
	static VTOTorvuShoppingLIVEDataManager manager;
	// A static initialiser runs once however often instance() is called, so the callback is
	// registered a single time. The inner lambda can name the manager without capturing it because
	// the manager is static as well.
	static const bool stopsWithTheApplication = [] {
		// A run that never quits its loop still stops the worker before Qt goes.
		vto_qapp_deconstruct_add_cb([] { manager.shutdownImagePipeline(); });
		return true;
	}();
	(void)stopsWithTheApplication;
	return &manager;
}

std::unique_ptr<VTOTorvuShoppingLIVEDataManager> VTOTorvuShoppingLIVEDataManager::createForTesting()
{
	// The constructor is private, which std::make_unique could not reach, hence the plain new.
	return std::unique_ptr<VTOTorvuShoppingLIVEDataManager>(new VTOTorvuShoppingLIVEDataManager);
}

VTOTorvuShoppingLIVEDataManager::VTOTorvuShoppingLIVEDataManager()
{
	// The saved state is read before the worker starts, so nothing else is using the manager while
	// these fill its members.
	loadSearchKeywords();
	loadDownloadImageCache();
	loadRecentProducts();
	loadQuillBayInfo();
	loadOtherInfos();
	m_loadingRenderer.load(QStringLiteral(":resource/images/torvushopping/img-tshopping-loading.svg"));
	// Rows are ready before the first live-information dialog needs them;
	// off the GUI thread the pool makes them when they are asked for.
	VTOLiveInfoTorvuShoppingLIVEItemViewCache::instance().prepareItemViews(k_preparedProductRows, true);
	VTOTorvuShoppingLIVEProductItemView::prepareCache(20, false);
	VTOTorvuShoppingLIVESearchKeywordItemViewCache::instance().prepareItemViews(15, false);
	registerImageManager(this);
	m_imageLoadThread = new VTOVTOTorvuShoppingLIVEImageLoadThread(this);
	// The flag must be set before the thread starts: the loop tests it first and would end at once
	// if it were still false. requestStop also wakes the loop only when it finds the flag set.
	m_imageLoadThread->setRunning(true);
	m_imageLoadThread->start(QThread::InheritPriority);
	// The direct connection runs the shutdown inside the signal itself; a queued call would depend
	// on an event loop that is about to end.
	if (QCoreApplication *app = QCoreApplication::instance())
		connect(app, &QCoreApplication::aboutToQuit, this,
			&VTOTorvuShoppingLIVEDataManager::shutdownImagePipeline, Qt::DirectConnection);
}

VTOTorvuShoppingLIVEDataManager::~VTOTorvuShoppingLIVEDataManager()
{
	// The worker calls back into this object, so it is stopped before any member is destroyed. The
	// shutdown may already have run at quit, so it has to bear being called more than once.
	shutdownImagePipeline();
	unregisterImageManager(this);
}

void VTOTorvuShoppingLIVEDataManager::setWriteFileForTesting(WriteFile write)
{
	m_writeFile = std::move(write);
}

QString VTOTorvuShoppingLIVEDataManager::getDataPath(const QString &name)
{
	return torvuShoppingDataPath(name);
}

QString VTOTorvuShoppingLIVEDataManager::getCachePath()
{
	return torvuShoppingCacheDir();
}

bool VTOTorvuShoppingLIVEDataManager::writeFile(const QString &name, const QByteArray &data, bool secret)
{
	const QString path = getDataPath(name);
	// A test writer replaces both the plain and the secret writer. It receives the full path, but
	// not whether the file is secret.
	if (m_writeFile)
		return m_writeFile(path, data);
	return secret ? vto_write_secret_file(path, data) : vto_write_data(path, data);
}

// ---- loading ---------------------------------------------------------------------

void VTOTorvuShoppingLIVEDataManager::loadSearchKeywords()
{
	QJsonArray array;
	QString error;
	if (!vto_read_json(array, getDataPath(k_search_keywords_file), &error)) {
		log_load_failure("torvu shopping live load seach keywords failed. reason: %s", error);
		return;
	}
	// The list is saved newest first, so stopping at the limit drops the oldest keywords.
	for (const QJsonValue &value : array) {
		if (m_searchKeywords.size() >= k_max_search_keywords)
			break;
		m_searchKeywords.append(string_item(value));
	}
}

void VTOTorvuShoppingLIVEDataManager::loadDownloadImageCache()
{
	// Paths are taken as recorded, without looking for the files; getCachedImagePath does that on
	// each lookup. If a URL appears twice, the later entry wins.
	QJsonArray array;
	QString error;
	if (!vto_read_json(array, getDataPath(k_download_cache_file), &error)) {
		log_load_failure("torvu shopping live load download image cache failed. reason: %s", error);
		return;
	}
	QWriteLocker lock(&m_downloadCacheLock);
	for (const QJsonValue &value : array) {
		const QJsonObject entry = value.toObject();
		m_downloadCache.insert(API::json_string_value(entry, QStringLiteral("url")),
				       API::json_string_value(entry, QStringLiteral("path")));
	}
}

void VTOTorvuShoppingLIVEDataManager::loadRecentProducts()
{
	QJsonArray array;
	QString error;
	if (!vto_read_json(array, getDataPath(k_recent_products_file), &error)) {
		log_load_failure("torvu shopping live load recent products failed. reason: %s", error);
		return;
	}
	// File order is kept, so the first entry is again the most recently used product.
	for (const QJsonValue &value : array) {
		if (m_recentProducts.size() >= k_max_recent_products)
			break;
		m_recentProducts.append(int64_item(value));
	}
}

void VTOTorvuShoppingLIVEDataManager::loadQuillBayInfo()
{
	QJsonObject object;
	QString error;
	// On failure the three store fields stay empty, and hasQuillBayInfo answers false.
	if (!vto_read_json(object, getDataPath(k_quill_bay_info_file), &error)) {
		log_load_failure("torvu shopping live load quill bay info failed. reason: %s", error);
		return;
	}
	m_storeId = API::json_string_value(object, QStringLiteral("storeId"));
	m_storeName = API::json_string_value(object, QStringLiteral("storeName"));
	// The file is the owner's alone (0600); an earlier file's token reads the same way.
	m_storeAccessToken = API::json_string_value(object, QStringLiteral("accessToken"));
}

void VTOTorvuShoppingLIVEDataManager::loadOtherInfos()
{
	QJsonObject object;
	QString error;
	if (!vto_read_json(object, getDataPath(k_other_infos_file), &error)) {
		log_load_failure("torvu shopping live load other info failed. reason: %s", error);
		return;
	}
	// -1 stands for no remembered tab, the same value the member starts with and clearAll
	// restores.
	m_latestUseTab = API::json_int_value(object, QStringLiteral("latestUseTab"), -1);
	m_latestStoreId = API::json_string_value(object, QStringLiteral("latestStoreId"));
}

// ---- saving ----------------------------------------------------------------------

bool VTOTorvuShoppingLIVEDataManager::saveSearchKeywords()
{
	QJsonArray array;
	for (const QString &keyword : m_searchKeywords)
		array.append(keyword);
	if (writeFile(k_search_keywords_file, indented(array)))
		return true;
	log_error(false, k_module, __FILE__, __LINE__, "torvu shopping live save seach keywords failed.");
	return false;
}

bool VTOTorvuShoppingLIVEDataManager::saveDownloadImageCache()
{
	// Takes no lock itself: the caller must hold m_downloadCacheLock, as addDownloadImageCache
	// does. The map is sorted, so entries are written in URL order.
	QJsonArray array;
	for (auto it = m_downloadCache.constBegin(); it != m_downloadCache.constEnd(); ++it)
		array.append(QJsonObject{{QStringLiteral("url"), it.key()}, {QStringLiteral("path"), it.value()}});
	if (writeFile(k_download_cache_file, indented(array)))
		return true;
	log_error(false, k_module, __FILE__, __LINE__, "torvu shopping live save download image cache failed.");
	return false;
}

bool VTOTorvuShoppingLIVEDataManager::saveRecentProducts()
{
	QJsonArray array;
	for (qint64 productNo : m_recentProducts)
		array.append(productNo);
	if (writeFile(k_recent_products_file, indented(array)))
		return true;
	log_error(false, k_module, __FILE__, __LINE__, "torvu shopping live save recent products failed.");
	return false;
}

bool VTOTorvuShoppingLIVEDataManager::saveQuillBayInfo()
{
	const QJsonObject object{{QStringLiteral("storeId"), m_storeId},
				 {QStringLiteral("storeName"), m_storeName},
				 {QStringLiteral("accessToken"), m_storeAccessToken}};
	// The secret flag picks the writer for private files, because this object carries the access
	// token. The other files use the plain writer.
	if (writeFile(k_quill_bay_info_file, indented(object), true))
		return true;
	log_error(false, k_module, __FILE__, __LINE__, "torvu shopping live save quill bay info failed.");
	return false;
}

bool VTOTorvuShoppingLIVEDataManager::saveOtherInfos()
{
	const QJsonObject object{{QStringLiteral("latestUseTab"), m_latestUseTab},
				 {QStringLiteral("latestStoreId"), m_latestStoreId}};
	if (writeFile(k_other_infos_file, indented(object)))
		return true;
	log_error(false, k_module, __FILE__, __LINE__, "torvu shopping live save other infos failed.");
	return false;
}

// ---- download cache --------------------------------------------------------------

void VTOTorvuShoppingLIVEDataManager::addDownloadImageCache(const QString &path, const QString &url)
{
	// Mind the argument order: the path comes first, although the map is keyed by URL. The write
	// lock is held through the save, so the file matches the map and two savers cannot overlap;
	// readers wait for the disk meanwhile.
	QWriteLocker lock(&m_downloadCacheLock);
	m_downloadCache.insert(url, path);
	saveDownloadImageCache();
}

std::pair<bool, QString> VTOTorvuShoppingLIVEDataManager::findDownloadImageCache(const QString &url) const
{
	// Tells only whether the URL has a record; the path may be empty or its file deleted. The path
	// is copied into the result while the lock is held.
	QReadLocker lock(&m_downloadCacheLock);
	const auto it = m_downloadCache.constFind(url);
	if (it == m_downloadCache.constEnd())
		return {false, QString()};
	return {true, it.value()};
}

std::pair<bool, QString> VTOTorvuShoppingLIVEDataManager::getCachedImagePath(const QString &url) const
{
	const auto [found, path] = findDownloadImageCache(url);
	// A record whose file has gone counts as a miss but is not removed. The download that follows
	// overwrites it under the same URL.
	if (!found || path.isEmpty() || !QFileInfo(path).isFile())
		return {false, QString()};
	return {true, path};
}

void VTOTorvuShoppingLIVEDataManager::downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url,
						    const ImageCallback &callback, const QObject *receiver,
						    const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck,
						    int timeout)
{
	// The empty braces stand for an empty hook, which the longer overload skips.
	downloadImage(platform, url, {}, callback, receiver, receiverCheck, timeout);
}

void VTOTorvuShoppingLIVEDataManager::downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url,
						    const std::function<void()> &hook, const ImageCallback &callback,
						    const QObject *receiver,
						    const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck,
						    int timeout)
{
	// For a cached URL the callback runs before this function returns, so callers must not count
	// on it coming later. The receiver and its check are not consulted on this path.
	if (const auto [cached, path] = getCachedImagePath(url); cached) {
		if (callback)
			callback(true, path);
		return;
	}
	if (hook)
		hook();
	// Success is recorded before the callback runs, so a callback that asks for the same URL finds
	// it cached. A failure is not remembered, and the next call requests the image again.
	VTOTorvuShoppingLIVEAPI::downloadImage(
		platform, url,
		[self = vto::QObjectPtr<VTOTorvuShoppingLIVEDataManager>(this), url, callback](bool ok,
											       const QString &path) {
			// A manager of a test may be gone by the time the answer comes.
			if (VTOTorvuShoppingLIVEDataManager *manager = self.get(); ok && manager)
				manager->addDownloadImageCache(path, url);
			if (callback)
				callback(ok, path);
		},
		receiver, receiverCheck, timeout);
}

void VTOTorvuShoppingLIVEDataManager::downloadImages(const VTOPlatformTorvuShoppingLIVE *platform,
						     const QList<QString> &urls, const ImagesCallback &callback,
						     const QObject *receiver,
						     const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck,
						     int timeout)
{
	QMap<QString, QString> result;
	QList<QString> fetch;
	// Splits the URLs into hits, which go straight into the result, and misses to be fetched. With
	// A, B and C asked for and only B cached, the result starts as {B} and the request carries A
	// and C.
	for (const QString &url : urls) {
		if (const auto [cached, path] = getCachedImagePath(url); cached)
			result.insert(url, path);
		else
			fetch.append(url);
	}
	// With nothing to fetch the callback runs at once, also for an empty list of URLs, which
	// yields an empty map.
	if (fetch.isEmpty()) {
		if (callback)
			callback(result);
		return;
	}
	VTOTorvuShoppingLIVEAPI::downloadImages(
		platform, fetch,
		[self = vto::QObjectPtr<VTOTorvuShoppingLIVEDataManager>(this), fetch, result,
		 callback](const QList<std::pair<bool, QString>> &results) mutable {
			VTOTorvuShoppingLIVEDataManager *manager = self.get();
			// Answers are matched to URLs by position, so the request list must keep its order;
			// the double bound covers lists of different length. If A succeeds and C fails, the
			// final map holds A and B.
			for (qsizetype i = 0; i < results.size() && i < fetch.size(); ++i) {
				if (!results.at(i).first)
					continue;
				if (manager)
					manager->addDownloadImageCache(results.at(i).second, fetch.at(i));
				result.insert(fetch.at(i), results.at(i).second);
			}
			if (callback)
				callback(result);
		},
		receiver, receiverCheck, timeout);
}

QSvgRenderer *VTOTorvuShoppingLIVEDataManager::getLoadingRenderer()
{
	// The renderer is a member of the manager: callers borrow the pointer and must not delete it
	// or keep it beyond the manager.
	return &m_loadingRenderer;
}

// ---- recent products, keywords, dialog memory ------------------------------------

bool VTOTorvuShoppingLIVEDataManager::addRecentProduct(qint64 productNo)
{
	// Returns false only when the product is already at the front, where nothing changes and no
	// file is written. True means the order changed, even if the save then failed.
	if (!m_recentProducts.isEmpty() && m_recentProducts.first() == productNo)
		return false;
	// Removing before prepending moves a known product instead of doubling it: adding 9 to 5, 7, 9
	// gives 9, 5, 7. It also keeps a repeated product from pushing out the oldest one when the
	// list is full.
	m_recentProducts.removeOne(productNo);
	m_recentProducts.prepend(productNo);
	while (m_recentProducts.size() > k_max_recent_products)
		m_recentProducts.removeLast();
	saveRecentProducts();
	return true;
}

void VTOTorvuShoppingLIVEDataManager::addRecentProducts(const QList<qint64> &productNos)
{
	// Each product goes to the front in turn, so the last of the list ends up first: 1, 2, 3 is
	// stored as 3, 2, 1. The file is rewritten for each one that changes the order.
	for (qint64 productNo : productNos)
		addRecentProduct(productNo);
}

void VTOTorvuShoppingLIVEDataManager::clearRecentProducts()
{
	if (m_recentProducts.isEmpty())
		return;
	m_recentProducts.clear();
	saveRecentProducts();
}

QList<qint64> VTOTorvuShoppingLIVEDataManager::getRecentProducts() const
{
	return m_recentProducts;
}

// Pages count from 0, and the flag tells whether another page follows. With 30 products and a page
// size of 20, page 0 gives 20 and true; page 1 gives the remaining 10 and false.
std::pair<QList<qint64>, bool> VTOTorvuShoppingLIVEDataManager::getRecentProductsPage(int page, int pageSize) const
{
	if (page < 0 || pageSize <= 0)
		return {{}, false};
	// Widened before multiplying, so that on 64-bit builds a large page number cannot overflow an
	// int.
	const qsizetype start = qsizetype(page) * pageSize;
	const qsizetype end = start + pageSize;
	if (start >= m_recentProducts.size())
		return {{}, false};
	return {m_recentProducts.mid(start, pageSize), end < m_recentProducts.size()};
}

bool VTOTorvuShoppingLIVEDataManager::hasRecentProducts() const
{
	return !m_recentProducts.isEmpty();
}

QStringList VTOTorvuShoppingLIVEDataManager::addSearchKeyword(const QString &keyword)
{
	// Pasted web addresses are not kept as keywords; the prefix test is case-sensitive. Each path
	// returns the current list, so the caller can show it without asking again.
	if (keyword.startsWith(QLatin1String("http://")) || keyword.startsWith(QLatin1String("https://")))
		return m_searchKeywords;
	if (!m_searchKeywords.isEmpty() && m_searchKeywords.first() == keyword)
		return m_searchKeywords;
	// Same move-to-front as for recent products: an old keyword changes place and keeps its single
	// entry.
	m_searchKeywords.removeOne(keyword);
	m_searchKeywords.prepend(keyword);
	while (m_searchKeywords.size() > k_max_search_keywords)
		m_searchKeywords.removeLast();
	saveSearchKeywords();
	return m_searchKeywords;
}

void VTOTorvuShoppingLIVEDataManager::removeSearchKeyword(const QString &keyword)
{
	// The file is rewritten only if the keyword was really in the list.
	if (m_searchKeywords.removeOne(keyword))
		saveSearchKeywords();
}

void VTOTorvuShoppingLIVEDataManager::clearSearchKeywords()
{
	if (m_searchKeywords.isEmpty())
		return;
	m_searchKeywords.clear();
	saveSearchKeywords();
}

QStringList VTOTorvuShoppingLIVEDataManager::getSearchKeywords() const
{
	return m_searchKeywords;
}

int VTOTorvuShoppingLIVEDataManager::getLatestUseTab() const
{
	return m_latestUseTab;
}

void VTOTorvuShoppingLIVEDataManager::setLatestUseTab(int tab)
{
	// Skips the disk write when the same tab is set again; setLatestStoreId does likewise.
	if (m_latestUseTab == tab)
		return;
	m_latestUseTab = tab;
	saveOtherInfos();
}

QString VTOTorvuShoppingLIVEDataManager::getLatestStoreId() const
{
	return m_latestStoreId;
}

void VTOTorvuShoppingLIVEDataManager::setLatestStoreId(const QString &storeId)
{
	if (m_latestStoreId == storeId)
		return;
	m_latestStoreId = storeId;
	saveOtherInfos();
}

// ---- store information -----------------------------------------------------------

QString VTOTorvuShoppingLIVEDataManager::getStoreId() const
{
	return m_storeId;
}

QString VTOTorvuShoppingLIVEDataManager::getStoreName() const
{
	return m_storeName;
}

QString VTOTorvuShoppingLIVEDataManager::getStoreAccessToken() const
{
	return m_storeAccessToken;
}

bool VTOTorvuShoppingLIVEDataManager::hasQuillBayInfo() const
{
	// All three fields are needed; an id and name without a token count as no store information.
	return !m_storeId.isEmpty() && !m_storeName.isEmpty() && !m_storeAccessToken.isEmpty();
}

// Replaces the token alone, leaving store id and name as they are, and saves without comparing
// with the old token. The platform argument is not used.
void VTOTorvuShoppingLIVEDataManager::setStoreAccessToken(const VTOPlatformTorvuShoppingLIVE *, const QString &token)
{
	m_storeAccessToken = token;
	saveQuillBayInfo();
}

void VTOTorvuShoppingLIVEDataManager::clearQuillBayInfo()
{
	m_storeId.clear();
	m_storeName.clear();
	m_storeAccessToken.clear();
	// The file is not deleted but overwritten with empty strings, so the next start loads empty
	// fields as well.
	saveQuillBayInfo();
}

void VTOTorvuShoppingLIVEDataManager::clearAll()
{
	clearRecentProducts();
	clearSearchKeywords();
	// Both fields are reset directly and saved once; going through the two setters could write the
	// file twice.
	m_latestUseTab = -1;
	m_latestStoreId.clear();
	saveOtherInfos();
	clearQuillBayInfo();
	clearImageCache();
}

// ---- formatting ------------------------------------------------------------------

QString VTOTorvuShoppingLIVEDataManager::priceToString(double price)
{
	// 1234.5 becomes "1234.50" and then "1,234.50"; a whole price such as 5000 becomes "5,000".
	return group_thousands(whole_or_hundredths(price));
}

QString VTOTorvuShoppingLIVEDataManager::discountRateToString(double rate)
{
	// The rate is already in percent and is not scaled: 15 gives "15%" and 12.5 gives "12.50%".
	// Thousands are not grouped.
	return whole_or_hundredths(rate) + QLatin1Char('%');
}

qint64 VTOTorvuShoppingLIVEDataManager::toHundredths(double value)
{
	// The product is truncated, not rounded: 12.349 gives 1234. NaN gives 0, and results beyond 64
	// bits stop at the bound.
	return saturated_int64(value * 100);
}
