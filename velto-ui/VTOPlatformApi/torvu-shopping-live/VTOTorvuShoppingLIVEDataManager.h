#pragma once
// The shopping-live feature's local data: downloaded images by URL, recent
// products, search keywords, the dialog's last tab and store, the store
// (Quillbay) information, price texts, and the product image pipeline.

#include "VTOTorvuShoppingLIVEAPI.h"
#include "VTOTorvuShoppingLIVEImageLoadThread.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMargins>
#include <QObject>
#include <QPixmap>
#include <QReadWriteLock>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>

#include <functional>
#include <memory>
#include <utility>

class VTOPlatformTorvuShoppingLIVE;

// "VeltoCast/torvu_shopping/" + name under the user folder; the folder that
// would hold it is made, the item itself is not.
QString torvuShoppingDataPath(const QString &name);
// Where every downloaded image is saved.
QString torvuShoppingCacheDir();

class VTOTorvuShoppingLIVEDataManager : public QObject {
	Q_OBJECT
public:
	using ImageCallback = std::function<void(bool ok, const QString &path)>;
	using ImagesCallback = std::function<void(const QMap<QString, QString> &pathsByUrl)>;
	using WriteFile = std::function<bool(const QString &path, const QByteArray &data)>;

	static VTOTorvuShoppingLIVEDataManager *instance();
	// A manager of its own that reads the files of the current user folder
	// now (tests; the process keeps one through instance()).
	static std::unique_ptr<VTOTorvuShoppingLIVEDataManager> createForTesting();
	~VTOTorvuShoppingLIVEDataManager() override;

	// ---- files and downloads ----
	static QString getDataPath(const QString &name);
	static QString getCachePath();
	void addDownloadImageCache(const QString &path, const QString &url);
	std::pair<bool, QString> findDownloadImageCache(const QString &url) const;
	std::pair<bool, QString> getCachedImagePath(const QString &url) const;
	void downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url,
			   const ImageCallback &callback, const QObject *receiver,
			   const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout);
	// hook runs just before a request is made, not for a cached URL.
	void downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url,
			   const std::function<void()> &hook, const ImageCallback &callback, const QObject *receiver,
			   const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout);
	// Only the URLs that are cached or downloaded are in the map.
	void downloadImages(const VTOPlatformTorvuShoppingLIVE *platform, const QList<QString> &urls,
			    const ImagesCallback &callback, const QObject *receiver,
			    const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout);
	QSvgRenderer *getLoadingRenderer();

	// ---- recent products, keywords, the dialog's memory ----
	bool addRecentProduct(qint64 productNo);
	void addRecentProducts(const QList<qint64> &productNos);
	void clearRecentProducts();
	QList<qint64> getRecentProducts() const;
	std::pair<QList<qint64>, bool> getRecentProductsPage(int page, int pageSize) const;
	bool hasRecentProducts() const;
	QStringList addSearchKeyword(const QString &keyword);
	void removeSearchKeyword(const QString &keyword);
	void clearSearchKeywords();
	QStringList getSearchKeywords() const;
	int getLatestUseTab() const;
	void setLatestUseTab(int tab);
	QString getLatestStoreId() const;
	void setLatestStoreId(const QString &storeId);

	// ---- store information ----
	QString getStoreId() const;
	QString getStoreName() const;
	QString getStoreAccessToken() const;
	bool hasQuillBayInfo() const;
	void setStoreAccessToken(const VTOPlatformTorvuShoppingLIVE *platform, const QString &token);
	void clearQuillBayInfo();

	// Everything but the download cache, which stays with its files.
	void clearAll();

	// ---- formatting ----
	static QString priceToString(double price);
	static QString discountRateToString(double rate);
	static qint64 toHundredths(double value);

	// ---- product image pipeline ----
	// Answers at once (cached, or a request that cannot be served) or queues
	// the file for the worker; a queued answer comes on the GUI thread.
	void loadImage(VTOTorvuShoppingLIVEImageProcessFinished *receiver, const QString &url, const QString &path,
		       const QSize &size);
	// Drops the receiver's queued requests and any answer still on its way:
	// a pooled row calls it when it is recycled, every receiver when it dies.
	void removeImageReceiver(VTOTorvuShoppingLIVEImageProcessFinished *receiver);
	void setImageParams(const QSize &imageSize, const QMargins &margins, int radius, const QSize &badgeSize);
	void getImageParams(QSize &imageSize, QMargins &margins, int &radius, QSize &badgeSize) const;
	bool findCachedImages(const QString &url, const QSize &size, QPixmap &image, QPixmap &imageSelected,
			      QPixmap &badgeImage, QPixmap &badgeImageSelected) const;
	// Worker side: the four pictures of one request, drawn as images.
	bool processImage(const VTOTorvuShoppingLIVEImageRequest &request, VTOTorvuShoppingLIVEImages &images);
	// GUI side: stores the pixmaps and answers the receiver if it still waits for this request.
	void deliverProcessedImages(const VTOTorvuShoppingLIVEImageRequest &request, bool ok,
				    const VTOTorvuShoppingLIVEImages &images);
	void clearImageCache();
	// Stops the worker, drops what is queued and empties the image cache (at quit).
	void shutdownImagePipeline();
	VTOVTOTorvuShoppingLIVEImageLoadThread *imageLoadThread() const { return m_imageLoadThread; }

	// Test seams: a writer in place of the files' own, and the badge's SVG.
	void setWriteFileForTesting(WriteFile write);
	void setBadgeSvgForTesting(const QString &path);

