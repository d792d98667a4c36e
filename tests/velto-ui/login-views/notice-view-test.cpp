// The notice dialog: its title, and its link offered and opened only when
// it is a web page. Without a body page (those are in page-views-test.cpp).

#include "login-views-fixture.hpp"

#include "frontend-api/VTONoticeView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace {

using login_views_test::LoginViewsTest;

class NoticeView : public LoginViewsTest {
protected:
	static QPushButton *button(const VTONoticeView &view, const char *name)
	{
		return view.findChild<QPushButton *>(QLatin1String(name));
	}
};

TEST_F(NoticeView, OnlyWebLinksAreOfferedAndOpened)
{
	const struct {
		const char *link;
		bool offered;
	} cases[] = {
		{"https://notice.test/more?id=7", true},
		{"http://127.0.0.1:8080/notice", true},
		{"HTTPS://notice.test/upper", true},
		{"", false},
		{"file:///etc/passwd", false},
		{"javascript:alert(1)", false},
		{"ftp://files.test/notice.txt", false},
		{"veltocast://open/settings", false},
		{"https://", false},
		{"/relative/page.html", false},
	};
	for (const auto &c : cases) {
		opened.clear();
		VTONoticeView view(QString(), "Title", c.link);
		view.show();
		EXPECT_EQ(button(view, "learnMoreButton")->isVisible(), c.offered) << c.link;
		EXPECT_TRUE(button(view, "confirmButton")->isVisible()) << c.link;
		// Pressed (or reached in any other way), it opens only a web page,
		// and closes the dialog in any case.
		view.on_learnMoreButton_clicked();
		EXPECT_EQ(view.result(), 1) << c.link;
		EXPECT_FALSE(view.isVisible()) << c.link;
		if (c.offered)
			EXPECT_EQ(opened, QList<QUrl>{QUrl(c.link)}) << c.link;
		else
			EXPECT_TRUE(opened.isEmpty()) << c.link;
	}
	EXPECT_EQ(stepModule(" VTONoticeView LearnMore Button"), "main/notice");
}

TEST_F(NoticeView, TitleIsShownAsTextAndConfirmOpensNothing)
{
	VTONoticeView view(QString(), "<b>Maintenance</b> tonight", "https://notice.test/more");
	view.show();
	auto *title = view.findChild<QLabel *>("topLabel");
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->text(), "<b>Maintenance</b> tonight");
	EXPECT_EQ(title->textFormat(), Qt::PlainText);
	EXPECT_EQ(button(view, "learnMoreButton")->text(), "Notice.Bottom.Learn.Button.Text");
	EXPECT_EQ(button(view, "confirmButton")->text(), "OK");
	EXPECT_EQ(view.property("type").toString(), "Win");
	EXPECT_EQ(view.page(), nullptr); // no body page: an empty middle
	EXPECT_EQ(view.size(), QSize(720, 488));

	button(view, "confirmButton")->click();
	EXPECT_EQ(view.result(), 1);
	EXPECT_TRUE(opened.isEmpty());
	EXPECT_EQ(stepModule(" VTONoticeView Confirm Button"), "main/notice");
}

TEST_F(NoticeView, ClosingFromTheFrameRejects)
{
	VTONoticeView view(QString(), "Title", QString());
	view.show();
	view.close();
	EXPECT_EQ(view.result(), 0);
	EXPECT_TRUE(opened.isEmpty());
}

} // namespace
