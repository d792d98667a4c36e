// The colour rows and the button rows of the properties view, over a real
// libobs source.

#include "properties-view-fixture.hpp"

#include "locale.hpp"

#include <harness/test-env.h>
#include <host-api/bgm-panel.h>
#include <host-api/cam-deck.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Stands in for the browser: QDesktopServices calls the slot by its name, so this has to be a
// QObject with a slot taking a QUrl.
class UrlRecorder : public QObject {
	Q_OBJECT
public:
	QList<QUrl> opened;
public slots:
	void open(const QUrl &url) { opened.append(url); }
};

class ButtonsTest : public ViewTest {
protected:
	void TearDown() override
	{
		// Both hooks are global and point at locals of the test that set them, so they are cleared
		// before another test can reach them.
		VTOColorDialogView::setAnswerForTests(nullptr);
		vto_set_bgm_observer(nullptr, nullptr);
		ViewTest::TearDown();
	}
	// Rows are told apart by their order in the view; fewer rows than asked for gives null. Ask
	// again after a rebuild, because the old label is gone.
	QLabel *colorLabel(int nth = 0)
	{
		const QList<QLabel *> labels =
			view->Container()->findChildren<QLabel *>(QStringLiteral("baseColorLabel"));
		return nth < labels.size() ? labels[nth] : nullptr;
	}
	QPushButton *selectButton(int nth = 0)
	{
		QList<QPushButton *> found;
		for (QPushButton *b : view->Container()->findChildren<QPushButton *>())
			if (b->text() == lookup_text("Basic.PropertiesWindow.SelectColor"))
				found.append(b);
		return nth < found.size() ? found[nth] : nullptr;
	}
	// Both rows get the same value, so any difference in what they show comes from how they treat
	// alpha.
	OBSDataAutoRelease withColor(uint32_t value)
	{
		OBSDataAutoRelease data = obs_data_create();
		obs_data_set_int(data, "c", value);
		obs_data_set_int(data, "ca", value);
		return data;
	}
};

obs_properties_t *two_colours()
{
	obs_properties_t *props = obs_properties_create();
	obs_properties_add_color(props, "c", "Colour");
	obs_properties_add_color_alpha(props, "ca", "Colour alpha");
	return props;
}

// 0xAABBGGRR: alpha 128, blue 255, green and red 0.
constexpr uint32_t k_half_blue = 0x80FF0000u;

TEST_F(ButtonsTest, AColourRowShowsOpaqueRgbAndAnAlphaRowShowsArgb)
{
	viewOf(two_colours, "vto_props_test_source", withColor(k_half_blue));
	ASSERT_NE(colorLabel(0), nullptr);
	ASSERT_NE(colorLabel(1), nullptr);
	EXPECT_EQ(colorLabel(0)->text(), "#0000ff");
	EXPECT_EQ(colorLabel(1)->text(), "#800000ff");
	// Building the rows must not count as an edit, even though the opaque row shows less than the
	// stored value holds.
	EXPECT_EQ(changes, 0);
}

TEST_F(ButtonsTest, APickOnAnOpaqueRowWritesAlphaFFAndCancelChangesNothing)
{
	viewOf(two_colours, "vto_props_test_source", withColor(k_half_blue));
	QColorDialog::ColorDialogOptions asked;
	QColor answer(0x10, 0x20, 0x30, 0x40);
	// The answer is captured by reference, so assigning it later changes what the next click gets
	// without setting the hook again.
	VTOColorDialogView::setAnswerForTests(
		[&](const QColor &, QWidget *, const QString &, QColorDialog::ColorDialogOptions options) {
			asked = options;
			return answer;
		});
	selectButton(0)->click();
	EXPECT_FALSE(asked.testFlag(QColorDialog::ShowAlphaChannel));
	// Stored as 0xAABBGGRR: red 10, green 20 and blue 30 become 302010, and the picked alpha of 40
	// is replaced by FF on the opaque row.
	EXPECT_EQ(uint32_t(obs_data_get_int(settings(), "c")), 0xFF302010u);
	EXPECT_EQ(colorLabel(0)->text(), "#102030");
	EXPECT_EQ(changes, 1);

	selectButton(1)->click();
	EXPECT_TRUE(asked.testFlag(QColorDialog::ShowAlphaChannel));
	EXPECT_EQ(uint32_t(obs_data_get_int(settings(), "ca")), 0x40302010u);
	EXPECT_EQ(colorLabel(1)->text(), "#40102030");
	// Applying comes later than the change itself. Both are waited for here, so a third one after
	// the cancel below could only come from the cancel.
	ASSERT_TRUE(vto::test::waitUntil([&] { return applies == 2; }, 2s));

	// An invalid colour is what a cancelled colour dialog returns.
	answer = QColor();
	selectButton(0)->click();
	EXPECT_EQ(uint32_t(obs_data_get_int(settings(), "c")), 0xFF302010u);
	EXPECT_EQ(colorLabel(0)->text(), "#102030");
	EXPECT_EQ(changes, 2);
	drain();
	EXPECT_EQ(applies, 2);
}

