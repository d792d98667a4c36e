#pragma once
// Signs request URLs for the back-end API gateway: an HMAC-SHA1 over the URL
// and a time value, appended as the query parameters "msgpad" and "md".
//
// Callers outside this project bind to the export's name and to the slot order
// of ISignManager, so neither may change.

#include <cstddef>

class ISignManager {
public:
	// Length protocol of slots 0-3: with out == nullptr, *len receives the
	// text length + 1 and 0 is returned; then with a buffer of capacity *len
	// the text is copied (0), or 34 when too small (out gets ""), or 22
	// when *len is 0.
	virtual int sign(const char *url, char *out, size_t *len, const char *msgpad) = 0;
	virtual int signNow(const char *url, char *out, size_t *len) = 0;
	// -1 when the file cannot be opened or its first line holds no key.
	virtual int readKeyFile(const char *path, char *out, size_t *len) = 0;
	virtual int readDefaultKeyFile(char *out, size_t *len) = 0;
	// Destroys the manager. Not a destructor slot on purpose.
	virtual void release() = 0;

protected:
	ISignManager() = default;
	~ISignManager() = default;
};

extern "C" __attribute__((visibility("default"))) ISignManager *getSignManager(const char *key);

// Receives the error lines of the key-file reads ("File Not Found [path]",
// "Invalid Key File"), on the calling thread. With no handler they are
// dropped: the library writes no file of its own. A null handler removes it.
using SignLogHandler = void (*)(const char *message, void *param);
extern "C" __attribute__((visibility("default"))) void setSignLogHandler(SignLogHandler handler, void *param);
