// The terms dialog: the three boxes, the workspace page and its way back,
// the pages per language, the font-size rewrite and the privacy link.

#include "login-views-fixture.hpp"

#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <libwidgetkit/VTOCheckBox.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {

using login_views_test::LoginViewsTest;

// The standard page's layout, top to bottom: a widget's or layout's object
// name, or "gap <height>".
const QStringList k_standard_layout = {
	"titleLabel",
	"gap 20",
	"termOfUserCheckBox",
	"gap 10",
	"textEdit_agree_en",
	"gap 21",
	"horizontalLayout_2",
	"gap 10",
	"textEdit_privacy_en",
	"gap 21",
	"checkBox_14",
	"gap 30",
	"agreeButton",
	"gap 19",
	"horizontalLayout",
	"gap 40",
	"gap 0",
};

// The workspace page takes out the privacy gaps and the gap under the third box.
const QStringList k_workspace_layout = {
	"titleLabel",
	"gap 20",
	"termOfUserCheckBox",
	"gap 10",
	"textEdit_agree_en",
	"gap 21",
	"horizontalLayout_2",
	"textEdit_privacy_en",
	"checkBox_14",
	"agreeButton",
	"gap 19",
	"horizontalLayout",
	"gap 40",
	"gap 0",
};

// Runs the terms dialog against small pages written before each case, clicks its boxes and
// buttons, and reads back texts, enabled states, layout and result. A case sets the language and
// pages first, then builds the dialog, calls initView with a kind, checks the boxes and presses
// agree. For the kind "wumpaspace" the first agree swaps in a second page and a later one accepts;
// the other kinds tried here accept at once. A result of 1 means agreed, 0 means refused, closed
// or not finished yet.
class TermsView : public LoginViewsTest {
protected:
	void SetUp() override
	{
		// Runs first, as the pages below go into the environment it prepares.
		LoginViewsTest::SetUp();
		// Every page has a text of its own, so comparing the shown text is enough to tell which
		// file was loaded.
		writePage("agreement_en.html", "<html><body><p>EN terms</p></body></html>");
		writePage("privacy_en.html", "<html><body><p>EN privacy</p></body></html>");
		writePage("agreement_ko.html", "<html><body><p>KO terms</p></body></html>");
		writePage("privacy_ko.html", "<html><body><p>KO privacy</p></body></html>");
		writePage("wumpaspace.html", "<html><body><p>Workspace terms</p></body></html>");
	}

	// In the form: the caption has a "titleLabel" of its own.
	template<typename T> static T *part(const VTOTermsOfAgreeView &view, const char *name)
	{
		return view.content()->findChild<T *>(QLatin1String(name));
	}
	static VTOCheckBox *box(const VTOTermsOfAgreeView &view, const char *name)
	{
		return part<VTOCheckBox>(view, name);
	}
	static QPushButton *agree(const VTOTermsOfAgreeView &view) { return part<QPushButton>(view, "agreeButton"); }
	static QString agreementText(const VTOTermsOfAgreeView &view)
	{
		return part<QTextBrowser>(view, "textEdit_agree_en")->toPlainText();
	}
	static QString privacyText(const VTOTermsOfAgreeView &view)
	{
		return part<QTextBrowser>(view, "textEdit_privacy_en")->toPlainText();
	}

	// Lists the items in layout order: a widget or nested layout by its object name, a spacer by
	// its height hint. A hidden widget keeps its layout item, which is why textEdit_privacy_en and
	// checkBox_14 still appear in the workspace list although they are not visible there.
	static QStringList layoutOf(const VTOTermsOfAgreeView &view)
	{
		// Relies on the form's top layout being a vertical box; with another kind of layout the
		// cast gives null.
		const auto *layout = qobject_cast<QVBoxLayout *>(view.content()->layout());
		QStringList items;
		for (int i = 0; i < layout->count(); ++i) {
			QLayoutItem *item = layout->itemAt(i);
			if (item->widget())
				items << item->widget()->objectName();
			else if (item->layout())
				items << item->layout()->objectName();
			else if (item->spacerItem())
				items << QStringLiteral("gap %1").arg(item->spacerItem()->sizeHint().height());
		}
		return items;
	}