TEST_F(ButtonsTest, ARebuildWhileTheDialogIsOpenGivesTheColourToTheNewRow)
{
	viewOf(two_colours, "vto_props_test_source", withColor(k_half_blue));
	QPointer<QLabel> old = colorLabel(0);
	VTOColorDialogView::setAnswerForTests(
		[&](const QColor &, QWidget *, const QString &, QColorDialog::ColorDialogOptions) {
			// Rebuilds the rows while the click on the old one is still being handled, so the code
			// after the dialog must find the new row and not use the old label.
			view->OBSPropertiesView::RefreshProperties();
			return QColor(1, 2, 3);
		});
	selectButton(0)->click();
	EXPECT_TRUE(old.isNull());
	ASSERT_NE(colorLabel(0), nullptr);
	EXPECT_EQ(colorLabel(0)->text(), "#010203");
	EXPECT_EQ(uint32_t(obs_data_get_int(settings(), "c")), 0xFF030201u);
}

TEST_F(ButtonsTest, ADisabledColourLayoutKeepsBlackButPaintsItFromTheGreyWithTheDarkBorder)
{
	QWidget holder;
	auto *outer = new QHBoxLayout(&holder);
	// The label sits one layout deeper than the one passed in, so the function has to descend into
	// nested layouts.
	auto *inner = new QHBoxLayout;
	outer->addLayout(inner);
	auto *label = new QLabel(QStringLiteral("#000000"));
	label->setObjectName(QStringLiteral("colorLabel"));
	inner->addWidget(label);
	SetColorLayoutEnabled(outer, false);
	EXPECT_FALSE(label->isEnabled());
	EXPECT_EQ(label->text(), "#000000");
	// Qt derives a whole palette from this one colour, so the expected Dark shade is computed the
	// same way and not written out.
	const QPalette grey{QColor(0x36, 0x36, 0x36)};
	EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0x36, 0x36, 0x36));
	const QString sheet = label->styleSheet();
	EXPECT_TRUE(sheet.contains(QLatin1String("border:solid 1px #2d2d2d"))) << sheet.toStdString();
	EXPECT_TRUE(sheet.contains(QStringLiteral("background-color :%1;").arg(grey.color(QPalette::Dark).name())))
		<< sheet.toStdString();

	// The text kept #000000 while disabled, so the real colour can be painted again on enabling.
	SetColorLayoutEnabled(outer, true);
	EXPECT_TRUE(label->styleSheet().contains(QLatin1String("border:solid 1px #363636")));
	EXPECT_TRUE(label->styleSheet().contains(QLatin1String("background-color :#000000;")));
}

struct UrlCase {
	const char *url;
	bool asks;
	int answer;
	bool opens;
};

TEST_F(ButtonsTest, AUrlButtonOpensOnlyWebAddressesAndOnlyAfterYes)
{
	UrlRecorder recorder;
	// Keeps openUrl() from starting a program. ftp is caught as well, so that a wrongly opened
	// address is recorded and fails the count.
	for (const char *scheme : {"https", "http", "ftp"})
		QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
	// The first two are turned down before any question, one for its scheme and one because its
	// host cannot be parsed. Their prepared answer is Yes, so a question asked by mistake would
	// show in both counts.
	static const UrlCase cases[] = {{"ftp://127.0.0.1/file", false, QDialogButtonBox::Yes, false},
					{"https://[broken/", false, QDialogButtonBox::Yes, false},
					{"https://127.0.0.1/page", true, QDialogButtonBox::No, false},
					{"https://127.0.0.1/page", true, QDialogButtonBox::Yes, true}};
	for (const UrlCase &c : cases) {
		recorder.opened.clear();
		int asked = 0;
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
			++asked;
			return c.answer;
		});
		// Copied into the lambda, since the view may call it again for a rebuild.
		const std::string url = c.url;
		viewOf([url] {
			obs_properties_t *props = obs_properties_create();
			obs_property_t *p = obs_properties_add_button(
				props, "open", "Open",
				[](obs_properties_t *, obs_property_t *, void *) { return true; });
			obs_property_button_set_type(p, OBS_BUTTON_URL);
			obs_property_button_set_url(p, const_cast<char *>(url.c_str()));
			return props;
		});
		auto *button = view->Container()->findChild<QPushButton *>();
		ASSERT_NE(button, nullptr) << c.url;
		button->click();
		EXPECT_EQ(asked, c.asks ? 1 : 0) << c.url;
		ASSERT_EQ(recorder.opened.size(), c.opens ? 1 : 0) << c.url;
		if (c.opens) {
			EXPECT_EQ(recorder.opened[0], QUrl(QString::fromLatin1(c.url)));
		}
	}
	// The recorder is a local, so the handlers are taken back before it goes away.
	for (const char *scheme : {"https", "http", "ftp"})
		QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

