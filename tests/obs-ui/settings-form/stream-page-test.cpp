// The Stream page of the settings form: its tree, the state it starts in,
// and the one connection of its own.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// gtest builds a new fixture object for each test, so typed text, switched pages and changed echo
// modes stay within the test that made them. The tests reach the widgets through host->ui, the
// tree through host->content() and the window through host->dialog.
class StreamPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// This call has to come before the form is built: Qt aborts when a QWidget is constructed
		// without an application object.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	// Held by pointer so that the form is built in SetUp, after the app call. A plain member would
	// be constructed before SetUp runs.
	std::unique_ptr<FormHost> host;
};

// Each row gives an object's name, its class, the name of its parent and a list of expected
// properties separated by semicolons. walk compares the rows with the form's tree and hands back
// the differences.
TEST_F(StreamPageTest, TreeMatchesTheTables)
{
	// The two fragments carry no separator, so rows that use both join them with a ";". The login
	// page's form layout uses grow alone.
	const std::string grow = "fieldGrowthPolicy=AllNonFixedFieldsGrow";
	const std::string right = "labelAlignment=AlignRight|AlignTrailing|AlignVCenter";
	// A layout's items stand in order between bars, and a spacer is written as its size and its
	// two policies, as in "20x0 Minimum/Expanding". A nested layout has the outer layout as
	// parent, while the widgets in it belong to the widget the layout is installed on:
	// horizontalLayout_16 is under loginPageLayout, its button connectAccount under groupBox1. Row
	// 4 of destinationLayout has no entry, because it holds a spacer, which the next test checks.
	const std::vector<Row> rows = {
		{"streamPage", "QWidget", "settingsPages", ""},
		{"verticalLayout_5", "QVBoxLayout", "streamPage", "margins=9,0,0,0; items=widget_5|streamStackWidget"},
		{"widget_5", "QFrame", "streamPage", ""},
		{"topStreamLayout", "QFormLayout", "widget_5", grow + ";" + right + "; margins=0,0,d,0"},
		{"serviceLabel_org", "QLabel", "widget_5",
		 "in=topStreamLayout; row=0; role=label; text=Basic.AutoConfig.StreamPage.Service; minimumSize=170x0;"
		 "alignment=AlignRight|AlignTrailing|AlignVCenter"},
		{"serviceWidget", "QFrame", "widget_5", "in=topStreamLayout; row=0; role=field"},
		{"serviceWidgetLayout", "QHBoxLayout", "serviceWidget",
		 "margins=0,0,0,0; items=service_org|moreInfoButton"},
		{"service_org", "VTOComboBox", "serviceWidget",
		 "maxVisibleItems=20; items=; enabled=true; hidden=false"},
		{"moreInfoButton", "UrlPushButton", "serviceWidget",
		 "text=Basic.AutoConfig.StreamPage.MoreInfo; sizePolicy=Maximum/Fixed; targetUrl="},
		{"streamStackWidget", "QStackedWidget", "streamPage",
		 "currentIndex=1; pages=loginPage|streamKeyScrollArea"},
		{"loginPage", "QWidget", "streamStackWidget", ""},
		{"vboxLayout1", "QVBoxLayout", "loginPage", "margins=0,0,0,0; items=groupBox1|20x0 Minimum/Expanding"},
		{"groupBox1", "QGroupBox", "loginPage", "title=Basic.Settings.Stream.Destination"},
		{"loginPageLayout", "QFormLayout", "groupBox1", grow + "; margins=d,2,d,d"},
		{"horizontalLayout_16", "QHBoxLayout", "loginPageLayout",
		 "in=loginPageLayout; row=0; role=field; items=connectAccount|40x10 Expanding/Minimum"},
		{"horizontalLayout_17", "QHBoxLayout", "loginPageLayout",
		 "in=loginPageLayout; row=1; role=field; items=useStreamKey|40x20 Expanding/Minimum"},
		{"connectAccount", "QPushButton", "groupBox1", "text=Basic.AutoConfig.StreamPage.ConnectAccount"},
		{"useStreamKey", "QPushButton", "groupBox1", "text=Basic.AutoConfig.StreamPage.UseStreamKey"},
		{"streamKeyScrollArea", "QScrollArea", "streamStackWidget",
		 "frameShape=NoFrame; frameShadow=Plain; lineWidth=0; widgetResizable=true"},
		{"streamKeyPage", "QWidget", "streamKeyScrollArea", ""},
		{"streamkeyPageLayout", "QVBoxLayout", "streamKeyPage",
		 "margins=0,0,0,0; items=destinationGroupBox|serviceAdvancedOptionsGroupBox|20x0 Minimum/Expanding"},
		{"destinationGroupBox", "QGroupBox", "streamKeyPage", "title=Basic.Settings.Stream.Destination"},
		{"destinationLayout", "QFormLayout", "destinationGroupBox", grow + ";" + right + "; margins=d,d,d,d"},
		{"serverLabel_org", "QLabel", "destinationGroupBox",
		 "in=destinationLayout; row=0; role=label; text=Basic.AutoConfig.StreamPage.Server"},
		{"serverStackedWidget", "QStackedWidget", "destinationGroupBox",
		 "in=destinationLayout; row=0; role=field; sizePolicy=Preferred/Maximum; currentIndex=0;"
		 "pages=servicePage|customPage"},
		{"horizontalLayout_21", "QHBoxLayout", "servicePage", "margins=0,0,0,0; items=server_org"},
		{"horizontalLayout_22", "QHBoxLayout", "customPage", "margins=0,0,0,0; items=customServer_org"},
		{"server_org", "VTOComboBox", "servicePage", "items="},
		{"customServer_org", "QLineEdit", "customPage", "text="},
		{"serviceCustomServerLabel", "QLabel", "destinationGroupBox",
		 "in=destinationLayout; row=1; role=label; text=Basic.Settings.Stream.ServiceCustomServer"},
		{"serviceCustomServer", "QLineEdit", "destinationGroupBox",
		 "in=destinationLayout; row=1; role=field; text="},
		{"streamKeyLabel", "QLabel", "destinationGroupBox",
		 "in=destinationLayout; row=2; role=label; text=Basic.AutoConfig.StreamPage.StreamKey;"
		 "openExternalLinks=true"},
		{"streamKeyWidget", "QFrame", "destinationGroupBox", "in=destinationLayout; row=2; role=field"},
		{"horizontalLayout_11", "QHBoxLayout", "streamKeyWidget",
		 "margins=0,0,0,0; items=key|show|getStreamKeyButton"},
		{"key", "QLineEdit", "streamKeyWidget", "echoMode=Password; inputMask=; text="},
		{"show", "QPushButton", "streamKeyWidget", "text=Show"},
		{"getStreamKeyButton", "UrlPushButton", "streamKeyWidget",
		 "text=Basic.AutoConfig.StreamPage.GetStreamKey; toolTip=; toolTipDuration=-4; targetUrl="},
		{"connectedAccountLabel", "QLabel", "destinationGroupBox",
		 "in=destinationLayout; row=3; role=label; text=Basic.AutoConfig.StreamPage.ConnectedAccount"},
		{"horizontalLayout_15", "QHBoxLayout", "destinationLayout",
		 "in=destinationLayout; row=3; role=field;"
		 "items=connectAccount2|connectedAccountText|disconnectAccount|40x20 Expanding/Minimum"},
		{"connectAccount2", "QPushButton", "destinationGroupBox",
		 "text=Basic.AutoConfig.StreamPage.ConnectAccount; cursor=PointingHandCursor"},
		{"connectedAccountText", "QLabel", "destinationGroupBox",
		 "text=Auth.LoadingChannel.Title; styleSheet=font-weight: bold"},
		{"disconnectAccount", "QPushButton", "destinationGroupBox",
		 "text=Basic.AutoConfig.StreamPage.DisconnectAccount"},
		{"horizontalLayout_28", "QHBoxLayout", "destinationLayout",
		 "in=destinationLayout; row=5; role=field; items=useStreamKeyAdv|40x0 Expanding/Minimum"},
		{"useStreamKeyAdv", "QPushButton", "destinationGroupBox",
		 "text=Basic.AutoConfig.StreamPage.UseStreamKeyAdvanced"},
		{"useAuth", "VTOCheckBox", "destinationGroupBox",
		 "in=destinationLayout; row=6; role=field; text=Basic.Settings.Stream.Custom.UseAuthentication;"
		 "checked=false"},
		{"authUsernameLabel", "QLabel", "destinationGroupBox",
		 "in=destinationLayout; row=7; role=label; text=Basic.Settings.Stream.Custom.Username"},
		{"authUsername", "QLineEdit", "destinationGroupBox", "in=destinationLayout; row=7; role=field; text="},
		{"authPwLabel", "QLabel", "destinationGroupBox",
		 "in=destinationLayout; row=8; role=label; text=Basic.Settings.Stream.Custom.Password"},
		{"authPwWidget", "QFrame", "destinationGroupBox", "in=destinationLayout; row=8; role=field"},
		{"horizontalLayout_25", "QHBoxLayout", "authPwWidget", "margins=0,0,0,0; items=authPw|authPwShow"},
		{"authPw", "QLineEdit", "authPwWidget", "echoMode=Password; text="},
		{"authPwShow", "QPushButton", "authPwWidget", "text=Show"},
		{"serviceAdvancedOptionsGroupBox", "QGroupBox", "streamKeyPage",
		 "title=Basic.Settings.Stream.AdvancedOptions"},
		{"serviceAdvancedOptionsLayout", "QFormLayout", "serviceAdvancedOptionsGroupBox",
		 grow + ";" + right + "; margins=9,2,9,9"},
		{"twitchAddonLabel", "QLabel", "serviceAdvancedOptionsGroupBox",
		 "in=serviceAdvancedOptionsLayout; row=0; role=label; text=Basic.Settings.Stream.TTVAddon"},
		{"twitchAddonDropdown", "VTOComboBox", "serviceAdvancedOptionsGroupBox",
		 "in=serviceAdvancedOptionsLayout; row=0; role=field; items="},
		{"bandwidthTestEnable", "VTOCheckBox", "serviceAdvancedOptionsGroupBox",
		 "in=serviceAdvancedOptionsLayout; row=1; role=field; text=Basic.Settings.Stream.BandwidthTestMode;"
		 "checked=false"},
		{"ignoreRecommended", "VTOCheckBox", "serviceAdvancedOptionsGroupBox",
		 "in=serviceAdvancedOptionsLayout; row=2; role=field; text=Basic.Settings.Stream.IgnoreRecommended;"
		 "checked=true"},
		{"enforceSettingsLabel", "QLabel", "serviceAdvancedOptionsGroupBox",
		 "in=serviceAdvancedOptionsLayout; row=3; role=field; text=; textFormat=RichText; "
		 "openExternalLinks=true"},
	};
	// The differences are collected before anything is asserted, so one failing run reports all
	// that walk found, not just the first.
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);
}

