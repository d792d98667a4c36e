#include "global-settings.h"
#include "request-data.h"

#include "libwebfetch/reply.h"
#include "libwebfetch/webfetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>

#include <algorithm>

namespace vto::http {

namespace {

const char *const kMethodNames[] = {"GET", "POST", "PUT", "DELETE"};

QByteArray headerValue(const QVariant &value)
{
	return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
}

// Values are encoded whole, so that '&', '=' and '+' in them arrive as written.
QString encodedPairs(QString query, const QVariantMap &params)
{
	for (auto it = params.cbegin(); it != params.cend(); ++it) {
		if (!query.isEmpty())
			query += u'&';
		query += QString::fromLatin1(QUrl::toPercentEncoding(it.key()));
		query += u'=';
		query += QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString()));
	}
	return query;
}

QUrl withParams(QUrl url, const QVariantMap &params)
{
	if (params.isEmpty())
		return url;
	url.setQuery(encodedPairs(url.query(QUrl::FullyEncoded), params), QUrl::StrictMode);
	return url;
}

QString safeFileName(const QUrl &url)
{
	QString name = url.fileName(QUrl::FullyDecoded);
	name.replace(u'/', u'_').replace(u'\\', u'_');
	if (name.isEmpty() || name == "." || name == "..")
		return QStringLiteral("download");
	return name;
}

// The suffix only when it looks like one: a URL's last segment may be anything.
QString prefixedFileName(const QString &prefix, const QUrl &url)
{
	const QByteArray digest =
		QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha1).toHex();
	QString name = prefix + QString::fromLatin1(digest);
	const QString suffix = QFileInfo(url.path()).suffix();
	static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
	if (plain.match(suffix).hasMatch())
		name += u'.' + suffix.toLower();
	return name;
}

} // namespace

Request::Request(int exclusion) : d(new RequestData)
{
	d->exclusion = exclusion;
}

Request::Request(const Request &other) = default;
Request::Request(Request &&other) noexcept = default;
Request &Request::operator=(const Request &other) = default;
Request &Request::operator=(Request &&other) noexcept = default;
Request::~Request() = default;

Request &Request::method(int code)
{
	d->method = code >= Get && code <= Delete ? code : Get;
	d->verb.clear();
	return *this;
}

Request &Request::method(const QByteArray &verb)
{
	const QByteArray upper = verb.trimmed().toUpper();
	for (int code = Get; code <= Delete; ++code) {
		if (upper == kMethodNames[code - Get])
			return method(code);
	}
	// A custom verb carries a body as POST does.
	d->method = upper.isEmpty() ? Get : Post;
	d->verb = upper;
	return *this;
}

Request &Request::url(const Url &url)
{
	this->url(url.url);
	allowAbort(url.allowAbort);
	return withLog(url.logText);
}

Request &Request::url(const QUrl &url)
{
	d->url = url;
	return *this;
}

Request &Request::hmacUrl(const QUrl &url, const QByteArray &key)
{
	d->url = url;
	d->hmacKey = key;
	return *this;
}

Request &Request::hmacKey(const QByteArray &key)
{
	d->hmacKey = key;
	return *this;
}

Request &Request::urlParams(const QVariantMap &params)
{
	d->urlParams.insert(params);
	return *this;
}

Request &Request::rawHeader(const QByteArray &name, const QByteArray &value)
{
	d->headers.append({name, value});
	return *this;
}

Request &Request::rawHeaders(const QVariantMap &headers)
{
	for (auto it = headers.cbegin(); it != headers.cend(); ++it)
		d->headers.append({it.key().toUtf8(), headerValue(it.value())});
	return *this;
}

Request &Request::cookie(const QString &nameAndValue)
{
	static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
	if (!nameAndValue.contains(lineBreak)) {
		d->cookies.append(nameAndValue);
		return *this;
	}
	for (const QString &line : nameAndValue.split(lineBreak, Qt::SkipEmptyParts))
		if (!line.trimmed().isEmpty())
			d->cookies.append(line.trimmed());
	return *this;
}