// Button callbacks are captureless lambdas used as C function pointers, so they can count only in
// static storage; each test resets it first.
struct Clicks {
	int count = 0;
};

TEST_F(ButtonsTest, ACallbackReturningTrueQueuesExactlyOneRefresh)
{
	static Clicks clicks;
	clicks = {};
	viewOf([] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_button(props, "go", "Go", [](obs_properties_t *, obs_property_t *, void *) {
			++clicks.count;
			return true;
		});
		return props;
	});
	int refreshes = 0;
	QObject::connect(view.get(), &OBSPropertiesView::PropertiesRefreshed, view.get(), [&] { ++refreshes; });
	auto *button = view->Container()->findChild<QPushButton *>();
	ASSERT_NE(button, nullptr);
	button->click();
	EXPECT_EQ(clicks.count, 1);
	// The refresh is queued: rebuilding inside the click would delete the button whose signal is
	// still running.
	EXPECT_EQ(refreshes, 0);
	drain();
	EXPECT_EQ(refreshes, 1);
}

TEST_F(ButtonsTest, ABackgroundMusicButtonShowsThePanelAndARebuildBeforeTheCallbackSkipsIt)
{
	static Clicks clicks;
	clicks = {};
	struct Panel {
		int shown = 0;
		bool rebuild = false;
		OBSPropertiesView *view = nullptr;
	} panel;
	vto_set_bgm_observer(
		[](bool visible, void *param) {
			auto *p = static_cast<Panel *>(param);
			p->shown += visible ? 1 : 0;
			// Runs between showing the panel and calling the button's callback, which is the
			// moment when the property behind the callback is replaced.
			if (p->rebuild)
				p->view->OBSPropertiesView::RefreshProperties();
		},
		&panel);
	auto list = [] {
		obs_properties_t *props = obs_properties_create();
		obs_properties_add_button(props, "music", "Music", [](obs_properties_t *, obs_property_t *, void *) {
			++clicks.count;
			return true;
		});
		return props;
	};
	for (const bool rebuild : {false, true}) {
		clicks = {};
		panel.shown = 0;
		panel.rebuild = rebuild;
		viewOf(list, "velto_bgm_source");
		// viewOf() makes a new view each round, so the observer's pointer is renewed before the
		// click.
		panel.view = view.get();
		int refreshes = 0;
		QObject::connect(view.get(), &OBSPropertiesView::PropertiesRefreshed, view.get(), [&] { ++refreshes; });
		view->Container()->findChild<QPushButton *>()->click();
		drain();
		EXPECT_EQ(panel.shown, 1) << rebuild;
		EXPECT_EQ(clicks.count, rebuild ? 0 : 1) << rebuild;
		// Rebuilding directly does not emit the signal, so this counts only the refresh queued
		// after a callback that returned true; with the callback skipped it stays at 0.
		EXPECT_EQ(refreshes, rebuild ? 0 : 1) << rebuild;
	}
}

TEST_F(ButtonsTest, ALensSourcesActivateButtonSitsRightOfTheLensOpenButtonAndStaysOffWithoutTheApp)
{
	// The list of requests is global, so leftovers of an earlier test would spoil the final check.
	vto_clear_cam_deck_open_requests();
	viewOf(
		[] {
			obs_properties_t *props = obs_properties_create();
			obs_properties_add_button(props, "activate", "Activate",
						  [](obs_properties_t *, obs_property_t *, void *) { return false; });
			return props;
		},
		"velto_lens");
	auto *open = view->Container()->findChild<QPushButton *>(QStringLiteral("openVeltoLens"));
	ASSERT_NE(open, nullptr);
	// The row is reached through the open button's parent, which shows that both buttons share one
	// container.
	auto *row = qobject_cast<QHBoxLayout *>(open->parentWidget()->layout());
	ASSERT_NE(row, nullptr);
	EXPECT_EQ(row->spacing(), 10);
	ASSERT_EQ(row->count(), 2);
	EXPECT_EQ(row->itemAt(0)->widget(), open);
	auto *activate = qobject_cast<QPushButton *>(row->itemAt(1)->widget());
	ASSERT_NE(activate, nullptr);
	EXPECT_EQ(activate->text(), "Activate");
	EXPECT_FALSE(activate->isEnabled());
	// Without the camera app the click offers the install, and starts nothing.
	open->click();
	EXPECT_TRUE(vto_cam_deck_open_requests().isEmpty());
}

} // namespace
} // namespace obsui_test

#include "properties-buttons-test.moc"
