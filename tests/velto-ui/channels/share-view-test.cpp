// The share window of one channel: its links built from the record, the
// copy, the pages opened through the desktop's handler and its end when it
// loses activation. Under Xvfb.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ShareView/VTOShareSourceItem.h"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using namespace channel_data;

// Takes the place of the desktop's handler: QTextBrowser's setSource slot,
// kept from loading anything.
class ShareUrlCatcher : public QTextBrowser {
public:
	QList<QUrl> urls;

protected:
	// setSource ends in this virtual function, so recording here catches the URL and skips the
	// base class, which would load it.
	void doSetSource(const QUrl &url, QTextDocument::ResourceType) override { urls << url; }
};

// Includes schemes that must not open, so that an attempt to open one shows up in the catcher
// instead of passing unseen.
constexpr const char *k_share_schemes[] = {"file", "http", "https", "javascript"};

// The catcher stands in for the desktop during one test, and item follows the one window under
// test; being a QPointer it turns null when the window deletes itself, which the closing tests
// wait for.
class ShareViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The application has to exist before the catcher, which is a widget.
		vto::test::app();
		catcher = std::make_unique<ShareUrlCatcher>();
		for (const char *scheme : k_share_schemes)
			QDesktopServices::setUrlHandler(scheme, catcher.get(), "setSource");
	}
	void TearDown() override
	{
		// The handlers are taken away while the catcher they name is still alive.
		for (const char *scheme : k_share_schemes)
			QDesktopServices::unsetUrlHandler(scheme);
		// Null if the window has already gone, and deleting null does nothing.
		delete item;
		catcher.reset();
	}

	VTOShareSourceItem *open(const QVariantMap &record)
	{
		item = new VTOShareSourceItem();
		// Makes closing delete the window, so that its end can be seen through item.
		item->setAttribute(Qt::WA_DeleteOnClose);
		item->show();
		item->initInfo(record);
		return item;
	}
	QPushButton *button(const char *name) const { return item->findChild<QPushButton *>(name); }
	// The link is a property of its button, so it can be checked without opening anything.
	QString link(const char *name) const { return button(name)->property(SHARE_URL_KEY).toString(); }

	std::unique_ptr<ShareUrlCatcher> catcher;
	QPointer<VTOShareSourceItem> item;
};

// The record's URL and name are percent-encoded before they go into the links: "ö" becomes its
// UTF-8 bytes %C3%B6 and "&" becomes %26, so the shared URL cannot split the query. The fixed
// words of the tweet keep their plain spaces.
TEST_F(ShareViewTest, TheLinksCarryTheEncodedNameAndUrl)
{
	const QString url = "https://live.example.test/watch?id=7&ref=studio";
	const QString encodedUrl = "https%3A%2F%2Flive.example.test%2Fwatch%3Fid%3D7%26ref%3Dstudio";
	const struct {
		const char *name;
		QVariantMap record;
		QString shared;
	} cases[] = {
		{"only the share URL", {{g_shareUrl, url}, {g_displayLine1, "Jörg Live 1"}}, url},
		{"the temporary URL wins",
		 {{g_shareUrl, "https://old.example.test/"}, {g_shareUrlTemp, url}, {g_displayLine1, "Jörg Live 1"}},
		 url},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		open(c.record);
		EXPECT_EQ(link("GotoBtn"), c.shared);
		EXPECT_EQ(link("OpenUrlFaceBook"), "https://www.facebook.com/sharer/sharer.php?u=" + encodedUrl);
		EXPECT_EQ(link("OpenUrlTwitter"),
			  "https://twitter.com/intent/tweet?text=J%C3%B6rg%20Live%201 Broadcast Share &url=" +
				  encodedUrl);
		EXPECT_EQ(item->size(), QSize(480, 369));
		// Ends this case's window before open() points item at the next one.
		delete item;
	}
}

TEST_F(ShareViewTest, CopyPutsThePlainUrlOnTheClipboardOnce)
{
	const QString url = "https://live.example.test/watch?id=7&ref=studio";
	open({{g_shareUrl, url}});
	// Emptied first, so the text found afterwards must come from the click.
	QApplication::clipboard()->clear();
	QSignalSpy copied(item.data(), &VTOShareSourceItem::UrlCopied);
	QPushButton *copy = button("CopyBtn");
	copy->click();
	EXPECT_EQ(QApplication::clipboard()->text(), url);
	EXPECT_EQ(copied.count(), 1);
	EXPECT_FALSE(copy->isEnabled());
	EXPECT_TRUE(item->findChild<QFrame *>("UrlComplexFrame")->property("checked").toBool());
	// The first click disabled the button, and click() on a disabled button does nothing, so the
	// count stays at 1.
	copy->click();
	EXPECT_EQ(copied.count(), 1);
}

TEST_F(ShareViewTest, LinksOpenThroughTheDesktopOnlyForWebPages)
{
	const QString url = "https://live.example.test/watch?id=7";
	open({{g_shareUrl, url}, {g_displayLine1, "Ann"}});
	button("GotoBtn")->click();
	button("OpenUrlFaceBook")->click();
	// The list compares the order as well: the plain page first, then the sharing page.
	EXPECT_EQ(catcher->urls, (QList<QUrl>{QUrl(url), QUrl(link("OpenUrlFaceBook"))}));
	delete item;

	// A share URL from a service's answer that names a local file opens nothing.
	catcher->urls.clear();
	open({{g_shareUrl, "file:///etc/passwd"}});
	button("GotoBtn")->click();
	EXPECT_TRUE(catcher->urls.isEmpty());
}

TEST_F(ShareViewTest, LosingActivationEndsTheWindow)
{
	open({{g_shareUrl, "https://live.example.test/"}});
	item->activateWindow();
	// The window has to be active before it can lose activation. The check for null comes first,
	// since the window may delete itself during the wait.
	ASSERT_TRUE(vto::test::waitUntil([&] { return item && item->isActiveWindow(); }, 5s));
	QWidget other;
	other.show();
	other.activateWindow();
	EXPECT_TRUE(vto::test::waitUntil([&] { return item.isNull(); }, 5s));
}

TEST_F(ShareViewTest, CloseEndsTheWindow)
{
	open({{g_shareUrl, "https://live.example.test/"}});
	button("CloseBtn")->click();
	EXPECT_TRUE(vto::test::waitUntil([&] { return item.isNull(); }, 5s));
}

} // namespace