Request &Request::cookie(const QNetworkCookie &cookie)
{
	d->cookies.append(QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly)));
	return *this;
}

Request &Request::cookie(const QList<QNetworkCookie> &cookies)
{
	for (const QNetworkCookie &one : cookies)
		cookie(one);
	return *this;
}

Request &Request::header(QNetworkRequest::KnownHeaders header, const QVariant &value)
{
	d->knownHeaders.append({header, value});
	return *this;
}

Request &Request::contentType(const QString &type)
{
	d->contentType = type;
	return *this;
}

Request &Request::jsonContentType()
{
	d->contentType = QStringLiteral("application/json");
	return *this;
}

Request &Request::body(const QJsonObject &json)
{
	d->body = QJsonDocument(json).toJson(QJsonDocument::Compact);
	d->jsonBody = true;
	d->multipart.clear();
	return *this;
}

Request &Request::body(const QByteArray &data)
{
	d->body = data;
	d->jsonBody = false;
	d->multipart.clear();
	return *this;
}

Request &Request::form(const QVariantMap &fields)
{
	body(encodedPairs(QString(), fields).toLatin1());
	d->contentType = QStringLiteral("application/x-www-form-urlencoded");
	return *this;
}

Request &Request::form(const QHash<QString, QString> &fields)
{
	QVariantMap ordered;
	for (auto it = fields.cbegin(); it != fields.cend(); ++it)
		ordered.insert(it.key(), it.value());
	return form(ordered);
}

Request &Request::multipartFile(const QString &partName, const QString &fileName, const QByteArray &data,
				const QString &contentType)
{
	QString type = contentType;
	if (type.isEmpty()) {
		const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
		type = mime.isDefault() ? QStringLiteral("application/octet-stream") : mime.name();
	}
	d->multipart = {detail::MultipartFile{partName, fileName, type, data, {}, false}};
	d->body.clear();
	d->jsonBody = false;
	return *this;
}

Request &Request::form(const QString &name, const QString &value, bool isFile)
{
	detail::MultipartFile part;
	part.partName = name;
	if (isFile) {
		part.filePath = value;
		part.fileName = QFileInfo(value).fileName();
		const QMimeType mime = QMimeDatabase().mimeTypeForFile(part.fileName, QMimeDatabase::MatchExtension);
		part.contentType = mime.isDefault() ? QStringLiteral("application/octet-stream") : mime.name();
	} else {
		part.textField = true;
		part.data = value.toUtf8();
	}
	d->multipart.append(part);
	d->body.clear();
	d->jsonBody = false;
	return *this;
}

Request &Request::ignoreCache()
{
	d->ignoreCache = true;
	return *this;
}

Request &Request::id(const QString &id)
{
	d->id = id;
	return *this;
}

Request &Request::timeout(int ms)
{
	d->timeoutMs = ms;
	d->timeoutSet = true;
	return *this;
}

Request &Request::maxBodyBytes(qint64 bytes)
{
	d->maxBodyBytes = bytes;
	return *this;
}

Request &Request::allowAbort(bool allow)
{
	d->abortable = allow;
	return *this;
}

void Request::abort() const
{
	if (!d->abortable)
		return;
	detail::AbortToken &token = *d->abortToken;
	std::lock_guard lock(token.mutex);
	token.aborted = true;
	if (token.canceller)
		token.canceller();
}

Request &Request::withLog(const QString &text)
{
	d->log = true;
	d->logText = text;
	d->logTextFunction = {};
	return *this;
}

Request &Request::withLog(LogText text)
{
	d->log = true;
	d->logText.clear();
	d->logTextFunction = std::move(text);
	return *this;
}

Request &Request::withAfterLog(AfterLogText text)
{
	return withAfterLog(std::move(text), AfterLogTextOnly);
}