// The label column of the login rows and of two stream-key rows holds a
// spacer only, which keeps the buttons in line with the fields.
TEST_F(StreamPageTest, LabelColumnSpacersKeepTheirSizes)
{
	// One label cell that must hold a spacer. The vertical policy has no field here and is not
	// compared.
	struct Case {
		QFormLayout *layout;
		int row;
		QSize hint;
		QSizePolicy::Policy horizontal;
	};
	// These pointers belong to this test's form, which goes away with the fixture, so the array
	// must not be made static.
	const Case cases[] = {
		{host->ui.loginPageLayout, 0, {170, 19}, QSizePolicy::Fixed},
		{host->ui.loginPageLayout, 1, {170, 19}, QSizePolicy::Fixed},
		{host->ui.destinationLayout, 4, {170, 0}, QSizePolicy::Expanding},
		{host->ui.serviceAdvancedOptionsLayout, 1, {170, 0}, QSizePolicy::Expanding},
	};
	for (const auto &c : cases) {
		// The checks below are the same lines for each case, so the trace tells which cell failed,
		// for example "loginPageLayout row 1".
		SCOPED_TRACE(c.layout->objectName().toStdString() + " row " + std::to_string(c.row));
		// itemAt gives null for an empty cell, and spacerItem() gives null for a cell that holds a
		// widget or a layout. Both are asserted before the spacer is dereferenced; the first
		// failure ends the test and leaves the later cases unchecked.
		QLayoutItem *item = c.layout->itemAt(c.row, QFormLayout::LabelRole);
		ASSERT_NE(item, nullptr);
		ASSERT_NE(item->spacerItem(), nullptr);
		// The width of 170 is also the minimum width the tree table expects of serviceLabel_org,
		// the label at the top of the page.
		EXPECT_EQ(item->spacerItem()->sizeHint(), c.hint);
		EXPECT_EQ(item->spacerItem()->sizePolicy().horizontalPolicy(), c.horizontal);
	}
	// Row 4 of the destination holds nothing but that spacer.
	EXPECT_EQ(host->ui.destinationLayout->itemAt(4, QFormLayout::FieldRole), nullptr);
}

