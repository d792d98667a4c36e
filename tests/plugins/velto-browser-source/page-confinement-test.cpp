// Which requests a page opened from a local file may make.

#include "page-confinement.h"

#include <harness/test-env.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(PageConfinement, OnlyTheFolderOfThePageAndDataItHoldsItself)
{
	// The canonical path matters because the folders compared below are real ones: with a
	// temporary directory that is itself reached through a link, the plain path would not match.
	const QString root = QDir(vto::test::makeTempDir("confined")).canonicalPath();
	const QString web = root + "/web";
	ASSERT_TRUE(vto::test::writeFile(web + "/index.html", "<html></html>"));
	ASSERT_TRUE(vto::test::writeFile(web + "/static/a.png", "png"));
	ASSERT_TRUE(vto::test::writeFile(root + "/outside.txt", "secret"));
	ASSERT_TRUE(vto::test::writeFile(root + "/web-other/x.js", "x"));
	ASSERT_TRUE(QFile::link(root + "/outside.txt", web + "/link.txt"));
	// This link leads back up to the root, so web/up/web is the page's folder again while
	// web/up/outside.txt lies outside it.
	ASSERT_TRUE(QFile::link(root, web + "/up"));

	// fromLocalFile takes the question mark as part of the file name. No such file exists, yet the
	// folder must still be found.
	const QString folder = vto_browser::page_folder(QUrl::fromLocalFile(web + "/index.html?lang=en"));
	EXPECT_EQ(folder, web);
	const QUrl page = QUrl::fromLocalFile(web + "/index.html");
	EXPECT_EQ(vto_browser::page_folder(QUrl("http://127.0.0.1/index.html")), QString());
	EXPECT_EQ(vto_browser::page_folder(QUrl::fromLocalFile(web + "/up/web/index.html")), web)
		<< "the folder is the page's real one";

	// Cases cover paths that look inside but are not, and missing files, which are judged by where
	// they would be. "web-other" begins with the same text as "web", so comparing bare prefixes
	// would wrongly let it in.
	const struct {
		const char *name;
		QUrl url;
		bool allowed;
	} cases[] = {
		{"the page", page, true},
		{"a file below", QUrl::fromLocalFile(web + "/static/a.png"), true},
		{"a missing file below", QUrl::fromLocalFile(web + "/static/missing/b.js"), true},
		{"the folder itself", QUrl::fromLocalFile(web), true},
		{"dot-dot out", QUrl(QUrl::fromLocalFile(web).toString() + "/../outside.txt"), false},
		{"a link out", QUrl::fromLocalFile(web + "/link.txt"), false},
		{"a folder link out", QUrl::fromLocalFile(web + "/up/outside.txt"), false},
		{"a missing file behind a folder link", QUrl::fromLocalFile(web + "/up/missing.txt"), false},
		{"a sibling with the same start", QUrl::fromLocalFile(root + "/web-other/x.js"), false},
		{"the system", QUrl("file:///etc/passwd"), false},
		{"a file on another host", QUrl("file://server" + web + "/index.html"), false},
		{"the web", QUrl("http://127.0.0.1:8080/x"), false},
		{"secure web", QUrl("https://example.com/"), false},
		{"a socket", QUrl("ws://127.0.0.1:8080/"), false},
		{"inline data", QUrl("data:image/png;base64,AAAA"), true},
		{"the page's own blob", QUrl("blob:null/0f1e2d"), true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(vto_browser::inside_folder(c.url, folder), c.allowed);
	}
	// A page without a folder, such as one from the web, yields an empty string, which must not
	// match every path.
	EXPECT_FALSE(vto_browser::inside_folder(page, QString())) << "no folder, nothing allowed";
}

} // namespace
