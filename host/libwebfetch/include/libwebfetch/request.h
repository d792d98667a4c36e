#pragma once
// One HTTP request, described by value and sent with vto::http::request().
// Every setter returns the request so that a description reads as one chain.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QVariant>

#include <functional>

namespace vto::http {

class Reply;
struct RequestData;

// An address as a caller hands it on: the text logged in its place (empty:
// the masked URL) and whether abortAll() may end the request.
struct Url {
	Url() = default;
	Url(const QUrl &url, const QString &logText = {}, bool allowAbort = true)
		: url(url), logText(logText), allowAbort(allowAbort)
	{
	}
	QUrl url;
	QString logText;
	bool allowAbort = true;
};

namespace detail {
struct RequestAccess;
}

class Request {
public:
	using ReplyCallback = std::function<void(const Reply &)>;
	using ReceiverCheck = std::function<bool(QObject *)>;
	using LogText = std::function<QString(const QString &url)>;
	using AfterLogText = std::function<QString(const Reply &)>;
	using ResultCheck = std::function<bool(const Reply &)>;
	using JsonCallback = std::function<void(const Reply &, const QJsonDocument &)>;
	using ObjectCallback = std::function<void(const Reply &, const QJsonObject &)>;
	// Bytes received so far and the total (-1 while unknown).
	using ProgressCallback = std::function<void(qint64 received, qint64 total)>;
	using Additional = std::function<void(QNetworkRequest &)>;
	using ParseFailCallback = std::function<void(const Reply &, const QJsonParseError &)>;

	// Values of the constructor's exclusion.
	enum Exclusion : int { ExcludeNothing = 0, ExcludeDefaultHeaders = 1 };
	// What withAfterLog adds to the reply's log line besides its text.
	enum AfterLogInclude : int { AfterLogTextOnly = 0, AfterLogBody = 1 };
	// Values of method(int).
	enum MethodCode : int { Get = 1, Post = 2, Put = 3, Delete = 4 };

	explicit Request(int exclusion = ExcludeNothing);
	Request(const Request &other);
	Request(Request &&other) noexcept;
	Request &operator=(const Request &other);
	Request &operator=(Request &&other) noexcept;
	~Request();

