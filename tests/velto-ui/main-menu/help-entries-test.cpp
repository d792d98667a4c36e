// The help menu's entries: the addresses they open for the application's
// locale and the user's language, and the about, contact and studio-mode
// entries.

#include "menu-fixture.hpp"

#include "common/VTOWebPageOpener.h"
#include "config-paths.hpp"
#include "folder-opener.hpp"
#include "frontend-api/VTOAboutView.h"
#include "frontend-api/VTOContactView.h"
#include "journal-records.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-hosts.h>

#include <util/config-file.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace menu_test {
namespace {

// Triggers the help menu's entries in a running studio and checks where each one leads: to an
// address, a dialog, a journal record or an alert. openedBy() empties the fixture's list of opened
// addresses, triggers the entry and returns what was noted. countOf() counts journal records by
// their prefix, and cases compare it before and after a step, since the journal keeps earlier
// records. Dialogs block the call that opens them, so those cases first start a repeating timer
// that finds the active dialog and answers it. Hooks that point at a case's locals are taken out
// before the case ends.
class HelpEntriesTest : public MenuTest {
protected:
	// The addresses the form's entry opens when triggered.
	std::vector<QString> openedBy(const char *action)
	{
		auto *entry = studio->findChild<QAction *>(action);
		EXPECT_NE(entry, nullptr) << action;
		// Emptied before the trigger, so that the result holds the addresses of this entry alone.
		opened.clear();
		if (entry)
			entry->trigger();
		std::vector<QString> urls;
		for (const QUrl &url : opened)
			urls.push_back(url.toString());
		return urls;
	}
	static int countOf(const std::string &prefix)
	{
		int count = 0;
		// Searching backwards from place 0 can only match at the start, so this tests for a
		// prefix; each match adds 1. A record without a message counts as an empty text.
		for (const auto &record : vto::test::journalRecords())
			count += record.value("message", "").rfind(prefix, 0) == 0;
		return count;
	}
};

using Urls = std::vector<QString>;

TEST_F(HelpEntriesTest, WebsiteFollowsTheLanguageWhilePolicyAndBlogFollowTheApplicationLocale)
{
	start();
	const QString site = QString::fromLatin1(k_site);
	// One row sets the two languages apart from each other, so an address that followed the wrong
	// one would show.
	struct Case {
		const char *appLocale;
		const char *language;
		QString website, policy, blog;
	};
	// In the first row the language is English and the locale Korean: the website is the en_us
	// one, the policy and the blog are the Korean ones. en-GB also leads to the en_us site.
	const Case cases[] = {
		{"ko-KR", "en-US", site + "/en_us/", site + "/ko_kr/policy/privacy_content.html", k_blog_kr},
		{"en-US", "ko-KR", site + "/ko_kr/", site + "/en_us/policy/privacy_content.html", k_blog_en},
		// Exact: another Korean region is not the Korean locale.
		{"ko-kr", "en-GB", site + "/en_us/", site + "/en_us/policy/privacy_content.html", k_blog_en},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.appLocale);
		app->SetLocaleTagForTesting(c.appLocale);
		ASSERT_TRUE(vto_velto_set_locale(QString::fromLatin1(c.language)));
		EXPECT_EQ(openedBy("actionWebsite"), Urls{c.website});
		EXPECT_EQ(openedBy("actionVeltoPolicy"), Urls{c.policy});
		EXPECT_EQ(openedBy("actionBlog"), Urls{c.blog});
	}
	// Checked once, outside the loop, as the expected address does not depend on either language.
	EXPECT_EQ(openedBy("actionRepair"), Urls{k_obs_help});
}

TEST_F(HelpEntriesTest, FaqOpensOverHttpsInTheHelpLanguage)
{
	start();
	// The site setting names plain http: the FAQ still goes over https.
	struct Case {
		const char *appLocale;
		const char *code;
	};
	// French has no help pages of its own here and falls back to English; the last tag, which is
	// not written like "en-US", ends there too.
	for (const Case &c : {Case{"ko-KR", "ko_kr"}, Case{"id-ID", "id_id"}, Case{"en-US", "en_us"},
			      Case{"fr-FR", "en_us"}, Case{"en_us", "en_us"}}) {
		SCOPED_TRACE(c.appLocale);
		app->SetLocaleTagForTesting(c.appLocale);
		EXPECT_EQ(openedBy("actionHelpPortal"),
			  Urls{QStringLiteral("https://site.test/%1/faq/faq.html?app=pcapp").arg(c.code)});
	}
}

