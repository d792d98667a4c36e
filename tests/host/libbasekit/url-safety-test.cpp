// Where secrets may go: https anywhere, plain http only to this machine. The
// look-alike names are the ones an attacker can register.

#include <libbasekit/url-safety.h>

#include <gtest/gtest.h>

namespace {

struct Case {
	const char *text;
	bool expected;
};

TEST(BasekitUrlSafety, SecretsGoOverHttpsOrToThisMachineOnly)
{
	const Case cases[] = {
		{"https://api.example.com/v1/token", true},
		{"HTTPS://Api.Example.com/", true},
		{"https://127.0.0.1.evil.example/", true},
		{"http://localhost:8080/login", true},
		{"http://LocalHost/", true},
		{"http://127.0.0.1:5000/", true},
		{"http://127.45.6.7/", true},
		{"http://[::1]:9000/path", true},
		{"http://api.example.com/v1/token", false},
		{"http://10.0.0.1/", false},
		{"http://192.168.1.2/", false},
		{"http://127.0.0.1.evil.example/", false},
		{"http://localhost.example/", false},
		{"http://evil-localhost/", false},
		{"http://127.0.0.1@evil.example/", false},
		{"http://[::2]/", false},
		{"http://0.0.0.0/", false},
		{"ftp://127.0.0.1/file", false},
		{"ws://localhost/socket", false},
		{"file:///etc/passwd", false},
		{"https:///no-host", false},
		{"localhost", false},
		{"", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vto_is_safe_for_secrets(QUrl(QString::fromLatin1(c.text))), c.expected) << c.text;
}

TEST(BasekitUrlSafety, LoopbackHostsAreLocalhostAndTheLoopbackRanges)
{
	const Case cases[] = {
		{"localhost", true},
		{"LOCALHOST", true},
		{"127.0.0.1", true},
		{"127.255.255.254", true},
		{"::1", true},
		{"", false},
		{"localhost.", false},
		{"localhost.example", false},
		{"127.0.0.1.evil.example", false},
		{"128.0.0.1", false},
		{"0.0.0.0", false},
		{"::", false},
		{"example.com", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vto_is_loopback_host(QString::fromLatin1(c.text)), c.expected) << c.text;
}

} // namespace