	static void checkAll(const VTOTermsOfAgreeView &view)
	{
		// A click toggles, so a box that is already checked has to be skipped or it would end up
		// unchecked.
		for (const char *name : {"termOfUserCheckBox", "InfoCheckBox", "checkBox_14"})
			if (!box(view, name)->isChecked())
				box(view, name)->click();
	}
};

TEST_F(TermsView, AgreeIsUsableOnlyWithAllThreeBoxesChecked)
{
	VTOTermsOfAgreeView view;
	view.initView(QString());
	view.show();
	EXPECT_FALSE(agree(view)->isEnabled());
	EXPECT_EQ(agree(view)->property("status").toString(), "disable");

	const char *names[] = {"termOfUserCheckBox", "InfoCheckBox", "checkBox_14"};
	// Every combination, reached by clicks from the one before.
	for (int mask = 0; mask < 8; ++mask) {
		for (int b = 0; b < 3; ++b)
			if (box(view, names[b])->isChecked() != bool(mask & (1 << b)))
				box(view, names[b])->click();
		const bool all = mask == 7;
		EXPECT_EQ(agree(view)->isEnabled(), all) << mask;
		EXPECT_EQ(agree(view)->property("status").toString(), all ? "enable" : "disable") << mask;
	}
	// The sheet paints the button by its status, at once.
	auto fill = [&] {
		// The events let the restyle for the new status happen before the grab. The pixel is taken
		// 4 from the left at half height, to read the fill and not the caption.
		QApplication::processEvents();
		const QImage image = agree(view)->grab().toImage();
		return image.pixelColor(4, image.height() / 2);
	};
	// The loop ended on mask 7, so all boxes are checked and the button is enabled here.
	EXPECT_EQ(fill(), QColor("#effc35"));

	// And unchecking one again takes it away.
	box(view, "InfoCheckBox")->click();
	EXPECT_FALSE(agree(view)->isEnabled());
	EXPECT_EQ(fill(), QColor("#363636"));
	EXPECT_EQ(view.size(), QSize(730, 544));
}

TEST_F(TermsView, AgreeingAcceptsAndBackRejects)
{
	{
		VTOTermsOfAgreeView view;
		view.initView(QString());
		checkAll(view);
		// exec() blocks in an event loop of its own, so the click is queued beforehand and
		// delivered once that loop runs.
		QTimer::singleShot(0, &view, [&] { agree(view)->click(); });
		EXPECT_EQ(view.exec(), 1);
		EXPECT_EQ(stepModule(" argree terms Button"), "launcher/login");
	}
	{
		VTOTermsOfAgreeView view;
		view.initView(QString());
		checkAll(view);
		QTimer::singleShot(0, &view, [&] { part<QPushButton>(view, "backButton")->click(); });
		// With an empty kind there is no second page to return from, so back ends the dialog with
		// 0 even though every box is checked.
		EXPECT_EQ(view.exec(), 0);
		EXPECT_EQ(stepModule(" disagree terms button"), "launcher/login");
	}
	{
		VTOTermsOfAgreeView view;
		view.initView(QString());
		// Closing the window counts as a refusal too, here with no box checked.
		QTimer::singleShot(0, &view, [&] { view.close(); });
		EXPECT_EQ(view.exec(), 0);
	}
}

TEST_F(TermsView, StandardLayoutAndTexts)
{
	VTOTermsOfAgreeView view;
	view.initView(QString());
	EXPECT_EQ(layoutOf(view), k_standard_layout);
	// The expected strings are text keys, so these checks tie each widget to its key and not to
	// the wording of one language.
	EXPECT_EQ(part<QLabel>(view, "titleLabel")->text(), "login.agreement.title");
	EXPECT_EQ(box(view, "termOfUserCheckBox")->text(), "login.agree.user.terms");
	EXPECT_EQ(box(view, "InfoCheckBox")->text(), "login.agree.privacy.policy");
	EXPECT_EQ(part<QToolButton>(view, "toolButton")->text(), "login.agree.14.tips");
	EXPECT_EQ(box(view, "checkBox_14")->text(), "login.agree.check.box.14");
	EXPECT_EQ(agree(view)->text(), "login.agree");
	EXPECT_EQ(part<QPushButton>(view, "backButton")->text(), "login.back");
	EXPECT_TRUE(view.windowTitle().isEmpty());
	EXPECT_FALSE(view.isResizeEnabled());
}