// The local back end on this machine serves its pages over plain http.
TEST_F(HelpEntriesTest, TheFaqOfASiteOnThisMachineStaysOnItsScheme)
{
	// Written and put in use before start(), so that the studio comes up with this site.
	const QString settings = vto::test::makeTempDir("local") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[pages]\nproduct_site_url=http://127.0.0.1:4711/site\n"));
	vto::settings::useFile(settings);
	start();
	app->SetLocaleTagForTesting("en-US");
	// The loopback address keeps http and its port, and the site's own path stays in front of the
	// language code.
	EXPECT_EQ(openedBy("actionHelpPortal"), Urls{"http://127.0.0.1:4711/site/en_us/faq/faq.html?app=pcapp"});
}

TEST_F(HelpEntriesTest, WithoutASiteNothingIsOpenedAndTheRefusalIsLogged)
{
	// The folder is new and empty, so the file named here does not exist and no site address is
	// set.
	vto::settings::useFile(vto::test::makeTempDir("empty") + "/none.ini");
	start();
	for (const char *entry : {"actionWebsite", "actionVeltoPolicy", "actionHelpPortal"}) {
		SCOPED_TRACE(entry);
		EXPECT_TRUE(openedBy(entry).empty());
	}
	// An index of 0 or more means that a record was found; it does not ask for one record per
	// entry.
	EXPECT_GE(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), "not a web page, not opened"), 0);
}

// A desktop without xdg-open or a browser: the help pages must still open
// somewhere instead of nothing happening.
TEST_F(HelpEntriesTest, WithNoSystemBrowserThePagesGoToTheStudiosOwnWindow)
{
	start();
	app->SetLocaleTagForTesting("en-US");
	ASSERT_TRUE(vto_velto_set_locale(QStringLiteral("en-US")));
	// Both variables are saved because the whole process shares them.
	const QByteArray path = qgetenv("PATH");
	const QByteArray browser = qgetenv("BROWSER");
	// An empty folder as the only search path: no xdg-open or browser can be found in it.
	qputenv("PATH", vto::test::makeTempDir("no-browser").toUtf8());
	qunsetenv("BROWSER");
	// Takes out the opener that records addresses, so the entries go the way they go outside the
	// tests. openedBy() would see nothing here, which is why the loop triggers the entries itself.
	vto::setWebPageOpener({});
	std::vector<QUrl> inStudio;
	// Returning true tells the caller that the page has been shown.
	vto::setNoBrowserFallback([&inStudio](const QUrl &url) {
		inStudio.push_back(url);
		return true;
	});
	const QString site = QString::fromLatin1(k_site);
	struct Case {
		const char *entry;
		QString url;
	};
	for (const Case &c : {Case{"actionWebsite", site + "/en_us/"},
			      Case{"actionVeltoPolicy", site + "/en_us/policy/privacy_content.html"},
			      Case{"actionHelpPortal", "https://site.test/en_us/faq/faq.html?app=pcapp"}}) {
		SCOPED_TRACE(c.entry);
		inStudio.clear();
		auto *entry = studio->findChild<QAction *>(c.entry);
		ASSERT_NE(entry, nullptr);
		entry->trigger();
		ASSERT_EQ(inStudio.size(), 1u);
		EXPECT_EQ(inStudio[0].toString(), c.url);
	}
	// The hook refers to the local list, so it goes before the list does.
	vto::setNoBrowserFallback({});
	qputenv("PATH", path);
	// A variable that was not set reads as a null array; putting it back would leave it set but
	// empty.
	if (!browser.isNull())
		qputenv("BROWSER", browser);
}