Request &Request::withAfterLog(AfterLogText text, int include)
{
	d->afterLogText = std::move(text);
	d->afterLogInclude = include;
	return *this;
}

Request &Request::receiver(QObject *receiver, ReceiverCheck check)
{
	d->hasReceiver = receiver != nullptr;
	d->receiver = receiver;
	d->receiverCheck = std::move(check);
	return *this;
}

Request &Request::workInMainThread()
{
	d->mainThread = true;
	return *this;
}

Request &Request::workInNewThread()
{
	d->newThread = true;
	return *this;
}

Request &Request::checkResult(ResultCheck check)
{
	d->check = std::move(check);
	return *this;
}

Request &Request::jsonOkResult(JsonCallback callback)
{
	return okResult([callback = std::move(callback)](const Reply &reply) {
		if (callback)
			callback(reply, reply.json().value_or(QJsonDocument()));
	});
}

Request &Request::objectOkResult(ObjectCallback callback)
{
	return okResult([callback = std::move(callback)](const Reply &reply) {
		if (callback)
			callback(reply, reply.object().value_or(QJsonObject()));
	});
}

Request &Request::jsonOkResult(JsonCallback ok, ParseFailCallback parseFail)
{
	return okResult([ok = std::move(ok), parseFail = std::move(parseFail)](const Reply &reply) {
		QJsonParseError error{};
		const QJsonDocument document = QJsonDocument::fromJson(reply.data(), &error);
		if (error.error != QJsonParseError::NoError) {
			if (parseFail)
				parseFail(reply, error);
		} else if (ok) {
			ok(reply, document);
		}
	});
}

Request &Request::objectOkResult(ObjectCallback ok, ParseFailCallback parseFail)
{
	return okResult([ok = std::move(ok), parseFail = std::move(parseFail)](const Reply &reply) {
		QJsonParseError error{};
		const QJsonDocument document = QJsonDocument::fromJson(reply.data(), &error);
		if (error.error == QJsonParseError::NoError && !document.isObject()) {
			error.error = QJsonParseError::IllegalValue;
			error.offset = 0;
		}
		if (error.error != QJsonParseError::NoError) {
			if (parseFail)
				parseFail(reply, error);
		} else if (ok) {
			ok(reply, document.object());
		}
	});
}

Request &Request::jsonFailResult(JsonCallback callback)
{
	return failResult([callback = std::move(callback)](const Reply &reply) {
		if (callback)
			callback(reply, reply.json().value_or(QJsonDocument()));
	});
}

Request &Request::progress(ProgressCallback callback)
{
	d->progress = std::move(callback);
	return *this;
}

Request &Request::additional(Additional change)
{
	d->additional = std::move(change);
	return *this;
}

Request &Request::attr(const QString &name, const QVariant &value)
{
	d->attrs.insert(name, value);
	return *this;
}

QVariant Request::attr(const QString &name) const
{
	return d->attrs.value(name);
}

Request &Request::okResult(ReplyCallback callback)
{
	d->ok = std::move(callback);
	return *this;
}

Request &Request::failResult(ReplyCallback callback)
{
	d->fail = std::move(callback);
	return *this;
}

Request &Request::result(ReplyCallback callback)
{
	d->any = std::move(callback);
	return *this;
}

Request &Request::forDownload(bool download)
{
	d->download = download;
	return *this;
}

Request &Request::saveDir(const QString &dir)
{
	d->saveDir = dir;
	d->download = true;
	return *this;
}

Request &Request::saveFileNamePrefix(const QString &prefix)
{
	QString safe = prefix;
	safe.replace(u'/', u'_').replace(u'\\', u'_');
	d->saveFilePrefix = safe;
	return *this;
}

Request &Request::saveFilePath(const QString &path)
{
	d->saveFilePath = path;
	d->download = true;
	return *this;
}

