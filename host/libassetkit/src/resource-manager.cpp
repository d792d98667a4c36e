#include "libassetkit/assetkit.h"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>
#include <libwebfetch/webfetch.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace vto::rsm {

namespace {

constexpr const char *k_module = "libassetkit";

QString suffix_of(const QUrl &url)
{
	const QString suffix = QFileInfo(url.path()).suffix();
	static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
	return plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString();
}

// A name for the file system: letters, digits, '-' and '_' only.
QString plain_name(const QString &text)
{
	QString name = text;
	for (QChar &c : name) {
		if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
			c = QLatin1Char('_');
	}
	return name;
}

bool sha256_matches(const QString &path, const QString &expected)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return false;
	QCryptographicHash hash(QCryptographicHash::Sha256);
	if (!hash.addData(&file))
		return false;
	return hash.result().toHex() == expected.trimmed().toLower().toLatin1();
}

// Beside the category's items: the digest of the item's last verified download.
QString verified_marker(const QString &categoryId, const UniqueId &uniqueId)
{
	return getAppDataPath(categoryId) + QStringLiteral("/.") + plain_name(uniqueId) + QStringLiteral(".verified");
}

bool write_verified_marker(const QString &categoryId, const UniqueId &uniqueId, const QString &digest)
{
	const QString path = verified_marker(categoryId, uniqueId);
	QDir().mkpath(QFileInfo(path).absolutePath());
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	file.write(digest.trimmed().toLower().toLatin1());
	return file.commit();
}

QList<Item> parse_list(const QString &categoryId, const QByteArray &data)
{
	const QJsonDocument document = QJsonDocument::fromJson(data);
	const QJsonArray array =
		document.isArray() ? document.array() : document.object().value(QStringLiteral("items")).toArray();
	QList<Item> items;
	for (const QJsonValue &value : array) {
		const QJsonObject object = value.toObject();
		if (object.isEmpty())
			continue;
		Item item;
		item.categoryId = categoryId;
		item.itemId = object.value(QStringLiteral("itemId")).toString();
		item.version = object.value(QStringLiteral("version")).toVariant().toString();
		item.attrs = object;
		items.append(item);
	}
	return items;
}