TEST_F(HelpEntriesTest, AnAcceptedAboutQueuesTheUpdateCheckAndAClosedOneDoesNot)
{
	start();
	auto *about = studio->findChild<QAction *>("actionShowAbout");
	ASSERT_NE(about, nullptr);
	// The start of the record that the update check writes; counting it tells how often the check
	// has run.
	const std::string checked = "main view get check update result";
	struct Case {
		const char *button;
		bool checks;
	};
	// "the frame" matches no button, so the search below gives null and the dialog is closed
	// instead.
	for (const Case &c : {Case{"the frame", false}, Case{"checkUpdateButton", true}}) {
		SCOPED_TRACE(c.button);
		int abouts = 0;
		QTimer answer;
		// The about dialog gets the button; whatever the check shows after it is closed.
		QObject::connect(&answer, &QTimer::timeout, [&] {
			auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
			if (!dialog)
				return;
			if (auto *view = qobject_cast<VTOAboutView *>(dialog)) {
				EXPECT_EQ(view->parentWidget(), studio.data());
				++abouts;
				// Without its button the dialog only closes from its frame.
				if (QPushButton *button = view->findChild<QPushButton *>(c.button))
					button->click();
				else
					view->close();
			} else {
				dialog->reject();
			}
		});
		answer.start(20);
		const int before = countOf(checked);
		// Returns when the about dialog has ended; the timer started above answers it from inside
		// its event loop.
		about->trigger();
		EXPECT_EQ(abouts, 1);
		EXPECT_EQ(countOf(checked), before) << "not while the about dialog runs";
		if (c.checks) {
			EXPECT_TRUE(vto::test::waitUntil([&] { return countOf(checked) == before + 1; }, 20s));
		}
		// Runs what is still queued, so that a check wrongly queued by the closed dialog would
		// show in the count below.
		QCoreApplication::sendPostedEvents();
		EXPECT_EQ(countOf(checked), before + (c.checks ? 1 : 0));
	}
}

// Checks the same dialog reached from the logo, where a check comes first and the dialog follows
// because nothing newer is found.
TEST_F(HelpEntriesTest, TheLogoOnTheLatestVersionShowsTheAboutDialogWhoseButtonChecksAgain)
{
	start();
	const std::string checked = "main view get check update result";
	struct Case {
		const char *button;
		int checks;
	};
	// The local back end offers nothing newer: the logo's own check, then the about dialog.
	for (const Case &c : {Case{"the frame", 1}, Case{"checkUpdateButton", 2}}) {
		SCOPED_TRACE(c.button);
		int abouts = 0;
		bool parentless = false;
		QTimer answer;
		QObject::connect(&answer, &QTimer::timeout, [&] {
			auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
			if (auto *view = qobject_cast<VTOAboutView *>(dialog)) {
				parentless = view->parentWidget() == nullptr;
				++abouts;
				if (QPushButton *button = view->findChild<QPushButton *>(c.button))
					button->click();
				else
					view->close();
			} else if (dialog) {
				dialog->reject();
			}
		});
		answer.start(20);
		const int before = countOf(checked);
		// The check, the dialog and the second check all end within this call, so the counts are
		// compared without a wait.
		frame->updateAppView();
		EXPECT_EQ(abouts, 1);
		EXPECT_TRUE(parentless);
		// Closing from the frame leaves the logo's own check, before + 1; the button adds another,
		// before + 2. The dialog count of 1 shows that the second check does not open it again.
		EXPECT_EQ(countOf(checked), before + c.checks);
	}
}

TEST_F(HelpEntriesTest, ContactEntryRunsTheModalContactDialogWithTheGivenQuestion)
{
	start();
	QString question;
	bool modal = false;
	QTimer answer;
	QObject::connect(&answer, &QTimer::timeout, [&] {
		if (auto *view = qobject_cast<VTOContactView *>(QApplication::activeModalWidget())) {
			question = view->question();
			modal = view->isModal() && view->parentWidget() == studio.data();
			view->reject();
		}
	});
	answer.start(20);
	// Blocks until the timer has rejected the dialog, so the values it noted can be read right
	// after.
	studio->on_actionContactUs_triggered(QStringLiteral("<b>The stream stops</b>"), QStringLiteral("code 7"));
	EXPECT_TRUE(modal);
	// The message is the question's kept first line, shown as text.
	EXPECT_EQ(question, "<b>The stream stops</b>\n");

	// A value the dialog never gives, so that an empty question proves the dialog was opened and
	// read.
	question = QStringLiteral("unset");
	studio->findChild<QAction *>("actionContactUs")->trigger();
	EXPECT_EQ(question, "");
}

