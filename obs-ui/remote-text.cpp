/*
 * Runs single HTTP requests through libcurl and gathers the reply as text. curl_fetch_text blocks
 * its caller and answers through its reference parameters, while RemoteTextThread::run does the
 * same kind of work on its own thread and answers with a signal. Both build a header list, pass it
 * with the URL and buffers to set_common_options, add a body if there is one, and then perform.
 * Each request makes its own handle and header list, so requests share neither.
 */
#include "remote-text.hpp"

#include "obs-app.hpp"

#include <curl/curl.h>
#include <util/base.h>

#include <memory>

namespace {

// libcurl may call this several times for one reply, so it appends. Returning anything other than
// the full byte count would make libcurl abort the transfer with a write error.
size_t append_body(char *data, size_t size, size_t count, void *param)
{
	const size_t total = size * count;
	static_cast<std::string *>(param)->append(data, total);
	return total;
}

std::string user_agent_line()
{
	return "User-Agent: obs-basic " + OBSApp::VersionString(true);
}

struct CurlHandleFree {
	void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct CurlListFree {
	void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleFree>;
using CurlList = std::unique_ptr<curl_slist, CurlListFree>;

// The options both clients share.
void set_common_options(CURL *curl, const char *url, curl_slist *headers, char *errorBuffer, std::string *body,
			int timeoutSeconds, bool failOnError)
{
	curl_easy_setopt(curl, CURLOPT_URL, url);
	curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
	// libcurl keeps only the pointers to this list, the error buffer and the body string, so the
	// caller must keep all three alive until the transfer is over.
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
	curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
	// With this set, a status of 400 or above fails the transfer. Without it a 404 counts as
	// success and its error page lands in the body.
	if (failOnError)
		curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
	curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
	if (timeoutSeconds != 0)
		curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
}

curl_slist *append_header(curl_slist *list, const std::string &line)
{
	// A failed append returns null and leaves the old list intact, so the old head is kept and can
	// still be freed.
	curl_slist *next = curl_slist_append(list, line.c_str());
	return next ? next : list;
}

} // namespace

bool curl_fetch_text(const char *url, std::string &response, std::string &error, const char *contentType,
		     std::string method, const char *body, std::vector<std::string> extraHeaders, int timeoutSeconds,
		     bool failOnError)
{
	const std::string userAgent = user_agent_line();
	std::string contentTypeLine;
	if (contentType)
		contentTypeLine = std::string("Content-Type: ") + contentType;

	CurlHandle curl(curl_easy_init());
	if (!curl)
		return false;

	curl_slist *raw = append_header(nullptr, userAgent);
	if (contentType)
		raw = append_header(raw, contentTypeLine);
	for (const std::string &line : extraHeaders)
		raw = append_header(raw, line);
	CurlList headers(raw);

	char errorBuffer[CURL_ERROR_SIZE];
	errorBuffer[0] = 0;
	set_common_options(curl.get(), url, headers.get(), errorBuffer, &response, timeoutSeconds, failOnError);

	if (!method.empty()) {
		// The custom request changes only the verb: "PUT" with a body is set up as a POST by the
		// body option below, then sent as PUT.
		if (method != "GET")
			curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
		if (method == "POST") {
			curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
			curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body ? body : "{}");
		} else if (body) {
			curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body);
		}
	} else if (body) {
		curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body);
	}

	const CURLcode code = curl_easy_perform(curl.get());
	// Some failures leave no detail in the buffer. It was emptied beforehand, so a zero first byte
	// selects the general text for the code.
	if (code != CURLE_OK)
		error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
	return code == CURLE_OK;
}

RemoteTextThread::RemoteTextThread(std::string url, std::string contentType, std::string body, int timeoutSeconds)
	: requestUrl(std::move(url)), mimeType(std::move(contentType)), requestBody(std::move(body)),
	  timeoutSeconds(timeoutSeconds)
{
}

void RemoteTextThread::run()
{
	const std::string userAgent = user_agent_line();
	const std::string contentTypeLine = "Content-Type: " + mimeType;

	CurlHandle curl(curl_easy_init());
	if (!curl)
		return;

	curl_slist *raw = append_header(nullptr, userAgent);
	if (!mimeType.empty())
		raw = append_header(raw, contentTypeLine);
	CurlList headers(raw);

	std::string body;
	char errorBuffer[CURL_ERROR_SIZE];
	errorBuffer[0] = 0;
	set_common_options(curl.get(), requestUrl.c_str(), headers.get(), errorBuffer, &body, timeoutSeconds, true);
	// libcurl does not copy these bytes; they stay valid because the member outlives the transfer.
	if (!requestBody.empty())
		curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, requestBody.c_str());

	const CURLcode code = curl_easy_perform(curl.get());
	if (code == CURLE_OK) {
		emit Result(QString::fromUtf8(body), QString());
		return;
	}
	blog(LOG_WARNING, "RemoteTextThread: HTTP request failed. %s",
	     errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
	emit Result(QString(), QString::fromUtf8(errorBuffer));
}