TEST_F(TermsView, WorkspacePageAndBackRestoreTheLayout)
{
	VTOTermsOfAgreeView view;
	view.initView("wumpaspace");
	view.show();
	// This pointer is used again after the way to the workspace page and back: the switches change
	// the items of this layout and do not replace it.
	const auto *layout = view.content()->layout();
	// Items 4 and 8 are the two text browsers in k_standard_layout. On the workspace page the
	// privacy browser moves up to 7, because the gap before it is taken out, so the way back must
	// put that gap in at the right place for the stretch of 1 to be at 8 again.
	const int agreeStretch = static_cast<const QBoxLayout *>(layout)->stretch(4);
	const int privacyStretch = static_cast<const QBoxLayout *>(layout)->stretch(8);
	ASSERT_EQ(agreeStretch, 1);
	ASSERT_EQ(privacyStretch, 1);
	checkAll(view);

	// The first agree leads to the workspace's own terms.
	agree(view)->click();
	EXPECT_TRUE(view.isVisible());
	// Still 0 because the dialog is not finished: this click changed the page and did not accept.
	EXPECT_EQ(view.result(), 0);
	EXPECT_TRUE(view.isWorkspacePageShown());
	EXPECT_EQ(layoutOf(view), k_workspace_layout);
	EXPECT_EQ(box(view, "termOfUserCheckBox")->text(), "login.agree.user.terms.wumpaspace");
	// The box is used for both pages. It starts unchecked here, so agreeing to the first terms
	// does not count as agreeing to the workspace's.
	EXPECT_FALSE(box(view, "termOfUserCheckBox")->isChecked());
	EXPECT_FALSE(agree(view)->isEnabled());
	EXPECT_EQ(agree(view)->property("status").toString(), "disable");
	// A child of a hidden window is never visible either. The window was found visible above, so
	// these widgets are hidden themselves.
	for (const char *hidden : {"toolButton", "InfoCheckBox", "textEdit_privacy_en", "checkBox_14"})
		EXPECT_FALSE(part<QWidget>(view, hidden)->isVisible()) << hidden;
	// The hidden boxes keep their checks, which is why one click on the workspace box is enough to
	// enable agree further down.
	EXPECT_TRUE(box(view, "InfoCheckBox")->isChecked());
	EXPECT_TRUE(box(view, "checkBox_14")->isChecked());
	EXPECT_EQ(agreementText(view), "Workspace terms");

	// Back: the standard page, every box checked, the layout as it was.
	part<QPushButton>(view, "backButton")->click();
	EXPECT_TRUE(view.isVisible());
	EXPECT_FALSE(view.isWorkspacePageShown());
	EXPECT_EQ(layoutOf(view), k_standard_layout);
	EXPECT_EQ(static_cast<const QBoxLayout *>(layout)->stretch(4), agreeStretch);
	EXPECT_EQ(static_cast<const QBoxLayout *>(layout)->stretch(8), privacyStretch);
	for (const char *name : {"termOfUserCheckBox", "InfoCheckBox", "checkBox_14"}) {
		// termOfUserCheckBox was left unchecked on the workspace page, so going back has to check
		// it again; the other two were never unchecked.
		EXPECT_TRUE(box(view, name)->isChecked()) << name;
		EXPECT_TRUE(box(view, name)->isVisible()) << name;
	}
	EXPECT_TRUE(part<QToolButton>(view, "toolButton")->isVisible());
	EXPECT_TRUE(part<QTextBrowser>(view, "textEdit_privacy_en")->isVisible());
	EXPECT_EQ(box(view, "termOfUserCheckBox")->text(), "login.agree.user.terms");
	EXPECT_TRUE(agree(view)->isEnabled());
	EXPECT_EQ(agreementText(view), "EN terms");
	EXPECT_EQ(privacyText(view), "EN privacy");
	EXPECT_TRUE(hasMessage("back to velto rules"));

	// Twice round, then the workspace box and agree accept.
	agree(view)->click();
	// A second round would show gaps that were put back twice, lost or inserted in the wrong place
	// the first time.
	EXPECT_EQ(layoutOf(view), k_workspace_layout);
	part<QPushButton>(view, "backButton")->click();
	EXPECT_EQ(layoutOf(view), k_standard_layout);
	// Works without new clicks, because back left all three boxes checked.
	agree(view)->click();
	box(view, "termOfUserCheckBox")->click();
	ASSERT_TRUE(agree(view)->isEnabled());
	agree(view)->click();
	EXPECT_EQ(view.result(), 1);
	EXPECT_FALSE(view.isVisible());
}

