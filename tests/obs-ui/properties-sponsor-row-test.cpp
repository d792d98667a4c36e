// The streaming service's sponsor row: the stored type checks its button, a
// click stores and commits, and the link opens only the studio's https page.

#include "properties-view-fixture.hpp"

#include "locale.hpp"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QUrl>

namespace obsui_test {
namespace {

// Checks the sponsor row in three directions: from the stored type to the checked button, from a
// click to the stored type, and from the link to the address that is opened. The recorder takes
// the place of the desktop's URL handler, so an opened page ends up in a list instead of a
// browser. Each call of sponsorView() builds a new view on the given type, and group() looks in
// the current view, so a group fetched earlier must not be kept across views.
class SponsorUrlRecorder : public QObject {
	Q_OBJECT
public:
	QList<QUrl> opened;
public slots:
	// Has to stay a slot with this name: QDesktopServices calls it through the meta-object by the
	// string "open".
	void open(const QUrl &url) { opened.append(url); }
};

obs_properties_t *sponsor_page()
{
	obs_properties_t *props = obs_properties_create();
	vto_properties_add_kind(props, "sponsor", "Sponsor", VTO_PROPERTY_ZIBBO_SPONSOR);
	return props;
}

class SponsorRowTest : public ViewTest {
protected:
	void TearDown() override
	{
		// The recorder lives inside the link test only, so neither scheme may stay directed at it
		// for later tests.
		for (const char *scheme : {"https", "http"})
			QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
		vto::settings::useFile(QString());
		vto::settings::resetForTesting();
		ViewTest::TearDown();
	}
	VTOPropertiesView *sponsorView(long long type)
	{
		OBSDataAutoRelease initial = obs_data_create();
		obs_data_set_int(initial, "ZIBBO.Sponsor.Url.Type", type);
		return viewOf(sponsor_page, "vto_props_test_source", initial);
	}
	VTORadioButtonGroup *group() { return view->findChild<VTORadioButtonGroup *>("ZIBBOSponsorGroup"); }
};

TEST_F(SponsorRowTest, TheStoredTypeChecksItsButtonAndAnUnknownOneNone)
{
	// The button ids equal the stored types 0 to 2. No button has id 7, and a button group with
	// nothing checked reports -1.
	for (const auto &[stored, checked] : {std::pair{0LL, 0}, std::pair{2LL, 2}, std::pair{7LL, -1}}) {
		sponsorView(stored);
		ASSERT_NE(group(), nullptr);
		EXPECT_EQ(group()->checkedId(), checked) << stored;
	}
	// The view is the one built last, for type 7: the buttons are all there even when none is
	// checked.
	const QList<QAbstractButton *> buttons = group()->buttons();
	ASSERT_EQ(buttons.size(), 3);
	const char *keys[] = {"ZIBBOSponsor.Chat.Sponsorship", "ZIBBOSponsor.Video.Sponsorship",
			      "ZIBBOSponsor.Mission.Sponsorship"};
	for (int id = 0; id < 3; ++id) {
		QAbstractButton *button = group()->button(id);
		ASSERT_NE(button, nullptr);
		// The object name is the looked-up text of the key, not the key itself, so it changes with
		// the loaded texts.
		EXPECT_EQ(button->objectName(), lookup_text(keys[id]));
		EXPECT_EQ(button->parentWidget()->objectName(), "ZIBBOSponsorGroupFrame");
	}
	EXPECT_NE(view->findChild<QLabel *>("ZIBBOSponsorDescribe"), nullptr);
	auto *notification = view->findChild<QLabel *>("ZIBBOSponsorNotification");
	ASSERT_NE(notification, nullptr);
	EXPECT_TRUE(notification->wordWrap());
	EXPECT_EQ(notification->styleSheet(), "min-width:175px;");
}

TEST_F(SponsorRowTest, ClickingVideoStoresOneAndCommits)
{
	// Starts at 2, so that choosing button 1 is a change.
	sponsorView(2);
	ASSERT_NE(group(), nullptr);
	// Taken after the view is built, so that only updates caused by the click count.
	const int before = applies;
	group()->button(1)->click();
	drain();
	EXPECT_EQ(obs_data_get_int(settings(), "ZIBBO.Sponsor.Url.Type"), 1);
	EXPECT_GT(applies, before) << "committed to the source";
	OBSDataAutoRelease stored = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(stored, "ZIBBO.Sponsor.Url.Type"), 1);
}

TEST_F(SponsorRowTest, TheLinkOpensTheStudiosNotificationPageOnlyOverHttps)
{
	SponsorUrlRecorder recorder;
	// Plain http is caught as well: if the row did open such a page, it would be recorded and fail
	// the count below.
	for (const char *scheme : {"https", "http"})
		QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
	for (const auto &[host, opens] : {std::pair{"https://studio.127.0.0.1.test", true},
					  std::pair{"http://studio.127.0.0.1.test", false}, std::pair{"", false}}) {
		const QString path = vto::test::makeTempDir("sponsor") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(path, QByteArray("[pages]\nzibbo_studio_host=") + host + "\n"));
		vto::settings::useFile(path);
		// The recorder serves all three cases, so the addresses of the previous one have to go.
		recorder.opened.clear();
		sponsorView(0);
		auto *link = view->findChild<QCheckBox *>("gotoBtn");
		ASSERT_NE(link, nullptr);
		EXPECT_EQ(link->layoutDirection(), Qt::RightToLeft);
		const int before = applies;
		link->click();
		// The link is a check box, so the first click checks it and the second unchecks it. Both
		// must open the page, which makes two entries for the https host.
		link->click();
		drain();
		ASSERT_EQ(recorder.opened.size(), opens ? 2 : 0) << host << ": every click, whatever its state";
		if (opens) {
			// The row appends "/notification" to the configured host.
			EXPECT_EQ(recorder.opened[0], QUrl("https://studio.127.0.0.1.test/notification"));
		}
		EXPECT_EQ(applies, before) << "no setting changes";
		EXPECT_EQ(obs_data_get_int(settings(), "ZIBBO.Sponsor.Url.Type"), 0);
	}
}

} // namespace
} // namespace obsui_test

#include "properties-sponsor-row-test.moc"
