/* Preloaded into a process tree: every host name it asks the resolver for
 * is written, one a line, to the file $VTO_LOOKUP_RECORD, before the
 * lookup goes on as usual. A lookup that never reaches the network (the
 * machine has none, or a caching daemon answers) is still written. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void record(const char *name)
{
	const char *file = getenv("VTO_LOOKUP_RECORD");
	if (!file || !*file || !name)
		return;
	const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	/* One write a line: lines of several processes do not mix. */
	char line[512];
	size_t length = strnlen(name, sizeof line - 2);
	memcpy(line, name, length);
	line[length++] = '\n';
	(void)!write(fd, line, length);
	close(fd);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
	record(node);
	return REAL(getaddrinfo)(node, service, hints, res);
}

struct hostent *gethostbyname(const char *name)
{
	record(name);
	return REAL(gethostbyname)(name);
}

struct hostent *gethostbyname2(const char *name, int af)
{
	record(name);
	return REAL(gethostbyname2)(name, af);
}

int gethostbyname_r(const char *name, struct hostent *ret, char *buf, size_t buflen, struct hostent **result,
		    int *h_errnop)
{
	record(name);
	return REAL(gethostbyname_r)(name, ret, buf, buflen, result, h_errnop);
}

int gethostbyname2_r(const char *name, int af, struct hostent *ret, char *buf, size_t buflen, struct hostent **result,
		     int *h_errnop)
{
	record(name);
	return REAL(gethostbyname2_r)(name, af, ret, buf, buflen, result, h_errnop);
}
