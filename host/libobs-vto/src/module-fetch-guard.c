/* What an engine module asks of another host through Debian's
 * libcurl-gnutls, answered here instead: a transfer to any host but this
 * machine fails at once, nothing sent, with a message that says so; one to
 * this machine goes on. Debian's rtmp-services, the one module that links
 * that library, asks an outside host for a newer service list at every
 * start; on the local back end the studio loads this library first, with
 * its names in the global scope, so that the module's calls come here. */

#define _GNU_SOURCE
/* The functions are defined here, not called through curl's type checks. */
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#define GUARD_VERSION "CURL_GNUTLS_3"
#define GUARD_HANDLES 64

struct guard_handle {
	CURL *handle;
	int elsewhere; /* its address names another host */
	char *errors;  /* its CURLOPT_ERRORBUFFER */
};

static struct guard_handle guard_handles[GUARD_HANDLES];
static pthread_mutex_t guard_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_once_t guard_once = PTHREAD_ONCE_INIT;
static void *guard_library;

static void guard_open(void)
{
	guard_library = dlopen("libcurl-gnutls.so.4", RTLD_LAZY | RTLD_LOCAL);
}

static void *guard_real(const char *name)
{
	pthread_once(&guard_once, guard_open);
	return guard_library ? dlvsym(guard_library, name, GUARD_VERSION) : NULL;
}

/* Whether a URL's host is this machine: 127.x.x.x, ::1 or localhost. */
static int guard_local(const char *url)
{
	if (!url)
		return 0;
	const char *host = strstr(url, "://");
	host = host ? host + 3 : url;
	const char *end = host + strcspn(host, "/?#");
	const char *at = memchr(host, '@', (size_t)(end - host));
	if (at)
		host = at + 1;
	size_t length;
	if (*host == '[') {
		const char *close = memchr(host, ']', (size_t)(end - host));
		if (!close)
			return 0;
		return (size_t)(close - host) == 4 && strncmp(host, "[::1", 4) == 0;
	}
	length = strcspn(host, ":/?#");
	if (length == 9 && strncasecmp(host, "localhost", 9) == 0)
		return 1;
	return length > 4 && strncmp(host, "127.", 4) == 0 && strspn(host, "0123456789.") == length;
}

/* The handle's entry, made when asked and missing; NULL when none is free. */
static struct guard_handle *guard_entry(CURL *handle, int make)
{
	struct guard_handle *free_entry = NULL;
	for (int i = 0; i < GUARD_HANDLES; ++i) {
		if (guard_handles[i].handle == handle)
			return &guard_handles[i];
		if (!guard_handles[i].handle && !free_entry)
			free_entry = &guard_handles[i];
	}
	if (!make || !free_entry)
		return NULL;
	free_entry->handle = handle;
	free_entry->elsewhere = 0;
	free_entry->errors = NULL;
	return free_entry;
}

static void guard_forget(CURL *handle)
{
	pthread_mutex_lock(&guard_lock);
	struct guard_handle *entry = guard_entry(handle, 0);
	if (entry)
		entry->handle = NULL;
	pthread_mutex_unlock(&guard_lock);
}

__attribute__((visibility("default"))) CURL *curl_easy_init(void)
{
	CURL *(*real)(void) = (CURL * (*)(void)) guard_real("curl_easy_init");
	CURL *handle = real ? real() : NULL;
	if (handle)
		guard_forget(handle);
	return handle;
}

__attribute__((visibility("default"))) CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
	/* Every option's value is one word (a long, a pointer or an offset). */
	va_list values;
	va_start(values, option);
	void *value = va_arg(values, void *);
	va_end(values);
	if (option == CURLOPT_URL || option == CURLOPT_ERRORBUFFER) {
		pthread_mutex_lock(&guard_lock);
		struct guard_handle *entry = guard_entry(handle, 1);
		if (entry && option == CURLOPT_URL)
			entry->elsewhere = !guard_local((const char *)value);
		else if (entry)
			entry->errors = (char *)value;
		pthread_mutex_unlock(&guard_lock);
	}
	CURLcode (*real)(CURL *, CURLoption, ...) =
		(CURLcode(*)(CURL *, CURLoption, ...))guard_real("curl_easy_setopt");
	return real ? real(handle, option, value) : CURLE_FAILED_INIT;
}

__attribute__((visibility("default"))) CURLcode curl_easy_perform(CURL *handle)
{
	pthread_mutex_lock(&guard_lock);
	struct guard_handle *entry = guard_entry(handle, 0);
	/* A handle it lost track of is held to be asking elsewhere. */
	const int elsewhere = !entry || entry->elsewhere;
	char *errors = entry ? entry->errors : NULL;
	pthread_mutex_unlock(&guard_lock);
	if (elsewhere) {
		if (errors)
			snprintf(errors, CURL_ERROR_SIZE,
				 "not sent: VeltoCast runs on its local back end and asks no other host");
		return CURLE_COULDNT_CONNECT;
	}
	CURLcode (*real)(CURL *) = (CURLcode(*)(CURL *))guard_real("curl_easy_perform");
	return real ? real(handle) : CURLE_FAILED_INIT;
}

__attribute__((visibility("default"))) void curl_easy_cleanup(CURL *handle)
{
	guard_forget(handle);
	void (*real)(CURL *) = (void (*)(CURL *))guard_real("curl_easy_cleanup");
	if (real)
		real(handle);
}