TEST_F(TermsView, OnlyTheExactWorkspaceKindAddsItsPage)
{
	// Case and a trailing blank both count: the kind is compared as it stands, with no folding or
	// trimming.
	for (const char *kind : {"", "WumpaSpace", "WUMPASPACE", "wumpaspace ", "velto"}) {
		VTOTermsOfAgreeView view;
		view.initView(kind);
		view.show();
		checkAll(view);
		agree(view)->click();
		EXPECT_FALSE(view.isWorkspacePageShown()) << kind;
		EXPECT_EQ(view.result(), 1) << kind;
	}
}

TEST_F(TermsView, KoreanPagesOnlyForKorean)
{
	// pageLocale is the language of the pages, not of the UI: id-ID has no pages of its own and
	// gives en-US. The match is exact, so even ko-kr in lower case falls back to English.
	const struct {
		const char *locale;
		const char *pageLocale;
		const char *terms;
		const char *privacy;
	} cases[] = {
		{"ko-KR", "ko-KR", "KO terms", "KO privacy"}, {"en-US", "en-US", "EN terms", "EN privacy"},
		{"id-ID", "en-US", "EN terms", "EN privacy"}, {"ja-JP", "en-US", "EN terms", "EN privacy"},
		{"ko-kr", "en-US", "EN terms", "EN privacy"},
	};
	for (const auto &c : cases) {
		setLanguage(c.locale);
		VTOTermsOfAgreeView view;
		view.initView(QString());
		EXPECT_EQ(view.pageLocale(), c.pageLocale) << c.locale;
		EXPECT_EQ(agreementText(view), c.terms) << c.locale;
		EXPECT_EQ(privacyText(view), c.privacy) << c.locale;
	}
}

TEST_F(TermsView, EveryOnePtBecomesTwelvePt)
{
	// The rewrite is a plain text replacement that also hits the end of a longer number: in 11pt
	// the first 1 stays and the remaining 1pt becomes 12pt, which gives 112pt. 10pt contains no
	// 1pt and stays, and upper or mixed case is not matched.
	const struct {
		const char *html;
		const char *fixed;
	} cases[] = {
		{"font-size:11pt", "font-size:112pt"},
		{"font-size:1pt", "font-size:12pt"},
		{"21pt and 1pt", "212pt and 12pt"},
		{"10pt", "10pt"},
		{"1PT 1Pt", "1PT 1Pt"},
		{"", ""},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOTermsOfAgreeView::fixFontSize(c.html), c.fixed) << c.html;

	// What the browser ends up with: the sizes as rewritten.
	writePage("agreement_en.html", "<html><body><p><span style=\"font-size:11pt\">eleven</span> "
				       "<span style=\"font-size:1pt\">one</span> "
				       "<span style=\"font-size:10pt\">ten</span></p></body></html>");
	// Built only now, so that it reads the page just written and not the one from SetUp.
	VTOTermsOfAgreeView view;
	view.initView(QString());
	QTextDocument *doc = part<QTextBrowser>(view, "textEdit_agree_en")->document();
	const struct {
		const char *word;
		double points;
	} sizes[] = {{"eleven", 112}, {"one", 12}, {"ten", 10}};
	for (const auto &s : sizes) {
		// find() gives a null cursor when the word is missing. Otherwise the cursor stands at the
		// end of the word, and charFormat() describes the character before it, so the size read is
		// that of the word's last letter.
		const QTextCursor found = doc->find(s.word);
		ASSERT_FALSE(found.isNull()) << s.word;
		EXPECT_DOUBLE_EQ(found.charFormat().font().pointSizeF(), s.points) << s.word;
	}
	// The kept page is the one read, before the rewrite.
	EXPECT_TRUE(view.agreementHtml().contains("font-size:11pt"));
}

