#pragma once
// The user's browser in sign-in tests: it follows an address and its
// redirects as a browser does and keeps the page it ends on. Runs on the
// thread that makes it, from its event loop.

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <memory>

namespace vto::services {

struct BrowserVisit {
	QUrl opened;
	QUrl ended; // after the redirects
	int status = 0;
	QByteArray page;
	bool done = false;
};

class FakeBrowser {
public:
	FakeBrowser();
	~FakeBrowser();

	// What the system browser's seam does with an address: starts
	// following it and answers true.
	bool open(const QUrl &url);
	QList<BrowserVisit> visits() const;
	// Visits whose last page has come.
	int finished() const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