private:
	VTOTorvuShoppingLIVEDataManager();

	struct ImageCacheEntry {
		QPixmap badgeImageSelected;
		QPixmap badgeImage;
		QPixmap imageSelected;
		QPixmap image;
		// As read from its file; the worker rebuilds other sizes from it.
		QImage loaded;
	};

	static void registerImageManager(VTOTorvuShoppingLIVEDataManager *manager);
	static void unregisterImageManager(VTOTorvuShoppingLIVEDataManager *manager);
	friend class VTOTorvuShoppingLIVEImageProcessFinished;

	void loadSearchKeywords();
	void loadDownloadImageCache();
	void loadRecentProducts();
	void loadQuillBayInfo();
	void loadOtherInfos();
	bool saveSearchKeywords();
	bool saveDownloadImageCache();
	bool saveRecentProducts();
	bool saveQuillBayInfo();
	bool saveOtherInfos();
	bool writeFile(const QString &name, const QByteArray &data, bool secret = false);

	QStringList m_searchKeywords;
	mutable QReadWriteLock m_downloadCacheLock{QReadWriteLock::Recursive};
	QMap<QString, QString> m_downloadCache;
	QList<qint64> m_recentProducts;
	int m_latestUseTab = -1;
	QString m_latestStoreId;
	VTOVTOTorvuShoppingLIVEImageLoadThread *m_imageLoadThread = nullptr;
	QSvgRenderer m_loadingRenderer;
	mutable QReadWriteLock m_imageCacheLock{QReadWriteLock::Recursive};
	QMap<QString, ImageCacheEntry> m_imageCache;
	mutable QReadWriteLock m_imageParamLock{QReadWriteLock::Recursive};
	QSize m_imageSize;
	QSize m_badgeSize;
	QMargins m_margins;
	int m_radius = 0;
	QString m_storeId;
	QString m_storeName;
	QString m_storeAccessToken;

	WriteFile m_writeFile;
	QString m_badgeSvg;
	// Tickets of the requests whose answer a receiver still waits for (GUI thread).
	QHash<VTOTorvuShoppingLIVEImageProcessFinished *, QSet<quint64>> m_pendingImages;
	quint64 m_nextTicket = 0;
};