TEST_F(TermsView, MissingPagesShowTheErrorAndTheDialogStillWorks)
{
	removePage("agreement_en.html");
	removePage("privacy_en.html");
	VTOTermsOfAgreeView view;
	view.initView(QString());
	// The text of the file error takes the place of the page, in each browser separately.
	EXPECT_EQ(agreementText(view), "No such file or directory");
	EXPECT_EQ(privacyText(view), "No such file or directory");
	EXPECT_TRUE(hasMessage("agreement html path find error"));
	EXPECT_TRUE(hasMessage("privacyPath html path find error"));
	view.show();
	checkAll(view);
	agree(view)->click();
	EXPECT_EQ(view.result(), 1);
}

TEST_F(TermsView, ShippedPagesLoadInBothLanguages)
{
	useShippedPages();
	for (const char *locale : {"en-US", "ko-KR"}) {
		setLanguage(locale);
		VTOTermsOfAgreeView view;
		view.initView("wumpaspace");
		// The short pages of SetUp have no doctype, so this also shows that the shipped files were
		// read and not those.
		EXPECT_TRUE(view.agreementHtml().startsWith("<!DOCTYPE html>")) << locale;
		EXPECT_TRUE(view.privacyHtml().startsWith("<!DOCTYPE html>")) << locale;
		// Counts plain text without markup, so a page that has tags but hardly any words would
		// fail.
		EXPECT_GT(agreementText(view).size(), 200) << locale;
		view.show();
		checkAll(view);
		agree(view)->click();
		// After agree the kept page is the workspace's, so the same check now covers another file.
		EXPECT_TRUE(view.agreementHtml().startsWith("<!DOCTYPE html>")) << locale;
		// indexOf() gives -1 when the word is absent and respects case, so "workspace" must appear
		// in lower case for both languages.
		EXPECT_NE(agreementText(view).indexOf("workspace"), -1) << locale;
	}
	EXPECT_FALSE(hasMessage("agreement html path find error"));
}

TEST_F(TermsView, PrivacyLinkOpensTheSitesPrivacyPage)
{
	VTOTermsOfAgreeView view;
	view.initView(QString());
	view.show();
	part<QToolButton>(view, "toolButton")->click();
	ASSERT_EQ(opened.size(), 1);
	EXPECT_EQ(opened[0], QUrl("https://site.test/en_us/policy/privacy_content.html?app=pcapp"));

	// No site configured: nothing to open.
	useSettings("[pages]\n");
	VTOTermsOfAgreeView bare;
	bare.initView(QString());
	bare.show();
	part<QToolButton>(bare, "toolButton")->click();
	// Still the one address from the first dialog; the click in the second added none.
	EXPECT_EQ(opened.size(), 1);
	EXPECT_TRUE(bare.isVisible());
}

TEST_F(TermsView, OpeningShowsBothPagesFromTheTop)
{
	QByteArray longPage = "<html><body>";
	// 200 paragraphs make each page taller than its browser, so there is something to scroll.
	for (int i = 0; i < 200; ++i)
		longPage += "<p>line " + QByteArray::number(i) + "</p>";
	longPage += "</body></html>";
	writePage("agreement_en.html", longPage);
	writePage("privacy_en.html", longPage);

	VTOTermsOfAgreeView view;
	view.initView(QString());
	view.show();
	QScrollBar *bars[] = {part<QTextBrowser>(view, "textEdit_agree_en")->verticalScrollBar(),
			      part<QTextBrowser>(view, "textEdit_privacy_en")->verticalScrollBar()};
	for (QScrollBar *bar : bars) {
		// With a maximum of 0 the bar would stand at 0 in any case, and the last check would prove
		// nothing.
		ASSERT_GT(bar->maximum(), 0);
		bar->setValue(bar->maximum());
	}
	// The same dialog is hidden and shown again without another initView, so the return to the top
	// has to come from showing it and not from loading the pages.
	view.hide();
	view.show();
	for (QScrollBar *bar : bars)
		EXPECT_EQ(bar->value(), 0);
}

} // namespace