QByteArray read_file(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct PendingItem {
	std::mutex mutex;
	int left = 0;
	bool ok = true;
	std::list<DownloadResult> results;
};

class ResourceManager final : public IResourceManager {
public:
	void registerCategory(ICategory *category) override
	{
		std::lock_guard lock(mutex);
		if (category && std::find(categories.begin(), categories.end(), category) == categories.end())
			categories.push_back(category);
	}
	void unregisterCategory(ICategory *category) override
	{
		std::lock_guard lock(mutex);
		categories.erase(std::remove(categories.begin(), categories.end(), category), categories.end());
	}
	bool isRegistered(ICategory *category)
	{
		std::lock_guard lock(mutex);
		return std::find(categories.begin(), categories.end(), category) != categories.end();
	}

	void downloadAll() override
	{
		std::vector<ICategory *> copy;
		{
			std::lock_guard lock(mutex);
			copy = categories;
		}
		for (ICategory *category : copy)
			fetchList(category);
	}

private:
	void useBuiltinList(ICategory *category, const QString &id)
	{
		const QString path = category->builtinItemListPath();
		const QList<Item> items = path.isEmpty() ? QList<Item>() : parse_list(id, read_file(path));
		const QByteArray name = id.toUtf8();
		vto_info(false, k_module, __FILE__, __LINE__, 0, "category %s: %d items of the built-in list",
			 name.constData(), int(items.size()));
		for (const Item &item : items)
			processItem(category, item);
	}

	void fetchList(ICategory *category)
	{
		const QString id = category->categoryId(this);
		const QString address = vto::settings::value(QString::fromLatin1(vto::settings::k_resources_list_url));
		const QUrl url(address);
		if (address.isEmpty() || !isAllowedUrl(url)) {
			vto_info(false, k_module, __FILE__, __LINE__, 0, "resource list address %s",
				 address.isEmpty() ? "not set" : "refused (https only)");
			useBuiltinList(category, id);
			return;
		}
		vto::http::Request request;
		request.method(vto::http::Request::Get)
			.url(url)
			.urlParams({{QStringLiteral("category"), id}})
			.timeout(vto::settings::requestTimeoutMs())
			.withLog()
			.okResult([this, category, id](const vto::http::Reply &reply) {
				if (!isRegistered(category))
					return;
				if (!isAllowedUrl(reply.url())) {
					useBuiltinList(category, id);
					return;
				}
				for (const Item &item : parse_list(id, reply.data()))
					processItem(category, item);
			})
			.failResult([this, category, id](const vto::http::Reply &reply) {
				if (!isRegistered(category))
					return;
				const QByteArray name = id.toUtf8();
				vto_warn(false, k_module, __FILE__, __LINE__, 1,
					 "resource list of %s failed (status %d); built-in list used", name.constData(),
					 reply.statusCode());
				useBuiltinList(category, id);
			});
		vto::http::request(request);
	}

	void processItem(ICategory *category, Item item)
	{
		if (category->checkItem(this, item) || !category->itemNeedDownload(this, item))
			return;
		const UniqueId uniqueId = category->getItemUniqueId(this, item);
		item.homeDir = category->getItemHomeDir(this, item);
		std::list<UrlAndHowSave> hows;
		category->getItemDownloadUrlAndHowSaves(this, hows, item);

		struct Job {
			UrlAndHowSave how;
			QString name;
		};
		std::vector<Job> jobs;
		for (UrlAndHowSave &how : hows) {
			how.uniqueId = uniqueId;
			how.saveDir = item.homeDir;
			for (const QString &name : how.names)
				jobs.push_back({how, name});
		}
		auto pending = std::make_shared<PendingItem>();
		pending->left = int(jobs.size());
		if (jobs.empty()) {
			finish(category, item, pending,
			       {QString(), QString(), false, QStringLiteral("nothing to download")});
			return;
		}
		for (const Job &job : jobs)
			download(category, item, job.how, job.name, pending);
	}

	void download(ICategory *category, const Item &item, const UrlAndHowSave &how, const QString &name,
		      const std::shared_ptr<PendingItem> &pending)
	{
		const QString address = item.attr(name);
		const QUrl url(address);
		DownloadResult result{address, {}, false, {}};
		if (address.isEmpty() || !url.isValid() || !isAllowedUrl(url) || how.saveDir.isEmpty()) {
			result.error =
				address.isEmpty() ? QStringLiteral("no address") : QStringLiteral("address refused");
			finish(category, item, pending, result);
			return;
		}
		QString fileName;
		switch (how.fileName) {
		case UrlAndHowSave::FromAttr:
			fileName = plain_name(name);
			break;
		case UrlAndHowSave::FromUniqueId:
			fileName = plain_name(how.uniqueId) + suffix_of(url);
			break;
		default:
			fileName = plain_name(QFileInfo(url.path()).completeBaseName()) + suffix_of(url);
			break;
		}
		if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')))
			fileName = QStringLiteral("download") + fileName;
		QDir().mkpath(how.saveDir);
		result.filePath = how.saveDir + QLatin1Char('/') + fileName;

		vto::http::Request request;
		request.method(vto::http::Request::Get)
			.url(url)
			.forDownload(true)
			.saveFilePath(result.filePath)
			.timeout(vto::settings::requestTimeoutMs() * 6)
			.withLog()
			.result([this, category, item, how, name, pending, result](const vto::http::Reply &reply) {
				DownloadResult done = result;
				if (!reply.isSuccess() || !isAllowedUrl(reply.url())) {
					done.error = reply.errorString();
					finish(category, item, pending, done);
					return;
				}
				// Checked and unpacked off the network thread.
				QThreadPool::globalInstance()->start([this, category, item, how, name, pending,
								      done]() mutable {
					const QString digest = item.attr(QStringLiteral("sha256"));
					// Unchecked content is about to replace what is there.
					if (digest.isEmpty())
						QFile::remove(verified_marker(item.categoryId, how.uniqueId));
					if (!digest.isEmpty() && !sha256_matches(done.filePath, digest)) {
						done.error = QStringLiteral("digest mismatch");
						QFile::remove(done.filePath);
					} else if (how.needDecompress && how.decompress &&
						   !how.decompress(how, done.filePath)) {
						done.error = QStringLiteral("unpack failed");
					} else {
						done.ok = true;
						if (!digest.isEmpty() &&
						    !write_verified_marker(item.categoryId, how.uniqueId, digest))
							done.error = QStringLiteral("verified mark not written");
					}
					finish(category, item, pending, done);
				});
			});
		vto::http::request(request);
	}

	void finish(ICategory *category, const Item &item, const std::shared_ptr<PendingItem> &pending,
		    const DownloadResult &result)
	{
		bool last = false;
		{
			std::lock_guard lock(pending->mutex);
			pending->results.push_back(result);
			pending->ok = pending->ok && result.ok;
			last = --pending->left <= 0;
		}
		if (!last || !isRegistered(category))
			return;
		if (!result.ok) {
			const QByteArray id = item.itemId.toUtf8();
			const QByteArray why = result.error.toUtf8();
			vto_warn(false, k_module, __FILE__, __LINE__, 1, "item %s not downloaded: %s", id.constData(),
				 why.constData());
		}
		QThreadPool::globalInstance()->start([this, category, item, pending] {
			if (isRegistered(category))
				category->itemDownloaded(this, item, pending->ok, pending->results);
		});
	}

	std::mutex mutex;
	std::vector<ICategory *> categories;
};

} // namespace