	// An unknown code leaves GET.
	Request &method(int code);
	// A verb by its name, such as "PATCH"; the four coded ones map to their code.
	Request &method(const QByteArray &verb);
	Request &url(const QUrl &url);
	// The address with its log text (withLog: empty logs the masked URL) and
	// whether abortAll() may end it.
	Request &url(const Url &url);
	// The URL is signed with key when the request is sent (see hmacKey).
	Request &hmacUrl(const QUrl &url, const QByteArray &key);
	// Signs the URL when the request is sent, after urlParams were added, so
	// that the signature covers them.
	Request &hmacKey(const QByteArray &key);
	// Appended to the URL's query; later calls add to earlier ones.
	Request &urlParams(const QVariantMap &params);
	// A header of the request's own replaces a default header of that name.
	Request &rawHeader(const QByteArray &name, const QByteArray &value);
	Request &rawHeaders(const QVariantMap &headers);
	// Cookies are joined into one Cookie header, in the order given. A text
	// of several lines (a sign-in's cookie text, one pair a line) gives one
	// cookie a line: a line feed never reaches the header.
	Request &cookie(const QString &nameAndValue);
	Request &cookie(const QNetworkCookie &cookie);
	Request &cookie(const QList<QNetworkCookie> &cookies);
	// A known header (QNetworkRequest::setHeader), after the raw headers.
	Request &header(QNetworkRequest::KnownHeaders header, const QVariant &value);
	Request &contentType(const QString &type);
	Request &jsonContentType();
	// A JSON body is sent compact, as application/json unless contentType says otherwise.
	Request &body(const QJsonObject &json);
	Request &body(const QByteArray &data);
	// An application/x-www-form-urlencoded body, each name and value encoded
	// whole ("+" as %2B: a server reads a bare one as a blank); fields go in
	// name order. It replaces body() and contentType(), as body() replaces it.
	Request &form(const QVariantMap &fields);
	Request &form(const QHash<QString, QString> &fields);
	// A multipart/form-data body of one file part: partName, fileName and
	// the bytes, with contentType (else the type the file name suggests).
	// It replaces body() and contentType(); a later body() replaces it. A
	// GET sends no body.
	Request &multipartFile(const QString &partName, const QString &fileName, const QByteArray &data,
			       const QString &contentType = {});
	// Adds a part to a multipart/form-data body (parts go in call order): a
	// text field, or with isFile the file at the path value, read when the
	// request is sent (its name as file name, its type from the name). A file
	// that cannot be read fails the request without sending it.
	Request &form(const QString &name, const QString &value, bool isFile);
	Request &ignoreCache();
	Request &id(const QString &id);
	// Milliseconds for the whole transfer (for a download: without progress);
	// 0 or less waits without limit. Without a call the standard time-out
	// (setStandardTimeout) applies.
	Request &timeout(int ms);
	// The most bytes of body the reply may bring (0 or less: the default of
	// its kind, k_max_body_bytes kept in memory, k_max_download_bytes saved
	// to a file). A longer body ends the transfer and fails the request with
	// UnknownContentError and no body.
	Request &maxBodyBytes(qint64 bytes);
	static constexpr qint64 k_max_body_bytes = qint64(32) << 20;
	static constexpr qint64 k_max_download_bytes = qint64(4) << 30;
	// false: abortAll() and abort() leave the request running.
	Request &allowAbort(bool allow);
	// Ends this request (every copy of it shares the one transfer): its
	// failResult gets a reply with isAborted() true. Before sending, the
	// request fails at once when sent. Safe from any thread.
	void abort() const;
	// Logs the request and its reply. A non-empty text stands in for the URL;
	// the function gets the URL masked for the log and returns the text.
	Request &withLog(const QString &text = {});
	Request &withLog(LogText text);
	// Text added to the reply's log line (needs withLog).
	Request &withAfterLog(AfterLogText text);
	// The same, plus what include names (AfterLogInclude flags); the body is
	// cut to its first 1 KiB and masked as every record is. text may be empty.
	Request &withAfterLog(AfterLogText text, int include);
	// Callbacks run on receiver's thread, and not at all once it is destroyed
	// or when check(receiver) says false.
	Request &receiver(QObject *receiver, ReceiverCheck check = {});
	// Without a receiver, callbacks run on the application's main thread.
	Request &workInMainThread();
	// Callbacks (progress included) run, in order, on the library's worker
	// thread rather than the network or the main thread; a receiver still
	// drops them once it is destroyed.
	Request &workInNewThread();
	// Decides success instead of the 2xx rule (a transport error always
	// fails); runs on the network thread.
	Request &checkResult(ResultCheck check);
	// Exactly one of okResult and failResult runs; result runs after either.
	Request &okResult(ReplyCallback callback);
	Request &failResult(ReplyCallback callback);
	Request &result(ReplyCallback callback);
	// okResult/failResult with the body parsed (a null document, an empty
	// object when the body is not such JSON).
	Request &jsonOkResult(JsonCallback callback);
	Request &objectOkResult(ObjectCallback callback);
	// The same, with parseFail instead of ok for a successful reply whose body
	// is not JSON (for objectOkResult: not a JSON object).
	Request &jsonOkResult(JsonCallback ok, ParseFailCallback parseFail);
	Request &objectOkResult(ObjectCallback ok, ParseFailCallback parseFail);
	Request &jsonFailResult(JsonCallback callback);
	// Called while the answer arrives, where the other callbacks run.
	Request &progress(ProgressCallback callback);
	// The last change of the QNetworkRequest before it is sent.
	Request &additional(Additional change);
	// A named value carried with the request; the reply's request() has it.
	Request &attr(const QString &name, const QVariant &value);
	QVariant attr(const QString &name) const;
	// The body is saved to a file instead of Reply::data(), atomically, and
	// only for a 2xx answer. Without saveDir or saveFilePath the file goes to
	// the temporary folder.
	Request &forDownload(bool download);
	// The file name comes from the URL's last path segment ("download" when it has none).
	Request &saveDir(const QString &dir);
	Request &saveFilePath(const QString &path);
	// The saved file is named prefix + a digest of the unsigned URL + the
	// URL's suffix: one URL always lands on one file of the folder.
	Request &saveFileNamePrefix(const QString &prefix);

	// The request as it will be sent: default headers merged unless excluded,
	// cookie, content type, and the URL with its params and, with a key, a
	// fresh signature.
	QNetworkRequest request() const;
	QUrl originalUrl() const;
	// The URL with its params, unsigned.
	QUrl url() const;
	QByteArray method() const;
	QByteArray body() const;
	bool isMultipart() const;
	QString id() const;
	int exclusion() const;
	int timeout() const;
	qint64 maxBodyBytes() const;
	bool allowAbort() const;
	bool isLogged() const;
	bool isDownload() const;
	bool forDownload() const { return isDownload(); }
	// When the request went out and ended; invalid until then. Set on the
	// copies the reply and the monitors get.
	QDateTime startTime() const;
	QDateTime endTime() const;
	// Where a download is saved; empty for other requests.
	QString downloadFilePath() const;

private:
	friend struct detail::RequestAccess;
	QSharedDataPointer<RequestData> d;
};

} // namespace vto::http
