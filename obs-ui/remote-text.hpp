#pragma once
// Small libcurl clients for text: a blocking fetch, and a thread that does
// one request and reports it through Result. Redirects are not followed.

#include <QString>
#include <QThread>

#include <string>
#include <vector>

// True exactly when libcurl reports success. The body is appended to
// `response`; on failure `error` holds libcurl's text. "POST" without a body
// sends "{}"; a body with an empty method makes a POST.
bool curl_fetch_text(const char *url, std::string &response, std::string &error, const char *contentType = nullptr,
		     std::string method = {}, const char *body = nullptr, std::vector<std::string> extraHeaders = {},
		     int timeoutSeconds = 0, bool failOnError = true);

class RemoteTextThread : public QThread {
	Q_OBJECT

public:
	// An empty body makes a GET; a time-out of 0 waits as long as it takes.
	RemoteTextThread(std::string url, std::string contentType = {}, std::string body = {}, int timeoutSeconds = 0);

signals:
	// Emitted once per run from the worker thread; HTTP errors fail it.
	void Result(const QString &text, const QString &error);

protected:
	void run() override;

private:
	std::string requestUrl;
	std::string mimeType;
	std::string requestBody;
	int timeoutSeconds = 0;
};