QNetworkRequest Request::request() const
{
	QUrl target = url();
	if (!d->hmacKey.isEmpty())
		target = buildHmacUrl(target, d->hmacKey);
	QNetworkRequest built(target);

	if (!(d->exclusion & ExcludeDefaultHeaders)) {
		const QVariantMap defaults = detail::defaultHeaders();
		for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
			built.setRawHeader(it.key().toUtf8(), headerValue(it.value()));
	}
	for (const auto &[name, value] : d->headers)
		built.setRawHeader(name, value);
	if (!d->cookies.isEmpty())
		built.setRawHeader("Cookie", d->cookies.join(QStringLiteral("; ")).toUtf8());
	for (const auto &[header, value] : d->knownHeaders)
		built.setHeader(header, value);

	// A multipart body names its boundary in the type Qt gives it.
	if (!d->multipart.isEmpty())
		built.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
	else if (!d->contentType.isEmpty())
		built.setHeader(QNetworkRequest::ContentTypeHeader, d->contentType);
	else if (d->jsonBody)
		built.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

	if (d->ignoreCache) {
		built.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
		built.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
		// A Cache-Control of the request's own says more; it stays.
		const bool own = std::any_of(d->headers.cbegin(), d->headers.cend(), [](const auto &header) {
			return header.first.compare("Cache-Control", Qt::CaseInsensitive) == 0;
		});
		if (!own)
			built.setRawHeader("Cache-Control", "no-cache");
	}
	// The connection's cookie store would put the cookies it was given
	// before in place of a request's own Cookie header.
	if (built.hasRawHeader("Cookie"))
		built.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
	if (d->additional)
		d->additional(built);
	return built;
}

QUrl Request::originalUrl() const
{
	return d->url;
}

QUrl Request::url() const
{
	return withParams(d->url, d->urlParams);
}

QByteArray Request::method() const
{
	if (!d->verb.isEmpty())
		return d->verb;
	return kMethodNames[d->method - Get];
}

QByteArray Request::body() const
{
	return d->body;
}

bool Request::isMultipart() const
{
	return !d->multipart.isEmpty();
}

QString Request::id() const
{
	return d->id;
}

int Request::exclusion() const
{
	return d->exclusion;
}

int Request::timeout() const
{
	return d->timeoutSet ? d->timeoutMs : standardTimeout();
}

qint64 Request::maxBodyBytes() const
{
	if (d->maxBodyBytes > 0)
		return d->maxBodyBytes;
	return isDownload() ? k_max_download_bytes : k_max_body_bytes;
}

bool Request::allowAbort() const
{
	return d->abortable;
}

bool Request::isLogged() const
{
	return d->log;
}

bool Request::isDownload() const
{
	return d->download;
}

QDateTime Request::startTime() const
{
	return d->startTime;
}

QDateTime Request::endTime() const
{
	return d->endTime;
}

QString Request::downloadFilePath() const
{
	if (!d->download)
		return {};
	if (!d->saveFilePath.isEmpty())
		return d->saveFilePath;
	const QString dir = d->saveDir.isEmpty() ? QDir::tempPath() : d->saveDir;
	if (!d->saveFilePrefix.isEmpty())
		return QDir(dir).filePath(prefixedFileName(d->saveFilePrefix, url()));
	return QDir(dir).filePath(safeFileName(d->url));
}

Requests &Requests::add(const Request &request)
{
	all.append(request);
	return *this;
}

int Requests::count() const
{
	return int(all.size());
}

const QList<Request> &Requests::list() const
{
	return all;
}

Requests &Requests::receiver(QObject *receiver)
{
	hasReceiver = receiver != nullptr;
	target = receiver;
	return *this;
}

Requests &Requests::workInMainThread()
{
	mainThread = true;
	return *this;
}

Requests &Requests::results(ResultsCallback callback)
{
	this->callback = std::move(callback);
	return *this;
}

} // namespace vto::http