QString Item::attr(const QString &name) const
{
	return attrs.value(name).toVariant().toString();
}

QString Item::filePath(const QString &relative) const
{
	return homeDir + QLatin1Char('/') + relative;
}

ICategory::~ICategory()
{
	getResourceManager()->unregisterCategory(this);
}

bool ICategory::checkItem(IResourceManager *, const Item &)
{
	return false;
}

bool ICategory::itemNeedDownload(IResourceManager *, const Item &)
{
	return true;
}

UniqueId ICategory::getItemUniqueId(IResourceManager *, const Item &item)
{
	return item.itemId;
}

QString ICategory::getItemHomeDir(IResourceManager *manager, const Item &item)
{
	return getAppDataPath(categoryId(manager) + QLatin1Char('/') + plain_name(getItemUniqueId(manager, item)));
}

void ICategory::getItemDownloadUrlAndHowSaves(IResourceManager *, std::list<UrlAndHowSave> &list, const Item &)
{
	UrlAndHowSave how;
	how.names = {QStringLiteral("resourceUrl")};
	list.push_back(how);
}

void ICategory::itemDownloaded(IResourceManager *, const Item &, bool, const std::list<DownloadResult> &) {}

QString ICategory::builtinItemListPath() const
{
	return {};
}

IResourceManager::~IResourceManager() = default;

IResourceManager *getResourceManager()
{
	static ResourceManager manager;
	return &manager;
}

QString getAppDataPath(const QString &name)
{
	return vto_get_user_path(QStringLiteral("VeltoCast/resources/") + name);
}

QString getItemPath(const QString &categoryId, const UniqueId &, const QString &relative)
{
	return getAppDataPath(categoryId) + QLatin1Char('/') + relative;
}

bool isItemVerified(const QString &categoryId, const UniqueId &uniqueId)
{
	return QFileInfo(verified_marker(categoryId, uniqueId)).isFile();
}

bool isAllowedUrl(const QUrl &url)
{
	if (!url.isValid())
		return false;
	const QString scheme = url.scheme().toLower();
	if (scheme == QLatin1String("https"))
		return !url.host().isEmpty();
	if (scheme != QLatin1String("http"))
		return false;
	const QString host = url.host().toLower();
	return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

void downloadFile(const QString &url, const QString &keyPrefix, QObject *receiver,
		  std::function<void(bool ok, const QString &path)> callback)
{
	const QUrl parsed(url);
	if (url.isEmpty() || !isAllowedUrl(parsed)) {
		if (callback)
			callback(false, QString());
		return;
	}
	const QString dir = getAppDataPath(QStringLiteral("download"));
	const QString hash =
		QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
	const QString path =
		dir + QLatin1Char('/') + plain_name(keyPrefix) + QLatin1Char('_') + hash + suffix_of(parsed);
	QDir().mkpath(dir);
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.url(parsed)
		.forDownload(true)
		.saveFilePath(path)
		.timeout(vto::settings::requestTimeoutMs())
		.result([callback](const vto::http::Reply &reply) {
			if (callback)
				callback(reply.isSuccess() && isAllowedUrl(reply.url()), reply.downloadFilePath());
		});
	if (receiver)
		request.receiver(receiver);
	else
		request.workInMainThread();
	vto::http::request(request);
}

} // namespace vto::rsm