// Hiding concerns the display alone: text() must return what was typed while displayText() shows
// mask characters.
TEST_F(StreamPageTest, KeyFieldsHideWhatIsTyped)
{
	for (QLineEdit *field : {host->ui.key, host->ui.authPw}) {
		SCOPED_TRACE(field->objectName().toStdString());
		// The text goes in as key events, the way a user enters it, and not through setText. The
		// form need not be shown for that.
		QTest::keyClicks(field, QStringLiteral("s3cret"));
		EXPECT_EQ(field->text(), QStringLiteral("s3cret"));
		// The mask character depends on the style in use, so it is asked for and not written into
		// the test. The typed text has six characters, hence six masks.
		const QChar mask(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
		EXPECT_EQ(field->displayText(), QString(6, mask));
		// The show buttons of the dialog switch the mode; the field then shows the text.
		field->setEchoMode(QLineEdit::Normal);
		// Changing the echo mode must leave the stored text alone, so the same six characters now
		// appear unmasked.
		EXPECT_EQ(field->displayText(), QStringLiteral("s3cret"));
	}
}

// A count of exactly one on the first button also shows that the connection was made once; a
// doubled connection would give two.
TEST_F(StreamPageTest, SecondConnectButtonClicksTheFirstOnce)
{
	// A spy records from its construction on, so both are set up before the first click. click()
	// emits its signal before it returns, and the counts can be read at once without running the
	// event loop.
	QSignalSpy first(host->ui.connectAccount, &QPushButton::clicked);
	QSignalSpy second(host->ui.connectAccount2, &QPushButton::clicked);
	host->ui.connectAccount2->click();
	EXPECT_EQ(second.count(), 1);
	EXPECT_EQ(first.count(), 1);

	// The link runs one way: the first button does not click the second.
	host->ui.connectAccount->click();
	// The first button's count goes from 1 to 2 through its own click. A link back would also
	// raise the second count above 1.
	EXPECT_EQ(first.count(), 2);
	EXPECT_EQ(second.count(), 1);
}

// isVisible() is true just when the widget and all its ancestors are shown, so this test has to
// select the pages and show the dialog, unlike the others here.
TEST_F(StreamPageTest, LoginPageShowsItsButtonsAtTheTop)
{
	// The size is set before the dialog is shown, so that the heights compared below come from a
	// known window size.
	host->dialog->resize(985, 775);
	host->ui.settingsPages->setCurrentWidget(host->ui.streamPage);
	// Index 0 is the login page. The form starts at index 1, the stream key page, as the tree
	// table states.
	host->ui.streamStackWidget->setCurrentIndex(0);
	host->dialog->show();
	// Showing a window and laying it out may take some turns of the event loop. The assert ends
	// the test if the group box does not appear in time, as the positions below would then mean
	// nothing.
	ASSERT_TRUE(vto::test::waitUntil([&] { return host->ui.groupBox1->isVisible(); }, std::chrono::seconds(5)));

	// This box lies on the other page of the stack, and a QStackedWidget shows one page at a time.
	EXPECT_FALSE(host->ui.destinationGroupBox->isVisible());
	EXPECT_TRUE(host->ui.connectAccount->isVisible());
	EXPECT_TRUE(host->ui.useStreamKey->isVisible());
	// The spacer below takes the rest of the page.
	EXPECT_EQ(host->ui.groupBox1->y(), 0);
	// Without the expanding spacer under it the group box could be stretched over the page. Its y
	// is relative to loginPage, whose layout has zero margins, so 0 is the top edge.
	EXPECT_LT(host->ui.groupBox1->height(), host->ui.loginPage->height() / 2);
	// Both buttons have groupBox1 as parent, which makes their y values comparable.
	EXPECT_LT(host->ui.connectAccount->y(), host->ui.useStreamKey->y());
}

// The same words are measured with and without a <br>. Were the tag shown as plain characters,
// both texts would be one line of the same height.
TEST_F(StreamPageTest, RichTextLabelBreaksLinesAndOpensLinks)
{
	QLabel *label = host->ui.enforceSettingsLabel;
	label->setText(QStringLiteral("one line<br>another line"));
	// The height is taken now, because the label's text is replaced before the comparison.
	const int twoLines = label->sizeHint().height();
	label->setText(QStringLiteral("one line another line"));
	EXPECT_GT(twoLines, label->sizeHint().height());
	EXPECT_TRUE(label->openExternalLinks());
	// Opening links needs this flag as well: without it a mouse click on a link does not activate
	// it.
	EXPECT_TRUE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
}

} // namespace
