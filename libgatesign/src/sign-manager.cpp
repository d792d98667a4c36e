#include "libgatesign/sign-manager.h"
#include "libgatesign/hmac-sha1.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <string>

namespace {

constexpr size_t kSignedUrlPrefix = 255;
constexpr const char *kDefaultKeyFile = "ZELNOAPIGatewayKey.properties";

// strcpy_s semantics: 22 for no room at all, 34 (and "") when too small.
int boundedCopy(char *out, size_t capacity, const std::string &text)
{
	if (capacity == 0)
		return EINVAL;
	if (capacity < text.size() + 1) {
		out[0] = '\0';
		return ERANGE;
	}
	memcpy(out, text.c_str(), text.size() + 1);
	return 0;
}

int answer(const std::string &text, char *out, size_t *len)
{
	if (!out) {
		*len = text.size() + 1;
		return 0;
	}
	return boundedCopy(out, *len, text);
}

struct LogTarget {
	SignLogHandler handler = nullptr;
	void *param = nullptr;
};

std::mutex logMutex;
LogTarget logTarget;

void writeErrorLog(const std::string &message)
{
	LogTarget target;
	{
		std::lock_guard lock(logMutex);
		target = logTarget;
	}
	if (target.handler)
		target.handler(message.c_str(), target.param);
}

bool readKey(const char *path, std::string &key)
{
	std::ifstream file(path);
	if (!file.is_open()) {
		writeErrorLog(std::string("File Not Found [") + path + "]");
		return false;
	}
	std::string line;
	std::getline(file, line);
	const size_t eq = line.rfind('=');
	if (line.empty() || eq == std::string::npos) {
		writeErrorLog("Invalid Key File");
		return false;
	}
	const char *blanks = " \t\r\n\v\f";
	const size_t begin = line.find_first_not_of(blanks, eq + 1);
	if (begin == std::string::npos) {
		key.clear();
		return true;
	}
	const size_t end = line.find_first_of(blanks, begin);
	key = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
	return true;
}

std::string currentMillis()
{
	using namespace std::chrono;
	const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
	return std::to_string(static_cast<unsigned long long>(ms));
}

class SignManager final : public ISignManager {
public:
	explicit SignManager(const char *key) : key(key) {}

	int sign(const char *url, char *out, size_t *len, const char *msgpad) override
	{
		if (!out)
			result = signedUrl(url, msgpad);
		return answer(result, out, len);
	}

	int signNow(const char *url, char *out, size_t *len) override
	{
		if (!out)
			result = signedUrl(url, currentMillis());
		return answer(result, out, len);
	}

	int readKeyFile(const char *path, char *out, size_t *len) override
	{
		std::string fileKey;
		if (!readKey(path, fileKey))
			return -1;
		return answer(fileKey, out, len);
	}

	int readDefaultKeyFile(char *out, size_t *len) override { return readKeyFile(kDefaultKeyFile, out, len); }

	void release() override { delete this; }

private:
	std::string signedUrl(const std::string &url, const std::string &msgpad) const
	{
		std::string message = url.substr(0, kSignedUrlPrefix) + msgpad;
		const gatesign::Sha1Digest digest = gatesign::hmacSha1(key, message);
		const std::string md = gatesign::urlEscape(gatesign::base64(digest.data(), digest.size()));
		const char separator = url.find('?') == std::string::npos ? '?' : '&';
		return url + separator + "msgpad=" + msgpad + "&md=" + md;
	}

	const std::string key;
	std::string result;
};

} // namespace

extern "C" ISignManager *getSignManager(const char *key)
{
	return new (std::nothrow) SignManager(key ? key : "");
}

extern "C" void setSignLogHandler(SignLogHandler handler, void *param)
{
	std::lock_guard lock(logMutex);
	logTarget = {handler, param};
}