TEST_F(HelpEntriesTest, StudioModeEntrySwitchesTheModeAndRecordsBothSteps)
{
	start();
	auto *entry = studio->findChild<QAction *>("actionStudioMode");
	ASSERT_NE(entry, nullptr);
	// Whatever mode the start left: one choice switches it, the next one back.
	const bool initial = studio->IsPreviewProgramMode();
	// The second trigger puts the mode back, so the studio ends as it began.
	entry->trigger();
	EXPECT_TRUE(vto::test::waitUntil([&] { return studio->IsPreviewProgramMode() == !initial; }, 5s));
	entry->trigger();
	EXPECT_TRUE(vto::test::waitUntil([&] { return studio->IsPreviewProgramMode() == initial; }, 5s));

	const auto records = vto::test::journalRecords();
	const int menu = vto::test::indexOfMessage(records, "Main Menu View Studio Mode: Click");
	const int enter = vto::test::indexOfMessage(records, "Enter studio mode: Click");
	const int exit = vto::test::indexOfMessage(records, "Exit studio mode: Click");
	// The searches give a negative index when nothing is found, which must not reach the lookups
	// by index below.
	ASSERT_GE(menu, 0);
	ASSERT_GE(enter, 0);
	ASSERT_GE(exit, 0);
	// The menu's record has to come before both steps, so it is compared with the earlier of the
	// two.
	EXPECT_GT(std::min(enter, exit), menu);
	// If the mode was off, entering comes first; if it was on, leaving does.
	EXPECT_EQ(initial ? exit < enter : enter < exit, true) << "the first step names the first switch";
	EXPECT_EQ(records[size_t(enter)]["module"], "main/main-frame");
	EXPECT_EQ(records[size_t(menu)]["module"], "main/main-menu");
}

// A desktop that cannot show folders (no file manager, no xdg-open, as on
// this machine): the folder entries tell where the folder is instead of
// doing nothing.
TEST_F(HelpEntriesTest, TheFolderEntriesSayWhereTheFolderIsWhenTheDesktopCannotShowIt)
{
	start();
	std::vector<vto::alerts::AlertRequest> told;
	// Records the alerts and answers each with OK, so none of them waits for a user.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		told.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	// Returning false reports that the folder could not be shown, whatever this desktop can do.
	vto::setFolderOpener([](const QString &) { return false; });
	char config[512];
	ASSERT_GT(get_config_path(config, sizeof(config), "VeltoCast"), 0);
	const QString recordings = vto::test::makeTempDir("recordings");
	// The recordings folder is taken from the simple output's path, so the mode is set along with
	// it.
	config_set_string(studio->ProfileConfig(), "Output", "Mode", "Simple");
	config_set_string(studio->ProfileConfig(), "SimpleOutput", "FilePath", recordings.toUtf8().constData());
	// The settings folder is opened through its menu action, the recordings folder through the
	// studio's slot.
	const struct {
		const char *entry;
		std::function<void()> trigger;
		QString folder;
	} cases[] = {
		{"Show Settings Folder", [&] { studio->findChild<QAction *>("actionShowSettingsFolder")->trigger(); },
		 QDir(QString::fromUtf8(config)).absolutePath()},
		{"Show Recordings Folder", [&] { studio->on_actionShowVideosFolder_triggered(); }, recordings},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.entry);
		told.clear();
		c.trigger();
		ASSERT_EQ(told.size(), 1u);
		EXPECT_EQ(told[0].kind, "information");
		// The path is compared as the platform writes it, and the message may have other words
		// around it.
		EXPECT_TRUE(told[0].message.contains(QDir::toNativeSeparators(c.folder)))
			<< told[0].message.toStdString();
	}
	// The handler refers to the local list of alerts and must not outlive it.
	vto::alerts::clearHandler();
	vto::setFolderOpener({});
	// The usual opener is back at this point, and a missing folder still has to be reported as not
	// shown.
	EXPECT_FALSE(vto_open_folder(recordings + "/not-there")) << "no folder, nothing shown";
}

} // namespace
} // namespace menu_test
