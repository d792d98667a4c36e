// The settings form's frame: the page list, the stack of pages, the message
// area and the button row, on the content area of a bare dialog frame.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// Builds a fresh settings form for every test and reads it back without showing the dialog. SetUp
// readies the application, then the FormHost, whose dialog content and Ui pointers the tests look
// at. The tree goes through walk() with a table of rows, while icons, the host's name and the
// window title are read straight from the widgets.
class SettingsFrameTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// This has to run first: Qt needs its application object before any widget exists, and
		// FormHost brings up a dialog.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	// Held by pointer because a plain member would be constructed with the fixture, before SetUp
	// has run.
	std::unique_ptr<FormHost> host;
};

TEST_F(SettingsFrameTest, FrameTreeStandsAsBuilt)
{
	// A row with empty checks still tests name, class and parent. The maximum 16777215 is Qt's "no
	// limit", so 180x16777215 caps the width alone. currentRow=-1 next to currentIndex=0 means the
	// form starts on the first page with no list entry selected.
	const std::vector<Row> rows = {
		{"content", "QWidget", "", "size=985x775; minimumSize=700x512; sizePolicy=Expanding/Expanding"},
		{"vboxLayout", "QVBoxLayout", "content",
		 "spacing=0; margins=0,0,0,0; items=horizontalLayout|hLineLabel|buttonBoxFrame"},
		{"horizontalLayout", "QHBoxLayout", "vboxLayout",
		 "spacing=0; margins=d,d,0,d; items=leftLabel|listWidget|vLineLabel|vBoxLayout_1|rightLabel"},
		{"leftLabel", "QLabel", "content", "text="},
		{"listWidget", "QListWidget", "content",
		 "sizePolicy=Minimum/Expanding; maximumSize=180x16777215; iconSize=16x16; spacing=1; currentRow=-1;"
		 "items=Basic.Settings.General|Basic.Settings.Stream|Basic.Settings.Output|Basic.Settings.Audio|"
		 "Basic.Settings.Video|Basic.Settings.Hotkeys|Basic.Settings.Accessibility|Basic.Settings.Advanced"},
		{"vLineLabel", "QLabel", "content", "text="},
		{"vBoxLayout_1", "QVBoxLayout", "horizontalLayout",
		 "spacing=0; margins=0,d,0,0; items=settingsPages|alertMessageLayout"},
		{"settingsPages", "QStackedWidget", "content",
		 "currentIndex=0; pages=generalPage|streamPage|outputPage|audioPage|videoPage|hotkeyPage|accessPage|"
		 "advancedPage"},
		{"generalPage", "QWidget", "settingsPages", ""},
		{"streamPage", "QWidget", "settingsPages", ""},
		{"outputPage", "QWidget", "settingsPages", ""},
		{"audioPage", "QWidget", "settingsPages", ""},
		{"videoPage", "QWidget", "settingsPages", ""},
		{"hotkeyPage", "QWidget", "settingsPages", ""},
		{"accessPage", "QWidget", "settingsPages", ""},
		{"advancedPage", "QWidget", "settingsPages", ""},
		{"alertMessageLayout", "QVBoxLayout", "vBoxLayout_1",
		 "spacing=0; sizeConstraint=SetNoConstraint; margins=20,d,20,20; items=alertMessageFrame"},
		{"alertMessageFrame", "QScrollArea", "content",
		 "sizePolicy=Expanding/Maximum; minimumSize=0x0; maximumSize=16777215x300;"
		 "horizontalScrollBarPolicy=ScrollBarAlwaysOff; sizeAdjustPolicy=AdjustIgnored; widgetResizable=true"},
		{"alertMessageFrame_3", "QWidget", "alertMessageFrame", ""},
		{"alertMessageFrameLayout", "QVBoxLayout", "alertMessageFrame_3", "spacing=5; margins=0,0,0,0; items="},
		{"rightLabel", "QLabel", "content", "text="},
		{"hLineLabel", "QLabel", "content", "text="},
		{"buttonBoxFrame", "QFrame", "content", "minimumSize=0x50; frameShape=StyledPanel; frameShadow=Raised"},
		{"horizontalLayout_33", "QHBoxLayout", "buttonBoxFrame",
		 "spacing=0; margins=0,0,0,0; items=resetButton|40x20 Expanding/Minimum|buttonBox"},
		{"resetButton", "QPushButton", "buttonBoxFrame", "text=Reset; useFor=Reset"},
		{"buttonBox", "VTODialogButtonBox", "buttonBoxFrame", "standardButtons=Ok|Cancel|Apply"},
	};
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);
	// Ties the Ui pointer to this very content widget, which the lookup by name in walk() does not
	// do.
	EXPECT_EQ(host->content(), host->ui.vboxLayout->parentWidget());
}

// Each list item carries its page's icon, one image of ours at a fixed path.
TEST_F(SettingsFrameTest, PageIconsComeFromTheirResources)
{
	const char *names[] = {"general", "stream", "output", "audio", "video", "hotkeys", "accessibility", "advanced"};
	// Stops the test on a wrong count, because item(i) returns null past the end and the loop
	// dereferences it. The names follow the list order, so i=5 pairs the sixth item with
	// hotkeys.svg.
	ASSERT_EQ(host->ui.listWidget->count(), 8);
	for (int i = 0; i < 8; ++i) {
		SCOPED_TRACE(names[i]);
		const QString path = QStringLiteral(":/settings/images/settings/%1.svg").arg(QLatin1String(names[i]));
		ASSERT_TRUE(QFile::exists(path));
		const QIcon icon = host->ui.listWidget->item(i)->icon();
		ASSERT_FALSE(icon.isNull());
		// Both icons are rendered at the list's 16x16 icon size, so the images can be compared
		// pixel by pixel.
		const QImage drawn = icon.pixmap(QSize(16, 16)).toImage();
		ASSERT_FALSE(drawn.isNull());
		QIcon fromFile;
		fromFile.addFile(path);
		EXPECT_EQ(drawn, fromFile.pixmap(QSize(16, 16)).toImage());
		// Something is drawn: not every pixel is see-through.
		bool inked = false;
		// Equality alone would also hold for two fully transparent images; one pixel with alpha
		// above 0 rules that out and ends both loops.
		for (int y = 0; y < drawn.height() && !inked; ++y)
			for (int x = 0; x < drawn.width() && !inked; ++x)
				inked = qAlpha(drawn.pixel(x, y)) > 0;
		EXPECT_TRUE(inked);
	}
}

// The dialog frame names its content area; a host without a name gets the
// form's own.
TEST_F(SettingsFrameTest, HostKeepsItsNameOrTakesTheForms)
{
	EXPECT_EQ(host->content()->objectName(), QStringLiteral("content"));
	// A second host without a name, with its own Ui so that the fixture's pointers stay as they
	// are.
	QWidget bare;
	Ui_OBSBasicSettings ui;
	ui.setupUi(&bare);
	EXPECT_EQ(bare.objectName(), QStringLiteral("OBSBasicSettings"));
	EXPECT_EQ(bare.windowTitle(), QStringLiteral("Settings"));
}

} // namespace
